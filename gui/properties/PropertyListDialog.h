#pragma once
// The project properties dialog: every property of one project node for a
// chosen configuration, with a tree of pages and groups, the grid and a
// description, a search box and a "Show Modified Properties Only" switch.
// Edits go straight into the project; OK only closes the dialog.

#include "PropertyOperations.h"
#include "TolmDialog.h"

class ConfigurationComboBox;
class ProjectElement;
class PropertyListView;
class PropertyValueList;
class QCheckBox;
class QTextBrowser;
class QTreeWidgetItem;
class SearchBox;
class TolmListView;

class PropertyListDialog : public TolmDialog, public PropertyOperations
{
  Q_OBJECT
public:
  PropertyListDialog(QWidget *parent, ProjectElement *node, const QString &configuration);
  ~PropertyListDialog() override;

  void propertyChanged(PropertyValue *value) override;
  void favoritesChanged(PropertyValue *value) override;

  ProjectElement *node() const { return node_; }
  PropertyValueList *values() const { return values_; }
  ConfigurationComboBox *configurationBox() const { return configurations_; }
  SearchBox *searchBox() const { return search_; }
  QCheckBox *modifiedOnlyBox() const { return modifiedOnly_; }
  TolmListView *pageTree() const { return pages_; }
  PropertyListView *grid() const { return grid_; }
  QTextBrowser *descriptionView() const { return description_; }

public slots:
  void groupSelected();
  void propertySelected(QTreeWidgetItem *row);
  void configurationChanged();
  void searchTextChanged();
  void showModifiedStateChanged(int state);

private:
  ProjectElement *node_;
  PropertyValueList *values_ = nullptr;
  ConfigurationComboBox *configurations_ = nullptr;
  SearchBox *search_ = nullptr;
  QCheckBox *modifiedOnly_ = nullptr;
  TolmListView *pages_ = nullptr;
  PropertyListView *grid_ = nullptr;
  QTextBrowser *description_ = nullptr;
};
