#include "PackageActionList.h"

#include "PackageSystemPackageInfo.h"
#include "TextHelpers.h"

PackageActionList::PackageActionList() = default;
PackageActionList::~PackageActionList() = default;

void PackageActionList::rebuild(const QList<PackageSystemPackageInfo *> &packages)
{
  rows_.clear();
  for (PackageSystemPackageInfo *p : packages)
  {
    auto row = std::make_unique<PackageActionRow>();
    row->package = p;
    rows_.push_back(std::move(row));
  }
}

QList<PackageActionRow *> PackageActionList::rows() const
{
  QList<PackageActionRow *> list;
  for (const auto &row : rows_)
    list.append(row.get());
  return list;
}

PackageActionRow *PackageActionList::find(const QString &name) const
{
  for (const auto &row : rows_)
    if (row->package->name == name)
      return row.get();
  return nullptr;
}

bool PackageActionList::noActions() const
{
  for (const auto &row : rows_)
    if (row->action != 0)
      return false;
  return true;
}

QString PackageActionList::actionName(int action)
{
  static const char *const names[] = {"No Action", "Install", "Download Only", "Remove", "Reinstall", "Update"};
  return action >= 0 && action <= 5 ? QString::fromLatin1(names[action]) : QStringLiteral("Unknown");
}

void PackageActionList::setAction(PackageActionRow *row, int action)
{
  if (!row)
    return;
  row->action = action;
  if (rowChanged_)
    rowChanged_(row);
}

void PackageActionList::setActionOf(PackageSystemPackageInfo *p, int action)
{
  if (PackageActionRow *row = find(p->name))
    if (row->action != action)
      setAction(row, action);
}

bool PackageActionList::ask(const QString &text)
{
  return asker_ ? asker_(QStringLiteral("Removing required package"), text) : false;
}

void PackageActionList::changed()
{
  if (changed_)
    changed_();
}

namespace
{
QString titleOf(const PackageActionRow *row) { return unescapeHtml(row->package->title); }

QString quotedTitles(const QList<PackageActionRow *> &rows)
{
  QString text;
  for (const PackageActionRow *r : rows)
    text += QStringLiteral("  \"") + titleOf(r) + QStringLiteral("\"\n");
  return text;
}
} // namespace

void PackageActionList::install(const QList<PackageActionRow *> &rows)
{
  for (PackageActionRow *row : rows)
    if (!row->package->isInstalled())
      setAction(row, PackageActionRow::Install);
  for (const auto &row : rows_)
  {
    if (row->package->isInstalled() || row->action != PackageActionRow::Install)
      continue;
    for (PackageSystemPackageInfo *d : row->package->allDependencies())
    {
      if (!d->isInstalled())
        setActionOf(d, PackageActionRow::Install);
      else if (d->updateAvailable())
        setActionOf(d, PackageActionRow::Update);
    }
    for (PackageSystemPackageInfo *u : row->package->uninstalls)
      if (u->isInstalled())
        setActionOf(u, PackageActionRow::Remove);
  }
  changed();
}

void PackageActionList::update(const QList<PackageActionRow *> &rows)
{
  for (PackageActionRow *row : rows)
  {
    if (!row->package->updateAvailable())
      continue;
    setAction(row, PackageActionRow::Update);
    for (PackageSystemPackageInfo *d : row->package->allDependencies())
    {
      if (!d->isInstalled())
        setActionOf(d, PackageActionRow::Install);
      else if (d->updateAvailable())
        setActionOf(d, PackageActionRow::Update);
    }
    for (PackageSystemPackageInfo *d : row->package->allDependents())
      if (d->isInstalled() && d->updateAvailable())
        setActionOf(d, PackageActionRow::Update);
  }
  changed();
}

void PackageActionList::reinstall(const QList<PackageActionRow *> &rows)
{
  for (PackageActionRow *row : rows)
    if (row->package->isInstalled())
      setAction(row, PackageActionRow::Reinstall);
  changed();
}

void PackageActionList::downloadOnly(const QList<PackageActionRow *> &rows)
{
  for (PackageActionRow *row : rows)
    setAction(row, PackageActionRow::DownloadOnly);
  changed();
}

void PackageActionList::remove(const QList<PackageActionRow *> &rows)
{
  for (PackageActionRow *row : rows)
    if (row->package->isInstalled())
      setAction(row, PackageActionRow::Remove);
  for (PackageActionRow *row : rows)
  {
    if (!row->package->isInstalled() || row->action != PackageActionRow::Remove)
      continue;
    QList<PackageActionRow *> needing;
    for (PackageSystemPackageInfo *d : row->package->allDependents())
      if (PackageActionRow *r = find(d->name))
        if (d->isInstalled() && r->action != PackageActionRow::Remove)
          needing.append(r);
    if (needing.isEmpty())
      continue;
    const QString text = QStringLiteral("You are removing the package \"") + titleOf(row) +
                         QStringLiteral("\".\nThis package is required by the following installed packages:\n\n") +
                         quotedTitles(needing) +
                         QStringLiteral("\nDo you want to remove these packages as well?\n\nClick Yes to remove the "
                                        "dependent packages or click No to cancel removal of package.");
    if (ask(text))
      for (PackageActionRow *r : needing)
        setAction(r, PackageActionRow::Remove);
    else
      setAction(row, PackageActionRow::NoAction);
  }
  changed();
}

void PackageActionList::cancel(const QList<PackageActionRow *> &rows)
{
  for (PackageActionRow *row : rows)
  {
    row->previousAction = row->action;
    setAction(row, PackageActionRow::NoAction);
  }
  for (PackageActionRow *row : rows)
  {
    if (row->previousAction != PackageActionRow::Install)
      continue;
    QList<PackageActionRow *> needing;
    for (PackageSystemPackageInfo *d : row->package->allDependents())
      if (PackageActionRow *r = find(d->name))
        if (r->action == PackageActionRow::Install)
          needing.append(r);
    if (needing.isEmpty())
      continue;
    const QString text =
        QStringLiteral("You are cancelling the installation of the package \"") + titleOf(row) +
        QStringLiteral("\".\nThis package is required by the following packages you have selected to install:\n\n") +
        quotedTitles(needing) +
        QStringLiteral("\nDo you want to cancel the installation of these packages as well?\n\nClick Yes to cancel the "
                       "installation of the dependent packages or click No continue installation of package.");
    if (ask(text))
      for (PackageActionRow *r : needing)
        setAction(r, PackageActionRow::NoAction);
    else
      setAction(row, PackageActionRow::Install);
  }
  for (PackageActionRow *row : rows)
  {
    if (row->previousAction != PackageActionRow::Remove || !row->package->isInstalled())
      continue;
    QList<PackageActionRow *> needed;
    for (PackageSystemPackageInfo *d : row->package->allDependencies())
      if (PackageActionRow *r = find(d->name))
        if (d->isInstalled() && r->action == PackageActionRow::Remove)
          needed.append(r);
    if (needed.isEmpty())
      continue;
    const QString text =
        QStringLiteral("You are cancelling the removal of the package \"") + titleOf(row) +
        QStringLiteral("\".\nThis package is dependent on the following packages you have marked for removal:\n\n") +
        quotedTitles(needed) +
        QStringLiteral("\nDo you want cancel the removal these packages as well?\n\nClick Yes to cancel the removal "
                       "of the dependent packages or click No to remove package.");
    if (ask(text))
      for (PackageActionRow *r : needed)
        setAction(r, PackageActionRow::NoAction);
    else
      setAction(row, PackageActionRow::Remove);
  }
  changed();
}

void PackageActionList::cycleAction(PackageActionRow *row, int fixedAction)
{
  if (!row)
    return;
  const QList<PackageActionRow *> one{row};
  auto apply = [&](int action) {
    switch (action)
    {
    case PackageActionRow::NoAction:
      cancel(one);
      break;
    case PackageActionRow::Install:
      install(one);
      break;
    case PackageActionRow::DownloadOnly:
      downloadOnly(one);
      break;
    case PackageActionRow::Remove:
      remove(one);
      break;
    case PackageActionRow::Reinstall:
      reinstall(one);
      break;
    case PackageActionRow::Update:
      update(one);
      break;
    }
  };
  if (fixedAction)
  {
    apply(row->action == fixedAction ? 0 : fixedAction);
    return;
  }
  const PackageSystemPackageInfo *p = row->package;
  int next = PackageActionRow::NoAction;
  if (!p->isInstalled())
    next = row->action == 0 ? PackageActionRow::Install : PackageActionRow::NoAction;
  else if (row->action == 0)
    next = p->updateAvailable() ? PackageActionRow::Update : PackageActionRow::Remove;
  else if (row->action == PackageActionRow::Update)
    next = PackageActionRow::Remove;
  else if (row->action == PackageActionRow::Remove)
    next = PackageActionRow::Reinstall;
  if (next != row->action)
    apply(next);
}

void PackageActionList::computeSteps(int &removals, int &downloads, int &installs)
{
  removals = downloads = installs = 0;
  static const int steps[] = {0, 5, 1, 2, 7, 7};
  for (const auto &row : rows_)
  {
    row->flags = row->action >= 0 && row->action <= 5 ? steps[row->action] : 0;
    row->error.clear();
    row->progress = 0;
    row->download = DownloadInfo();
    removals += (row->flags & PackageActionRow::RemoveStep) != 0;
    downloads += (row->flags & PackageActionRow::DownloadStep) != 0;
    installs += (row->flags & PackageActionRow::InstallStep) != 0;
  }
}

QString PackageActionList::summaryText(bool withResults) const
{
  struct Group
  {
    const char *heading;
    QString entries;
  } groups[] = {{"<p>Download and install:<ul>", {}}, {"<p>Download:<ul>", {}}, {"<p>Install:<ul>", {}},
                {"<p>Download and update:<ul>", {}},  {"<p>Remove:<ul>", {}},   {"<p>Reinstall:<ul>", {}}};
  for (const auto &row : rows_)
  {
    int g = -1;
    switch (row->action)
    {
    case PackageActionRow::Install:
      g = (row->flags & PackageActionRow::DownloadStep) ? 0 : 2;
      break;
    case PackageActionRow::DownloadOnly:
      g = 1;
      break;
    case PackageActionRow::Update:
      g = 3;
      break;
    case PackageActionRow::Remove:
      g = 4;
      break;
    case PackageActionRow::Reinstall:
      g = 5;
      break;
    }
    if (g < 0)
      continue;
    QString entry = QStringLiteral("<li>") + row->package->title;
    if (withResults)
      entry += row->error.isEmpty() ? QStringLiteral(" : <b>OK</b>")
                                    : QStringLiteral(" : <font color=\"#ff0000\"><b>ERROR</b> - ") +
                                          escapeHtml(row->error) + QStringLiteral("</font>");
    groups[g].entries += entry + QStringLiteral("</li>");
  }
  QString result;
  for (const Group &g : groups)
    if (!g.entries.isEmpty())
      result += QLatin1String(g.heading) + g.entries + QStringLiteral("</ul></p>");
  return result;
}
