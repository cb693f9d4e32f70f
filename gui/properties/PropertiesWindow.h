#pragma once
// The Properties window: the dock window that shows the properties of what
// the user looks at (a Project Explorer node, the target connection, a
// breakpoint).  Windows hand it a list of values with a mode name; it shows
// them in its grid, by category or by state, with a search box, a
// configuration chooser for project nodes and a description pane.

#include "ListViewPrinter.h"
#include "TolmDockWindow.h"

#include <QPointer>

class ConfigurationComboBox;
class ProjectElement;
class PropertyListView;
class PropertyOperations;
class PropertyValueList;
class QSplitter;
class QTextBrowser;
class QToolButton;
class QTreeWidgetItem;
class SearchBox;

class PropertiesWindow : public TolmDockWindow, public ListViewPrinter
{
  Q_OBJECT
public:
  PropertiesWindow(const QString &caption, const QPixmap &icon, const QString &name, QWidget *parent,
                   const QString &dockKey);
  PropertiesWindow(QWidget *parent = nullptr);
  ~PropertiesWindow() override;

  // The one window of the IDE (the last made).
  static PropertiesWindow *instance();

  QString defaultDockSite(const QString &perspective) const override;

  void showProperties(const QString &mode, QObject *source, const QString &title, PropertyValueList *values,
                      bool focus, PropertyOperations *observer);
  // The values of a project node in a configuration (empty: the chooser's
  // when it names one of the solution's, else "Common"). The grid is
  // titled with the row's label (the Project Explorer's text of the
  // node's row) followed by " Properties"; without a label, the node's name.
  void showProjectNode(ProjectElement *node, const QString &configuration, const QString &nameToSelect,
                       PropertyOperations *observer, bool force, const QString &rowLabel = QString());
  void clearProperties(const QString &mode);
  void clearProjectSettings();
  void updateProperties(const QString &mode, PropertyValueList *values, PropertyOperations *observer);
  void projectItemChanged(ProjectElement *node);
  // The main window's build configuration changed: the chooser's active
  // entry names it, and while that entry is chosen the shown values are
  // those of the new configuration.
  void activeConfigurationChanged();
  void selectPropertyByName(const QString &name);
  void applyDisplayFormat();

  QString mode() const { return mode_; }
  PropertyValueList *values() const { return values_; }
  ProjectElement *shownNode() const { return node_; }
  QString shownConfiguration() const { return configuration_; }
  PropertyListView *grid() const { return grid_; }
  SearchBox *searchBox() const { return search_; }
  ConfigurationComboBox *configurationBox() const { return configurations_; }
  QTextBrowser *descriptionView() const { return description_; }
  QToolButton *categorizedButton() const { return categorized_; }
  QToolButton *alphabeticButton() const { return alphabetic_; }
  QToolButton *favoritesButton() const { return favorites_; }
  QToolButton *descriptionButton() const { return details_; }

public slots:
  void find();
  void redrawProperties();
  void redrawPropertyListProperties(PropertyValueList *values);
  void propertySelected(QTreeWidgetItem *row);
  void headerClicked(int section);
  void searchTextChanged();
  void environmentSettingChanged(const QString &key);
  void sortAlphabetic();
  void sortGrouped();
  void enableFavoritesGroup(bool on);
  void showDetails(bool on);
  void configurationChanged();

private:
  void build();
  void fill();
  void dropValues();
  QToolButton *toolButton(const QPixmap &icon, const QString &name, const QString &whatsThis);

  QString mode_;
  QPointer<QObject> source_;
  PropertyValueList *values_ = nullptr;
  PropertyOperations *observer_ = nullptr;
  ProjectElement *node_ = nullptr;
  QString nodeLabel_;
  QString configuration_;
  QToolButton *categorized_ = nullptr, *alphabetic_ = nullptr, *favorites_ = nullptr, *details_ = nullptr;
  SearchBox *search_ = nullptr;
  ConfigurationComboBox *configurations_ = nullptr;
  QSplitter *splitter_ = nullptr;
  PropertyListView *grid_ = nullptr;
  QTextBrowser *description_ = nullptr;
  int settingConnection_ = -1;
};
