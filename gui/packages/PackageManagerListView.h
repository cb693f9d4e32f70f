#pragma once

#include "DownloadInfo.h"
#include "PackageSystemPackageInfo.h"
#include "TolmListView.h"
#include "TolmListViewItem.h"

#include <functional>

class PackageSystem;

// A row of the package list: one package, the action chosen for it and
// the state of that action's run.
class PackageManagerListViewItem : public TolmListViewItem
{
public:
  PackageManagerListViewItem(QTreeWidget *view, PackageSystemPackageInfo *package);

  PackageSystemPackageInfo *package() const { return package_; }
  void setAction(int action);
  int action() const { return action_; }
  QString actionName() const { return actionName(action_); }
  static QString actionName(int action);

  int previousAction = 0;
  int flags = 0; // 1 download, 2 remove, 4 install
  QString error;
  int progress = 0;
  DownloadInfo download;
  bool downloadStarted = false;

private:
  PackageSystemPackageInfo *package_;
  int action_ = 0;
};

// The table of packages on the first page of the package manager: title,
// version, type, status and the chosen action; filtered by a search text,
// a status and legacy state.  The action operations keep the chosen actions
// consistent with the dependencies between packages.
class PackageManagerListView : public TolmListView
{
  Q_OBJECT

public:
  PackageManagerListView(PackageSystem *system, QWidget *parent);

  PackageManagerListViewItem *findPackageItem(const QString &name) const;
  bool noActions() const;
  QList<PackageManagerListViewItem *> selectedVisibleItems() const;
  QList<PackageManagerListViewItem *> packageItems() const;
  void applyFilter(bool ensureSelectionVisible);
  void setFixedAction(int action) { fixedAction_ = action; }
  int fixedAction() const { return fixedAction_; }
  bool statusFilterEnabled() const { return statusFilterEnabled_; }
  int statusFilter() const { return statusFilter_; }
  bool showLegacyPackages() const { return showLegacy_; }

  void install(const QList<PackageManagerListViewItem *> &rows);
  void update(const QList<PackageManagerListViewItem *> &rows);
  void reinstall(const QList<PackageManagerListViewItem *> &rows);
  void downloadOnly(const QList<PackageManagerListViewItem *> &rows);
  void remove(const QList<PackageManagerListViewItem *> &rows);
  void cancel(const QList<PackageManagerListViewItem *> &rows);
  void cycleAction(PackageManagerListViewItem *row);

  // The dependency questions (heading, text) -> true for Yes.  By default
  // a message box.
  void setAsker(std::function<bool(const QString &, const QString &)> asker) { asker_ = std::move(asker); }

public slots:
  void refresh(bool ensureSelectionVisible = true);
  void filterStringChanged(const QString &text);
  void setStatusFilter(int status);
  void clearStatusFilter();
  void setShowLegacyPackages(bool on);
  void installSelected() { install(selectedVisibleItems()); }
  void updateSelected() { update(selectedVisibleItems()); }
  void removeSelected() { remove(selectedVisibleItems()); }
  void reinstallSelected() { reinstall(selectedVisibleItems()); }
  void cancelSelected() { cancel(selectedVisibleItems()); }
  void refreshPackageList();

signals:
  void actionsChanged();

protected:
  void contextMenuEvent(QContextMenuEvent *event) override;

private:
  bool wordMatches(const PackageSystemPackageInfo *p, const QString &word) const;
  bool ask(const QString &text);
  void setRowAction(PackageSystemPackageInfo *p, int action);

  PackageSystem *system_;
  QString filter_;
  bool statusFilterEnabled_ = false;
  int statusFilter_ = 0;
  bool showLegacy_ = false;
  int fixedAction_ = 0;
  std::function<bool(const QString &, const QString &)> asker_;
};
