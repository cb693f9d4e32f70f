#include "PackageManagerListView.h"

#include "PackageSystem.h"
#include "ProductIdentity.h"
#include "TolmLinearGradient.h"
#include "TextHelpers.h"
#include "TolmDialog.h"
#include "TolmMessageBox.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>

#include <algorithm>

namespace
{
QString plain(const QString &html) { return unescapeHtml(html); }
} // namespace

PackageManagerListViewItem::PackageManagerListViewItem(QTreeWidget *view, PackageActionRow *row, bool stripVendor)
  : TolmListViewItem(view, QStringList(), RowType), row_(row)
{
  setTexts(stripVendor);
}

PackageManagerListViewItem::PackageManagerListViewItem(QTreeWidgetItem *vendorRow, PackageActionRow *row,
                                                       bool stripVendor)
  : TolmListViewItem(vendorRow, QStringList(), RowType), row_(row)
{
  setTexts(stripVendor);
}

void PackageManagerListViewItem::setTexts(bool stripVendor)
{
  PackageSystemPackageInfo *package = row_->package;
  QString title = plain(package->title);
  const QString vendor = PackageManagerListView::vendorOf(package);
  if (stripVendor && title.startsWith(vendor) && title.size() > vendor.size() + 1)
    title = title.mid(vendor.size() + 1);
  setText(0, title);
  const VersionNumber &v = package->isInstalled() ? package->installedVersion : package->availableVersion;
  setText(1, v.isNull() ? QString() : v.toString(true, false, false));
  setText(2, package->kindText().replace(QStringLiteral(" Package"), QString()));
  setText(3, package->statusText());
  if (package->status() == PackageSystemPackageInfo::Installed)
    setForeground(3, QColor(60, 150, 55));
  else if (package->status() == PackageSystemPackageInfo::UpdateAvailable)
    setForeground(3, QColor(214, 110, 40));
  actionChanged();
}

void PackageManagerListViewItem::actionChanged()
{
  setText(4, actionName());
  QFont f = font(4);
  f.setBold(row_->action != 0);
  setFont(4, f);
}

QString PackageManagerListView::vendorOf(const PackageSystemPackageInfo *p)
{
  const QString vendor = p->boardManufacturer.isEmpty() ? QStringLiteral("Generic") : plain(p->boardManufacturer);
  return vendor == QLatin1String("Actel") ? QStringLiteral("Microsemi") : vendor;
}

PackageManagerListView::PackageManagerListView(PackageSystem *system, QWidget *parent)
  : TolmListView(parent, QStringLiteral("package-manager-list-view")), system_(system)
{
  groupByVendor_ = PackageSystem::setting(QStringLiteral("Environment/Package/Show Logos"), QStringLiteral("Yes")) !=
                   QLatin1String("No");
  setColumnCount(5);
  setHeaderLabels({QStringLiteral("Title"), QStringLiteral("Version"), QStringLiteral("Type"), QStringLiteral("Status"),
                   QStringLiteral("Action")});
  setRootIsDecorated(false);
  setIndentation(0);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setAllColumnsShowFocus(true);
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(0, QHeaderView::Stretch);
  for (int c = 1; c < 5; ++c)
    header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
  setEmptyText(QStringLiteral("No matches"));
  actions_.setAsker([this](const QString &heading, const QString &text) {
    if (asker_)
      return asker_(heading, text);
    return TolmMessageBox::run(TolmMessageBox::Warning, this, QStringLiteral("Package Manager"), heading, text,
                               TolmDialog::Yes | TolmDialog::DefaultButton,
                               TolmDialog::No | TolmDialog::EscapeButton) == TolmDialog::Yes;
  });
  actions_.setRowChangedHandler([this](PackageActionRow *row) {
    if (PackageManagerListViewItem *item = itemOf(row))
      item->actionChanged();
  });
  actions_.setChangedHandler([this] { emit actionsChanged(); });
  connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item, int) {
    if (item && item->type() == PackageManagerListViewItem::RowType)
      cycleAction(static_cast<PackageManagerListViewItem *>(item));
  });
  connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item, int column) {
    if (item && item->type() == PackageManagerListViewItem::RowType && (column == 2 || column == 3))
      cycleAction(static_cast<PackageManagerListViewItem *>(item));
  });
}

QList<PackageManagerListViewItem *> PackageManagerListView::packageItems() const
{
  QList<PackageManagerListViewItem *> rows;
  for (int i = 0; i < topLevelItemCount(); ++i)
  {
    QTreeWidgetItem *top = topLevelItem(i);
    if (top->type() == PackageManagerListViewItem::RowType)
      rows.append(static_cast<PackageManagerListViewItem *>(top));
    for (int j = 0; j < top->childCount(); ++j)
      if (top->child(j)->type() == PackageManagerListViewItem::RowType)
        rows.append(static_cast<PackageManagerListViewItem *>(top->child(j)));
  }
  return rows;
}

QList<CompanyLogoListViewItem *> PackageManagerListView::vendorItems() const
{
  QList<CompanyLogoListViewItem *> rows;
  for (int i = 0; i < topLevelItemCount(); ++i)
    if (topLevelItem(i)->type() == CompanyLogoListViewItem::RowType)
      rows.append(static_cast<CompanyLogoListViewItem *>(topLevelItem(i)));
  return rows;
}

void PackageManagerListView::setGroupByVendor(bool on)
{
  if (on == groupByVendor_)
    return;
  groupByVendor_ = on;
  refresh(true);
}

PackageManagerListViewItem *PackageManagerListView::findPackageItem(const QString &name) const
{
  for (PackageManagerListViewItem *row : packageItems())
    if (row->package()->name == name)
      return row;
  return nullptr;
}

bool PackageManagerListView::noActions() const
{
  for (PackageManagerListViewItem *row : packageItems())
    if (row->action() != 0)
      return false;
  return true;
}

QList<PackageManagerListViewItem *> PackageManagerListView::selectedVisibleItems() const
{
  QList<PackageManagerListViewItem *> rows;
  for (PackageManagerListViewItem *row : packageItems())
    if (row->isSelected() && !row->isHidden())
      rows.append(row);
  return rows;
}

void PackageManagerListView::refresh(bool ensureSelectionVisible)
{
  clear();
  actions_.rebuild(system_->packagesByTitle());
  const bool grouped = groupByVendor_ && rememberedSortColumn() <= 0;
  QMap<QString, CompanyLogoListViewItem *> vendors;
  QList<CompanyLogoListViewItem *> order;
  for (PackageActionRow *row : actions_.rows())
  {
    if (!grouped)
    {
      new PackageManagerListViewItem(this, row, groupByVendor_);
      continue;
    }
    const QString vendor = vendorOf(row->package);
    CompanyLogoListViewItem *&vendorRow = vendors[vendor];
    if (!vendorRow)
    {
      vendorRow = new CompanyLogoListViewItem(this, vendor);
      order.append(vendorRow);
    }
    new PackageManagerListViewItem(vendorRow, row, true);
  }
  // "Generic" first, the other vendors by name.
  if (grouped)
  {
    std::stable_sort(order.begin(), order.end(), [](CompanyLogoListViewItem *a, CompanyLogoListViewItem *b) {
      if (a->sortGroup() != b->sortGroup())
        return a->sortGroup() < b->sortGroup();
      return a->vendor().toLower() < b->vendor().toLower();
    });
    for (CompanyLogoListViewItem *v : order)
      takeTopLevelItem(indexOfTopLevelItem(v));
    for (CompanyLogoListViewItem *v : order)
    {
      addTopLevelItem(v);
      v->setFirstColumnSpanned(true);
      v->setExpanded(true);
    }
  }
  applyFilter(ensureSelectionVisible);
  emit actionsChanged();
}

void PackageManagerListView::refreshPackageList()
{
  clear();
  system_->refreshPackageList(true);
}

bool PackageManagerListView::wordMatches(const PackageSystemPackageInfo *p, const QString &word) const
{
  return p->matchesWord(word);
}

void PackageManagerListView::applyFilter(bool ensureSelectionVisible)
{
  const QStringList words = filter_.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  auto prefixed = [this](const char *prefix, QString &rest) {
    const QString p = QLatin1String(prefix);
    if (!filter_.startsWith(p, Qt::CaseInsensitive))
      return false;
    rest = filter_.mid(p.size());
    return true;
  };
  for (PackageManagerListViewItem *row : packageItems())
  {
    const PackageSystemPackageInfo *p = row->package();
    QString rest;
    bool visible = true;
    if (prefixed("Status:", rest))
      visible = p->statusText().startsWith(rest, Qt::CaseInsensitive);
    else if (prefixed("Type:", rest))
      visible = p->kindText().startsWith(rest, Qt::CaseInsensitive);
    else if (prefixed("Action:", rest))
      visible = row->actionName().startsWith(rest, Qt::CaseInsensitive);
    else if (prefixed("Title:", rest))
      visible = plain(p->title).startsWith(rest, Qt::CaseInsensitive);
    else if (prefixed("Depends:", rest))
    {
      visible = false;
      for (const PackageSystemPackageInfo *d : p->dependencies)
        visible = visible || plain(d->title).startsWith(rest);
    }
    else
      for (const QString &w : words)
        visible = visible && wordMatches(p, w);
    if (statusFilterEnabled_ && int(p->status()) != statusFilter_ &&
        !(statusFilter_ == 1 && p->status() == PackageSystemPackageInfo::UpdateAvailable && p->isInstalled()))
      visible = false;
    if (!showLegacy_ && p->isLegacy() && !p->isInstalled())
      visible = false;
    row->setHidden(!visible);
    if (!visible)
      row->setSelected(false);
  }
  // A vendor row shows while one of its packages does; the first one shown
  // has no separator above it.
  bool first = true;
  for (CompanyLogoListViewItem *vendor : vendorItems())
  {
    bool any = false;
    for (int i = 0; i < vendor->childCount(); ++i)
      any = any || !vendor->child(i)->isHidden();
    vendor->setHidden(!any);
    vendor->setFirstVisible(any && first);
    first = first && !any;
  }
  if (ensureSelectionVisible && selectedVisibleItems().isEmpty())
    for (PackageManagerListViewItem *row : packageItems())
      if (!row->isHidden())
      {
        row->setSelected(true);
        setCurrentItem(row);
        scrollToItem(row);
        break;
      }
  viewport()->update();
}

void PackageManagerListView::filterStringChanged(const QString &text)
{
  // "Smart": the vendor groups show only while nothing is typed.
  if (PackageSystem::setting(QStringLiteral("Environment/Package/Show Logos"), QString()) == QLatin1String("Smart") &&
      text.isEmpty() != filter_.isEmpty())
  {
    groupByVendor_ = text.isEmpty();
    filter_ = text;
    refresh(true);
  }
  filter_ = text;
  applyFilter(true);
}

void PackageManagerListView::setStatusFilter(int status)
{
  statusFilterEnabled_ = true;
  statusFilter_ = status;
  applyFilter(true);
}

void PackageManagerListView::clearStatusFilter()
{
  statusFilterEnabled_ = false;
  applyFilter(true);
}

void PackageManagerListView::setShowLegacyPackages(bool on)
{
  showLegacy_ = on;
  applyFilter(true);
}

QList<PackageActionRow *> PackageManagerListView::rowsOf(const QList<PackageManagerListViewItem *> &rows)
{
  QList<PackageActionRow *> list;
  for (PackageManagerListViewItem *item : rows)
    list.append(item->row());
  return list;
}

PackageManagerListViewItem *PackageManagerListView::itemOf(const PackageActionRow *row) const
{
  for (PackageManagerListViewItem *item : packageItems())
    if (item->row() == row)
      return item;
  return nullptr;
}

void PackageManagerListView::contextMenuEvent(QContextMenuEvent *event)
{
  int notInstalled = 0, installed = 0, updates = 0, actions = 0;
  for (PackageManagerListViewItem *row : packageItems())
  {
    if (!row->isSelected())
      continue;
    row->package()->isInstalled() ? ++installed : ++notInstalled;
    updates += row->package()->updateAvailable();
    actions += row->action() != 0;
  }
  QMenu menu(this);
  if (notInstalled)
    menu.addAction(QStringLiteral("Install Selected Packages"), this, &PackageManagerListView::installSelected);
  if (updates)
    menu.addAction(QStringLiteral("Update Selected Packages"), this, &PackageManagerListView::updateSelected);
  if (installed)
  {
    menu.addAction(QStringLiteral("Remove Selected Packages"), this, &PackageManagerListView::removeSelected);
    menu.addAction(QStringLiteral("Reinstall Selected Packages"), this, &PackageManagerListView::reinstallSelected);
  }
  if (actions)
    menu.addAction(QStringLiteral("Cancel Action for Selected Packages"), this, &PackageManagerListView::cancelSelected);
  menu.addSeparator();
  menu.addAction(QStringLiteral("Select All Packages"), this, &QTreeWidget::selectAll);
  menu.addAction(QStringLiteral("Refresh Package List"), this, &PackageManagerListView::refreshPackageList);
  menu.exec(event->globalPos());
}
