#pragma once
// A property row of the property grid: the row of the widget toolkit with
// the value's state badge ("modified", "inherits"), the in-place editors
// that fit the value's type, the editor dialogs, and the warning before a
// property is first set in a public configuration of a node.

#include "PropertyListViewItem.h"

class PropertyListView;

class PropertyGridItem : public PropertyListViewItem
{
  Q_OBJECT
public:
  PropertyGridItem(QTreeWidget *list, QTreeWidgetItem *after, PropertyValue *value);
  PropertyGridItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, PropertyValue *value);

  PropertyListView *grid() const;
  void setPropertyValue(PropertyValue *value);
  QString rememberedConfiguration() const { return remembered_; }
  // The badge text of the value column, as last painted.
  QString badgeText() const;

  QPixmap badgePixmap(int column, int index) const override;
  void createAdornments() override;
  void removeAdornments() override;
  int compare(const QTreeWidgetItem *other, int column) const override;
  int width(const QFontMetrics &metrics, int column) const override;

public slots:
  void editProperty() override;
  void editPropertyUsingDialog();
  void setValue() override;
  void setValue(const QString &text) override;
  // Stores the text into the value (a clone of the row's value may be given).
  bool setValue(PropertyValue *value, const QString &text);

private:
  QString remembered_;
};
