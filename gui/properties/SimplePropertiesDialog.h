#pragma once
// A dialog that shows any list of values on pages: "All", and one page per
// distinct page of the values when there is more than one.

#include "PageDialog.h"

class PropertyValueList;

class SimplePropertiesDialog : public PageDialog
{
  Q_OBJECT
public:
  SimplePropertiesDialog(const QString &heading, QWidget *parent, const PropertyValueList *values);
  QStringList pageNames() const { return names_; }

protected:
  void showEvent(QShowEvent *event) override;

private:
  void fitRows();
  QStringList names_;
  bool fitPending_ = false;
};
