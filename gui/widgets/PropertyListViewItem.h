#pragma once
// The row of the property grid: the property's name and its value text,
// with in-place editors over the value while it is the current row.  An
// empty value shows "None" in italics; read-only values are grey.

#include "AdornedListViewItem.h"

class PropertyValue;

class PropertyListViewItem : public AdornedListViewItem {
  Q_OBJECT
public:
  PropertyListViewItem(QTreeWidget *list, QTreeWidgetItem *after, PropertyValue *value);
  PropertyListViewItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, PropertyValue *value);
  PropertyValue *propertyValue() const { return value_; }
  // Shows another value (the grid's in-place update of a refilled list).
  void replacePropertyValue(PropertyValue *value) {
    value_ = value;
    refresh();
  }
  // Shows the value's current text again.
  void refresh();

  // The value as the grid shows it; *none is set for an empty value.
  static QString displayText(const PropertyValue *value, bool *none = nullptr);

  void paintCell(QPainter *painter, const QPalette &palette, int column, int width, int alignment) override;
  void updateHeight() override;

private:
  void init();
  PropertyValue *value_;
};
