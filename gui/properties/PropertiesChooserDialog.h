#pragma once
// The panel of the new-project wizard in which the user sets the "Common"
// values of the project being made: a grid and a description label.

#include <QWidget>

class PropertyListView;
class PropertyValueList;
class QTreeWidgetItem;
class TolmLabel;

class PropertiesChooserDialog : public QWidget
{
  Q_OBJECT
public:
  PropertiesChooserDialog(QWidget *parent, const PropertyValueList *values);
  PropertyListView *grid() const { return grid_; }
  TolmLabel *descriptionLabel() const { return description_; }

public slots:
  void propertySelected(QTreeWidgetItem *row);

private:
  PropertyListView *grid_;
  TolmLabel *description_;
};
