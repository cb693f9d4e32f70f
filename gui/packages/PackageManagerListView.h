#pragma once

#include "CompanyLogoListViewItem.h"
#include "DownloadInfo.h"
#include "PackageActionList.h"
#include "PackageSystemPackageInfo.h"
#include "TolmListView.h"
#include "TolmListViewItem.h"

#include <functional>

class PackageSystem;

// A row of the package list: a view of one row of the action list.
class PackageManagerListViewItem : public TolmListViewItem
{
public:
  static constexpr int RowType = QTreeWidgetItem::UserType + 42;
  PackageManagerListViewItem(QTreeWidget *view, PackageActionRow *row, bool stripVendor);
  PackageManagerListViewItem(QTreeWidgetItem *vendorRow, PackageActionRow *row, bool stripVendor);

  PackageActionRow *row() const { return row_; }
  PackageSystemPackageInfo *package() const { return row_->package; }
  int action() const { return row_->action; }
  QString actionName() const { return PackageActionList::actionName(row_->action); }
  // Shows the row's action.
  void actionChanged();

private:
  void setTexts(bool stripVendor);
  PackageActionRow *row_;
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
  bool groupByVendor() const { return groupByVendor_; }
  void setGroupByVendor(bool on);
  QList<CompanyLogoListViewItem *> vendorItems() const;
  static QString vendorOf(const PackageSystemPackageInfo *p);

  // The action operations on the given rows (the rules are the action
  // list's).
  PackageActionList *actions() { return &actions_; }
  void install(const QList<PackageManagerListViewItem *> &rows) { actions_.install(rowsOf(rows)); }
  void update(const QList<PackageManagerListViewItem *> &rows) { actions_.update(rowsOf(rows)); }
  void reinstall(const QList<PackageManagerListViewItem *> &rows) { actions_.reinstall(rowsOf(rows)); }
  void downloadOnly(const QList<PackageManagerListViewItem *> &rows) { actions_.downloadOnly(rowsOf(rows)); }
  void remove(const QList<PackageManagerListViewItem *> &rows) { actions_.remove(rowsOf(rows)); }
  void cancel(const QList<PackageManagerListViewItem *> &rows) { actions_.cancel(rowsOf(rows)); }
  void cycleAction(PackageManagerListViewItem *row)
  {
    if (row)
      actions_.cycleAction(row->row(), fixedAction_);
  }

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
  static QList<PackageActionRow *> rowsOf(const QList<PackageManagerListViewItem *> &rows);
  PackageManagerListViewItem *itemOf(const PackageActionRow *row) const;

  PackageSystem *system_;
  QString filter_;
  bool statusFilterEnabled_ = false;
  int statusFilter_ = 0;
  bool showLegacy_ = false;
  int fixedAction_ = 0;
  std::function<bool(const QString &, const QString &)> asker_;
  PackageActionList actions_;
  bool groupByVendor_ = true;
};
