/*
 * Lists the controlled files that have something to commit, fetch or resolve, and runs
 * source-control commands on the selected rows. Records arrive one at a time and add or remove a
 * row, with a map from repository path to row keeping paths unique. The window knows nothing of
 * projects itself: it asks static hooks whether a command applies to a path and passes chosen
 * commands to them. A change of selection recomputes which actions are enabled, and a triggered
 * action travels through the signal mapper as its command code.
 */
#include "PendingChangesWindow.h"

#include "GUIBuilder.h"
#include "SourceCodeControlSystem.h"
#include "TolmAction.h"
#include "TolmListView.h"
#include "TolmPopupMenu.h"
#include "WidgetStrip.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QSignalMapper>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
// Set by the constructor, so the window created last is the one instance() returns.
PendingChangesWindow *theWindow = nullptr;
// The hooks belong to no window: they can be set before one exists and stay in place after it is
// gone. An unset hook is tested for before each call.
PendingChangesWindow::AppliesHook appliesHook;
PendingChangesWindow::RunHook runHook;
PendingChangesWindow::ShowLogHook showLogHook;
PendingChangesWindow::CompareHook compareHook;

// A record must be controlled and carry at least one of these flags. A controlled file with no
// flag is up to date and gets no row; a file in any other state gets none whatever its flags.
bool isPending(const SourceControlRecord &record)
{
  using namespace SourceControlFlags;
  return record.state == SourceControl::Controlled &&
         (record.flags & (Modified | UpdateAvailable | Conflict | Removed | Added)) != 0;
}
} // namespace

// Passing the list to the base constructor makes the row the list's property. The row keeps its
// own record, from which the path and flags are read later, not from the shown texts.
PendingChangesItem::PendingChangesItem(QTreeWidget *list, const SourceControlRecord &record,
                                       const QString &subDirectory)
  : TolmListViewItem(list), record_(record)
{
  setText(0, QFileInfo(record.repositoryPath).fileName());
  setText(1, record.statusText);
  setText(2, record.lastAuthor);
  setText(3, displayRepositoryPath(subDirectory, record.repositoryPath));
  setPixmap(0, SourceControlPictures::statusIcon(record.state, record.flags));
}

void PendingChangesWindow::setHooks(AppliesHook applies, RunHook run, ShowLogHook showLog)
{
  appliesHook = std::move(applies);
  runHook = std::move(run);
  showLogHook = std::move(showLog);
}

PendingChangesWindow *PendingChangesWindow::instance() { return theWindow; }

PendingChangesWindow::PendingChangesWindow(QWidget *parent)
  : TolmDockWindow(QStringLiteral("Pending &Changes"), QStringLiteral("PendingChangesWindow"), parent,
                   QStringLiteral("$ide_pending_changes"))
{
  theWindow = this;
  setWindowTitle(QStringLiteral("Pending Changes"));

  showLog_ = new TolmAction(QStringLiteral("Show Source Control Log"), QStringLiteral("&Show Source Control Log"),
                            QKeySequence(), this, QStringLiteral("VersionControlShowLog"));
  showLog_->setStatusTip(QStringLiteral("Shows the source control log."));
  connect(showLog_, &QAction::triggered, this, &PendingChangesWindow::showLog);

  mapper_ = new QSignalMapper(this);
  // A code without a verb leaves its slot in actions_ null, so code that walks the array has to
  // test the pointer first.
  for (int code = 0; code < CommandCodes; ++code) {
    const QString verb = SourceControl::verb(code);
    if (verb.isEmpty())
      continue;
    const QString ideName = SourceControl::actionName(code);
    QString name = ideName;
    // Replaces as many leading characters as "SourceControl" has, without checking them, so the
    // names from actionName must begin with that word. The new name keeps this window's action
    // apart from the one found by ideName.
    name.replace(0, int(qstrlen("SourceControl")), QStringLiteral("PendingChanges"));
    auto *ide = qobject_cast<TolmAction *>(GUIBuilder::findObject(ideName));
    TolmAction *action = nullptr;
    // When the matching main action exists, its label, icon and menu text are taken over, but no
    // key sequence is. Otherwise the bare verb serves as label.
    if (ide) {
      action = new TolmAction(ide->labelText().isEmpty() ? verb : ide->labelText(), ide->icon(),
                              ide->menuTextTemplate().isEmpty() ? ide->menuText() : ide->menuTextTemplate(),
                              QKeySequence(), QKeySequence(), this, name);
    } else {
      // The bit is tested by itself, so a code that combines it with others also gets the longer
      // menu text, such as "Commit Recursively" for the verb "Commit".
      const bool recursive = code & SourceControl::Recursive;
      action = new TolmAction(verb, recursive ? QStringLiteral("%1 Recursively").arg(verb) : verb, QKeySequence(),
                              this, name);
    }
    actions_[size_t(code)] = action;
    mapper_->setMapping(action, code);
    connect(action, &QAction::triggered, mapper_, qOverload<>(&QSignalMapper::map));
  }
  // Pairs a plain command with its Immediate variant, but only when both have an action. This has
  // to wait until the loop above has filled the whole array.
  for (int code = 0; code <= SourceControl::Get; ++code)
    if (actions_[size_t(code)] && actions_[size_t(code | SourceControl::Immediate)])
      actions_[size_t(code)]->setShiftClickAction(actions_[size_t(code | SourceControl::Immediate)]);
  connect(mapper_, &QSignalMapper::mappedInt, this, &PendingChangesWindow::runVCS);

  // The tool strip: the commands a user reaches for, then the log.
  WidgetStrip *strip = toolStrip();
  strip->setObjectName(QStringLiteral("PendingChangesStrip"));
  for (int code : {int(SourceControl::Commit), int(SourceControl::Update), int(SourceControl::Revert),
                   int(SourceControl::Resolved)}) {
    auto *button = new QToolButton(strip);
    // The button takes text, icon and enabled state from the action, so selectionChanged need not
    // know about the strip.
    button->setDefaultAction(actions_[size_t(code)]);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    strip->addWidget(button);
  }
  strip->addStretch(1);
  auto *logButton = new QToolButton(strip);
  logButton->setDefaultAction(showLog_);
  // setDefaultAction copies the action's text to the button, so the short label has to be set
  // after it.
  logButton->setText(QStringLiteral("Log"));
  logButton->setAutoRaise(true);
  strip->addWidget(logButton);

  list_ = new TolmListView(this, QStringLiteral("PendingChangesList"));
  list_->setColumnCount(4);
  list_->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Status"), QStringLiteral("Author"),
                          QStringLiteral("Path")});
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setEmptyText(QStringLiteral("No changes"));
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  list_->setSortingEnabled(true);
  list_->sortByColumn(3, Qt::AscendingOrder);
  list_->header()->setStretchLastSection(true);
  list_->setColumnWidth(0, 160);
  list_->setColumnWidth(1, 110);
  list_->setColumnWidth(2, 90);
  mainLayout()->addWidget(list_, 100);
  setFocusProxy(list_);

  connect(list_, &QTreeWidget::itemSelectionChanged, this, &PendingChangesWindow::selectionChanged);
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { listViewDoubleClicked(item); });
  connect(list_, &QWidget::customContextMenuRequested, this, &PendingChangesWindow::listViewContextMenuRequested);
  // Nothing is selected yet, so this disables the command actions until a row is chosen. It reads
  // list_ and therefore comes after the list is built.
  selectionChanged();
}

PendingChangesWindow::~PendingChangesWindow()
{
  // The list's rows go after this object: nothing may reach it then.
  disconnect(list_, nullptr, this, nullptr);
  // The map only points at the rows; the list owns them and deletes them itself.
  rows_.clear();
  // A newer window may have taken the place already, and its pointer must survive the end of this
  // one.
  if (theWindow == this)
    theWindow = nullptr;
}

QString PendingChangesWindow::defaultDockSite(const QString &) const { return QStringLiteral("DockBottom"); }

TolmAction *PendingChangesWindow::action(int code) const
{
  return code >= 0 && code < CommandCodes ? actions_[size_t(code)] : nullptr;
}

void PendingChangesWindow::updatePendingItem(const SourceControlRecord &record)
{
  if (record.repositoryPath.isEmpty() && record.state != SourceControl::Controlled)
    return;
  if (isPending(record)) {
    if (!rows_.contains(record.repositoryPath))
      rows_.insert(record.repositoryPath, new PendingChangesItem(list_, record, subDirectory_));
    return;
  }
  // take() removes the path from the map before the row is deleted, so itemForPath cannot hand out
  // a dead row while the deletion is under way. For a path without a row it returns null and
  // nothing happens.
  if (PendingChangesItem *row = rows_.take(record.repositoryPath)) {
    delete row;
    selectionChanged();
  }
}

void PendingChangesWindow::clearPendingItems()
{
  // The pointers are dropped before the list deletes the rows they point at. The call at the end
  // brings the actions in line with the empty selection.
  rows_.clear();
  list_->clear();
  selectionChanged();
}

QStringList PendingChangesWindow::selectedPaths() const
{
  QStringList paths;
  for (QTreeWidgetItem *item : list_->selectedItems()) {
    // The cast is unchecked and relies on the list holding PendingChangesItem rows only.
    auto *row = static_cast<PendingChangesItem *>(item);
    // A row whose file no project shows any more has nothing to act on.
    if (appliesHook && appliesHook(-1, row->record().repositoryPath))
      paths << row->record().repositoryPath;
  }
  return paths;
}

// Counts, per plain command, the selected paths it applies to, and enables an action when the
// count is above zero. With three rows selected and Resolved fitting one of them, Resolved is
// enabled. Without an applies hook there are no paths and the command actions are all disabled.
void PendingChangesWindow::selectionChanged()
{
  int counts[SourceControl::Get + 1] = {};
  for (const QString &path : appliesHook ? selectedPaths() : QStringList())
    for (int command = 0; command <= SourceControl::Get; ++command)
      if (appliesHook(command, path))
        ++counts[command];
  for (int code = 0; code < CommandCodes; ++code)
    if (TolmAction *a = actions_[size_t(code)])
      a->setEnabled(counts[code & 0x0F] > 0);
}

QStringList PendingChangesWindow::contextMenuEntries() const
{
  QStringList entries;
  // A command added here needs a verb, because its action is used for its name without a null
  // test. The -1 marks a separator.
  for (int code : {int(SourceControl::Commit), int(SourceControl::Update), int(SourceControl::Revert),
                   int(SourceControl::Resolved), -1, int(SourceControl::Lock), int(SourceControl::Unlock),
                   int(SourceControl::Add), int(SourceControl::Remove)})
    entries << (code < 0 ? QStringLiteral("-") : actions_[size_t(code)]->objectName());
  return entries;
}

void PendingChangesWindow::listViewContextMenuRequested(const QPoint &point)
{
  TolmPopupMenu menu(this, QStringLiteral("PendingChangesContextMenu"));
  for (const QString &entry : contextMenuEntries()) {
    if (entry == QLatin1String("-"))
      menu.addSeparator();
    else
      for (TolmAction *a : actions_)
        if (a && a->objectName() == entry)
          menu.addAction(a);
  }
  // The point of a context-menu request on a scrolling view is in viewport coordinates, so the
  // viewport and not the list maps it to the screen.
  menu.exec(list_->viewport()->mapToGlobal(point));
}

void PendingChangesWindow::showLog()
{
  if (showLogHook)
    showLogHook();
}

// The hook gets all the selected paths that a project shows, including those the command does not
// apply to, since one fitting path is enough to enable the action.
void PendingChangesWindow::runVCS(int code)
{
  const QStringList paths = selectedPaths();
  if (!paths.isEmpty() && runHook)
    runHook(code, paths);
}

void PendingChangesWindow::selectAll()
{
  list_->selectAll();
}

void PendingChangesWindow::setCompareHook(CompareHook compare) { compareHook = std::move(compare); }

// A double click compares the row's file: a local change with the revision
// it was made on, anything else (an update to fetch) with the newest one.
void PendingChangesWindow::listViewDoubleClicked(QTreeWidgetItem *item)
{
  // The checked cast gives null for a null item as well as for a foreign row, and both end here.
  auto *row = dynamic_cast<PendingChangesItem *>(item);
  if (!row || !compareHook || !appliesHook || !appliesHook(-1, row->record().repositoryPath))
    return;
  // The Modified flag wins: a file that is changed locally and also has an update waiting is
  // compared with its base revision, not with HEAD.
  const bool modified = row->record().flags & SourceControlFlags::Modified;
  compareHook(row->record().repositoryPath, modified ? QString() : QStringLiteral("HEAD"));
}
