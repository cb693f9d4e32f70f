#pragma once
// The property grid: a two-column list ("Property", "Setting") of property
// values under bold group rows, grouped by the classes' groups or by state,
// with state badges, in-place editors, editor dialogs, favourites and a
// context menu for project values.  The values belong to the window that
// fills the grid; the grid tells its observer of every change made through it.

#include "TolmListView.h"

#include <QMap>

class PropertyClass;
class PropertyGridItem;
class PropertyOperations;
class PropertyValue;
class PropertyValueList;
class TolmListViewItem;
class TolmPopupMenu;

class PropertyListView : public TolmListView
{
  Q_OBJECT
public:
  PropertyListView(QWidget *parent = nullptr, const QString &name = QString(), int options = 0);
  PropertyListView(QWidget *parent, const PropertyValueList *values, const QString &name, int options);
  ~PropertyListView() override;

  void showProperties(const PropertyValueList *values, PropertyOperations *observer, const QString &page,
                      const QString &search, bool noFavoritesGroup, const QString &group, bool modifiedOnly);
  void showPropertiesByState(const PropertyValueList *values, PropertyOperations *observer, const QString &search);
  void updatePropertyValues(const PropertyValueList *values, PropertyOperations *observer);
  void selectPropertyNamed(const QString &displayName);

  PropertyOperations *observer() const { return observer_; }
  void setObserver(PropertyOperations *observer) { observer_ = observer; }
  void setGroupStyle(bool on) { groupStyle_ = on; }
  bool groupStyle() const { return groupStyle_; }
  bool isGrouped() const { return grouped_; }
  // The row of a class, or null.
  PropertyGridItem *rowFor(const PropertyClass *propertyClass) const { return rows_.value(propertyClass); }
  int rowCount() const { return int(rows_.size()); }
  // The current row as a property row, or null.
  PropertyGridItem *currentPropertyRow() const;
  // Finds or makes the group row of that name.
  TolmListViewItem *groupRow(const QString &name);

  // The context menu of a row (null when it has none); owned by the caller.
  TolmPopupMenu *contextMenuFor(QTreeWidgetItem *row);

public slots:
  void itemPressed(QTreeWidgetItem *row, const QPoint &point, int column);
  void itemDoubleClicked(QTreeWidgetItem *row, const QPoint &point, int column);
  void contextMenuRequested(QTreeWidgetItem *row, const QPoint &point, int column);
  void saveGroupSettings();
  void toggleFavorite();
  void copyPropertyValue();
  void copyPropertyName();
  void copyPropertySaveName();
  void useInheritedValue();
  void importFileFromProperty();
  void openFileFromProperty();
  void clear();

signals:
  // The row the user pressed or made current (for the description beside the grid).
  void propertySelectionChanged(QTreeWidgetItem *row);
  void rightButtonPressed(QTreeWidgetItem *row, const QPoint &globalPoint, int column);

protected:
  void contextMenuEvent(QContextMenuEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  bool viewportEvent(QEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;

private:
  // The search words of the rows shown: updated values keep to them.
  QStringList searchWords_;
  void setUp();
  // Gives the property column the width of its longest name, within limits.
  void fitFirstColumn();
  PropertyGridItem *addRow(QTreeWidgetItem *parent, PropertyValue *value);
  void rowChanged(PropertyGridItem *row);

  QMap<const PropertyClass *, PropertyGridItem *> rows_;
  PropertyOperations *observer_ = nullptr;
  bool grouped_ = false;
  bool groupStyle_ = true;
};
