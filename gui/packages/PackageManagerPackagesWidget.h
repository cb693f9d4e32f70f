#pragma once

#include <QWidget>

class PackageManagerListView;
class PackageManagerListViewItem;
class PackageSystem;
class QAction;
class QMenu;
class QTextBrowser;
class QToolButton;
class SearchBox;
class WidgetStrip;

// The "Select Packages" page of the package manager: a search box, a
// refresh button and the display options above the package list, and a
// pane describing the selected package (or counting the packages).
class PackageManagerPackagesWidget : public QWidget
{
  Q_OBJECT

public:
  PackageManagerPackagesWidget(PackageSystem *system, QWidget *parent);
  ~PackageManagerPackagesWidget() override;

  PackageManagerListView *list() const { return list_; }
  QTextBrowser *informationPane() const { return pane_; }
  SearchBox *searchBox() const { return search_; }
  QMenu *optionsMenu() const { return options_; }
  QAction *optionAction(int id) const;
  void showStatus(int status);
  void showAll();
  void setFixedAction(int action);

public slots:
  void refresh();
  void selectionChanged();
  void optionMenuSelected(int id);
  void setOptionMenu(int id);

private:
  void showWarning();

  PackageSystem *system_;
  WidgetStrip *strip_;
  SearchBox *search_;
  QToolButton *refreshButton_;
  QMenu *options_;
  PackageManagerListView *list_;
  QTextBrowser *pane_;
  PackageManagerListViewItem *shown_ = nullptr;
};
