#include "PackageManagerListView.h"

#include "PackageSystem.h"
#include "TextHelpers.h"
#include "TolmDialog.h"
#include "TolmMessageBox.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>

namespace
{
QString plain(const QString &html) { return unescapeHtml(html); }
} // namespace

PackageManagerListViewItem::PackageManagerListViewItem(QTreeWidget *view, PackageSystemPackageInfo *package)
  : TolmListViewItem(view), package_(package)
{
  setText(0, plain(package->title));
  const VersionNumber &v = package->isInstalled() ? package->installedVersion : package->availableVersion;
  setText(1, v.isNull() ? QString() : v.toString(true, false, false));
  setText(2, package->kindText().replace(QStringLiteral(" Package"), QString()));
  setText(3, package->statusText());
  if (package->status() == PackageSystemPackageInfo::Installed)
    setForeground(3, QColor(60, 150, 55));
  else if (package->status() == PackageSystemPackageInfo::UpdateAvailable)
    setForeground(3, QColor(214, 110, 40));
  setText(4, actionName(0));
}

QString PackageManagerListViewItem::actionName(int action)
{
  static const char *const names[] = {"No Action", "Install", "Download Only", "Remove", "Reinstall", "Update"};
  return action >= 0 && action <= 5 ? QString::fromLatin1(names[action]) : QStringLiteral("Unknown");
}

void PackageManagerListViewItem::setAction(int action)
{
  action_ = action;
  setText(4, actionName(action));
  QFont f = font(4);
  f.setBold(action != 0);
  setFont(4, f);
}

PackageManagerListView::PackageManagerListView(PackageSystem *system, QWidget *parent)
  : TolmListView(parent, QStringLiteral("package-manager-list-view")), system_(system)
{
  setColumnCount(5);
  setHeaderLabels({QStringLiteral("Title"), QStringLiteral("Version"), QStringLiteral("Type"), QStringLiteral("Status"),
                   QStringLiteral("Action")});
  setRootIsDecorated(false);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setAllColumnsShowFocus(true);
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(0, QHeaderView::Stretch);
  for (int c = 1; c < 5; ++c)
    header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
  setEmptyText(QStringLiteral("No matches"));
  connect(this, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem *item, int) { cycleAction(static_cast<PackageManagerListViewItem *>(item)); });
  connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item, int column) {
    if (column == 2 || column == 3)
      cycleAction(static_cast<PackageManagerListViewItem *>(item));
  });
}

QList<PackageManagerListViewItem *> PackageManagerListView::packageItems() const
{
  QList<PackageManagerListViewItem *> rows;
  for (int i = 0; i < topLevelItemCount(); ++i)
    rows.append(static_cast<PackageManagerListViewItem *>(topLevelItem(i)));
  return rows;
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
  for (PackageSystemPackageInfo *p : system_->packagesByTitle())
    new PackageManagerListViewItem(this, p);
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
  auto has = [&word](const QString &field) { return field.contains(word, Qt::CaseInsensitive); };
  if (has(plain(p->title)) || has(p->name) || p->keywords.contains(word.toLower()) || has(p->releaseNotes))
    return true;
  if (p->kind == 1 && (has(p->boardName) || has(p->boardManufacturer)))
    return true;
  if ((p->kind == 0 || p->kind == 1) && (has(p->cpuName) || has(p->cpuManufacturer) || has(p->cpuFamily)))
    return true;
  for (const auto &section : p->documentationSections)
    if (has(section.second))
      return true;
  return p->isLegacy() && QStringLiteral("legacy").startsWith(word, Qt::CaseInsensitive);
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

bool PackageManagerListView::ask(const QString &text)
{
  if (asker_)
    return asker_(QStringLiteral("Removing required package"), text);
  return TolmMessageBox::run(TolmMessageBox::Warning, this, QStringLiteral("Package Manager"),
                             QStringLiteral("Removing required package"), text,
                             TolmDialog::Yes | TolmDialog::DefaultButton,
                             TolmDialog::No | TolmDialog::EscapeButton) == TolmDialog::Yes;
}

void PackageManagerListView::setRowAction(PackageSystemPackageInfo *p, int action)
{
  if (PackageManagerListViewItem *row = findPackageItem(p->name))
    if (row->action() != action)
      row->setAction(action);
}

void PackageManagerListView::install(const QList<PackageManagerListViewItem *> &rows)
{
  for (PackageManagerListViewItem *row : rows)
    if (!row->package()->isInstalled())
      row->setAction(1);
  for (PackageManagerListViewItem *row : packageItems())
  {
    if (row->package()->isInstalled() || row->action() != 1)
      continue;
    for (PackageSystemPackageInfo *d : row->package()->allDependencies())
    {
      if (!d->isInstalled())
        setRowAction(d, 1);
      else if (d->updateAvailable())
        setRowAction(d, 5);
    }
    for (PackageSystemPackageInfo *u : row->package()->uninstalls)
      if (u->isInstalled())
        setRowAction(u, 3);
  }
  emit actionsChanged();
}

void PackageManagerListView::update(const QList<PackageManagerListViewItem *> &rows)
{
  for (PackageManagerListViewItem *row : rows)
  {
    if (!row->package()->updateAvailable())
      continue;
    row->setAction(5);
    for (PackageSystemPackageInfo *d : row->package()->allDependencies())
    {
      if (!d->isInstalled())
        setRowAction(d, 1);
      else if (d->updateAvailable())
        setRowAction(d, 5);
    }
    for (PackageSystemPackageInfo *d : row->package()->allDependents())
      if (d->isInstalled() && d->updateAvailable())
        setRowAction(d, 5);
  }
  emit actionsChanged();
}

void PackageManagerListView::reinstall(const QList<PackageManagerListViewItem *> &rows)
{
  for (PackageManagerListViewItem *row : rows)
    if (row->package()->isInstalled())
      row->setAction(4);
  emit actionsChanged();
}

void PackageManagerListView::downloadOnly(const QList<PackageManagerListViewItem *> &rows)
{
  for (PackageManagerListViewItem *row : rows)
    row->setAction(2);
  emit actionsChanged();
}

namespace
{
QString quotedTitles(const QList<PackageManagerListViewItem *> &rows)
{
  QString text;
  for (PackageManagerListViewItem *r : rows)
    text += QStringLiteral("  \"") + r->text(0) + QStringLiteral("\"\n");
  return text;
}
} // namespace

void PackageManagerListView::remove(const QList<PackageManagerListViewItem *> &rows)
{
  for (PackageManagerListViewItem *row : rows)
    if (row->package()->isInstalled())
      row->setAction(3);
  for (PackageManagerListViewItem *row : rows)
  {
    if (!row->package()->isInstalled() || row->action() != 3)
      continue;
    QList<PackageManagerListViewItem *> needing;
    for (PackageSystemPackageInfo *d : row->package()->allDependents())
      if (PackageManagerListViewItem *r = findPackageItem(d->name))
        if (d->isInstalled() && r->action() != 3)
          needing.append(r);
    if (needing.isEmpty())
      continue;
    const QString text = QStringLiteral("You are removing the package \"") + row->text(0) +
                         QStringLiteral("\".\nThis package is required by the following installed packages:\n\n") +
                         quotedTitles(needing) +
                         QStringLiteral("\nDo you want to remove these packages as well?\n\nClick Yes to remove the "
                                        "dependent packages or click No to cancel removal of package.");
    if (ask(text))
      for (PackageManagerListViewItem *r : needing)
        r->setAction(3);
    else
      row->setAction(0);
  }
  emit actionsChanged();
}

void PackageManagerListView::cancel(const QList<PackageManagerListViewItem *> &rows)
{
  for (PackageManagerListViewItem *row : rows)
  {
    row->previousAction = row->action();
    row->setAction(0);
  }
  for (PackageManagerListViewItem *row : rows)
  {
    if (row->previousAction != 1)
      continue;
    QList<PackageManagerListViewItem *> needing;
    for (PackageSystemPackageInfo *d : row->package()->allDependents())
      if (PackageManagerListViewItem *r = findPackageItem(d->name))
        if (r->action() == 1)
          needing.append(r);
    if (needing.isEmpty())
      continue;
    const QString text =
        QStringLiteral("You are cancelling the installation of the package \"") + row->text(0) +
        QStringLiteral("\".\nThis package is required by the following packages you have selected to install:\n\n") +
        quotedTitles(needing) +
        QStringLiteral("\nDo you want to cancel the installation of these packages as well?\n\nClick Yes to cancel the "
                       "installation of the dependent packages or click No continue installation of package.");
    if (ask(text))
      for (PackageManagerListViewItem *r : needing)
        r->setAction(0);
    else
      row->setAction(1);
  }
  for (PackageManagerListViewItem *row : rows)
  {
    if (row->previousAction != 3 || !row->package()->isInstalled())
      continue;
    QList<PackageManagerListViewItem *> needed;
    for (PackageSystemPackageInfo *d : row->package()->allDependencies())
      if (PackageManagerListViewItem *r = findPackageItem(d->name))
        if (d->isInstalled() && r->action() == 3)
          needed.append(r);
    if (needed.isEmpty())
      continue;
    const QString text =
        QStringLiteral("You are cancelling the removal of the package \"") + row->text(0) +
        QStringLiteral("\".\nThis package is dependent on the following packages you have marked for removal:\n\n") +
        quotedTitles(needed) +
        QStringLiteral("\nDo you want cancel the removal these packages as well?\n\nClick Yes to cancel the removal "
                       "of the dependent packages or click No to remove package.");
    if (ask(text))
      for (PackageManagerListViewItem *r : needed)
        r->setAction(0);
    else
      row->setAction(3);
  }
  emit actionsChanged();
}

void PackageManagerListView::cycleAction(PackageManagerListViewItem *row)
{
  if (!row)
    return;
  const QList<PackageManagerListViewItem *> one{row};
  auto apply = [&](int action) {
    switch (action)
    {
    case 0:
      cancel(one);
      break;
    case 1:
      install(one);
      break;
    case 2:
      downloadOnly(one);
      break;
    case 3:
      remove(one);
      break;
    case 4:
      reinstall(one);
      break;
    case 5:
      update(one);
      break;
    }
  };
  if (fixedAction_)
  {
    apply(row->action() == fixedAction_ ? 0 : fixedAction_);
    return;
  }
  const PackageSystemPackageInfo *p = row->package();
  int next = 0;
  if (!p->isInstalled())
    next = row->action() == 0 ? 1 : 0;
  else if (row->action() == 0)
    next = p->updateAvailable() ? 5 : 3;
  else if (row->action() == 5)
    next = 3;
  else if (row->action() == 3)
    next = 4;
  if (next != row->action())
    apply(next);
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
