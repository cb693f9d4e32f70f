#pragma once
// One page of the options dialog: a property grid (or a form) of the values
// of one settings page with a description label below, and the "Set to
// default value" menu of its rows.

#include <QWidget>

class PropertyListView;
class PropertySheet;
class PropertyValueList;
class QPoint;
class QTreeWidgetItem;
class TolmLabel;
class TolmPopupMenu;

class EnvironmentPropertyOptionsWidget : public QWidget
{
  Q_OBJECT
public:
  EnvironmentPropertyOptionsWidget(QWidget *parent, const QString &name, const PropertyValueList *values,
                                   const QString &page, bool useGrid, int spacing);

  PropertyListView *grid() const { return grid_; }
  PropertySheet *sheet() const { return sheet_; }
  TolmLabel *descriptionLabel() const { return description_; }
  const PropertyValueList *values() const { return values_; }
  // How many of the page's options a search text finds (as the filter does).
  int matchCount(const QString &text) const;
  // The "Set to default value" menu of a row (null when it has none).
  TolmPopupMenu *defaultValueMenu(QTreeWidgetItem *row);

public slots:
  void setPropertyFilter(const QString &text);
  void propertySelected(QTreeWidgetItem *row);
  void setCurrentToDefault();

private slots:
  void onRightButtonPressed(QTreeWidgetItem *row, const QPoint &position, int column);

private:
  QString page_;
  const PropertyValueList *values_;
  PropertyListView *grid_ = nullptr;
  PropertySheet *sheet_ = nullptr;
  TolmLabel *description_ = nullptr;
};
