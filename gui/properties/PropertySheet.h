#pragma once
// A page of options laid out as a form: a green title per group, then one
// row per value of the group, a right-aligned label and the editor that
// fits the value's type.

#include <QFrame>

class PropertyValueList;
class QGridLayout;

class PropertySheet : public QFrame
{
  Q_OBJECT
public:
  explicit PropertySheet(QWidget *parent = nullptr);
  // The values of one page (all values for an empty page name).
  static void populate(PropertySheet *sheet, const PropertyValueList &values, const QString &page);
  QGridLayout *grid() const { return grid_; }

private:
  QGridLayout *grid_ = nullptr;
};
