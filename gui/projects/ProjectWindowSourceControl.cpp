// The Project Explorer's source control: connecting to the provider of the
// solution's directory, querying the states of files and the solution,
// the source-control actions of the current row, and running an operation
// over rows through the confirmation dialog.

#include "ProjectWindow.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "GUIBuilder.h"
#include "PendingChangesWindow.h"
#include "ProductIdentity.h"
#include "ProjectItem.h"
#include "ProjectSystem.h"
#include "SourceCodeControlSystem.h"
#include "SourceControlBackgroundUpdateThread.h"
#include "NodePropertyValues.h"
#include "PropertyClass.h"
#include "SimplePropertyValue.h"
#include "ProjectElement.h"
#include "SourceCodeControlExplorer.h"
#include "SourceCodeControlDifferentDialog.h"
#include "SourceControlCompare.h"
#include "SourceControlDialogs.h"
#include "TolmAction.h"
#include "TolmLineEdit.h"
#include "TolmMessageBox.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QMap>
#include <QMutexLocker>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace
{
// Gives null when no object has the name or the object is no TolmAction, so callers test the
// result before using it.
TolmAction *ideAction(const QString &name) { return qobject_cast<TolmAction *>(GUIBuilder::findObject(name)); }

// The directory part of a repository path ("" at the root).
QString directoryOf(const QString &repositoryPath) { return repositoryPath.section(QLatin1Char('/'), 0, -2); }

// An empty directory stands for the root and takes in any path. The slash is added before the
// prefix test so that "src" covers "src/a.c" but not "src2/a.c".
bool isAtOrBelow(const QString &repositoryPath, const QString &directory)
{
  return directory.isEmpty() || repositoryPath == directory ||
         repositoryPath.startsWith(directory + QLatin1Char('/'));
}

// A missing setting reads as off. Case and surrounding blanks don't matter: " Yes " is on, while
// the "No" that performSourceControlOperation writes, like any other word, is off.
bool settingIsTrue(EnvironmentPropertyValue *value)
{
  if (!value)
    return false;
  const QString v = value->propertyValue().trimmed().toLower();
  return v == QLatin1String("yes") || v == QLatin1String("true") || v == QLatin1String("1");
}

// The GUI thread's hold of the source-control lock for one operation.
class LockHold
{
public:
  // The window counts nested takes, so a hold may be made while another is in force; the provider
  // becomes free when the outermost one ends.
  explicit LockHold(ProjectWindow *window) : window_(window) { window_->takeSourceControlLock(); }
  ~LockHold() { release(); }
  // May be called ahead of the destructor, which then does nothing. Without held_ the second
  // release would give back a take that belongs to an outer holder.
  void release()
  {
    if (held_)
      window_->releaseSourceControlLock();
    held_ = false;
  }

private:
  ProjectWindow *window_;
  bool held_ = true;
};

// Visits a parent before its children, top row first. Rows that are no ProjectItem are not
// visited, but their children are. Rows are reached by index, so visit must not add, remove or
// move rows.
void walkItems(QTreeWidget *tree, const std::function<void(ProjectItem *)> &visit)
{
  // Held in a std::function rather than auto so that the lambda can call itself through the
  // captured reference.
  std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *row) {
    if (ProjectItem *item = ProjectItem::cast(row))
      visit(item);
    for (int i = 0; i < row->childCount(); ++i)
      walk(row->child(i));
  };
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    walk(tree->topLevelItem(i));
}
} // namespace

namespace
{
// The read-only properties that show an item's source-control record.
const QList<const PropertyClass *> &sourceControlStatusClasses()
{
  // Owned here for the program's life.
  static std::vector<std::unique_ptr<PropertyClass>> owned;
  // Built once, on the first call. The order is a contract with the extension set in
  // connectSourceControl: indexes 0 to 3 are the flags and 4 to 7 the texts, so a new property
  // must be fitted in at both places.
  static const QList<const PropertyClass *> classes = [] {
    const QString page = QStringLiteral("Source Control"), group = QStringLiteral("(Source Control Status)");
    QList<const PropertyClass *> made;
    // Shared by both helpers, so the numbering runs on from the flags (0 to 3) into the texts (4
    // to 7).
    int order = 0;
    auto flag = [&](const char *name, const char *display, const char *description) {
      auto *c = new PropertyClass(QString::fromLatin1(name), page, group, QString::fromLatin1(display),
                                  QString::fromLatin1(description), false, order++);
      // The values come from the provider's record and are the same in any configuration, so they
      // are neither edited nor kept per configuration.
      c->setReadOnly(true);
      c->setPerConfiguration(false);
      owned.emplace_back(c);
      made << c;
    };
    auto text = [&](const char *name, const char *display, const char *description) {
      auto *c = new PropertyClass(QString::fromLatin1(name), PropertyClass::String, page, group,
                                  QString::fromLatin1(display), QString::fromLatin1(description), QString(),
                                  order++);
      c->setReadOnly(true);
      c->setPerConfiguration(false);
      owned.emplace_back(c);
      made << c;
    };
    flag("sccs_locked", "Locked", "The file is locked in the repository.");
    flag("sccs_different", "Different", "The file differs from its revision in the repository.");
    flag("sccs_update_available", "Update Available", "The repository holds a newer revision of the file.");
    flag("sccs_in_conflict", "In Conflict", "The file holds conflicting changes.");
    text("sccs_provider_status", "Provider Status", "The source-control provider's own status of the file.");
    text("sccs_local_revision", "Local Revision", "The revision of the file in the working copy.");
    text("sccs_remote_revision", "Remote Revision", "The revision of the file in the repository.");
    text("sccs_last_author", "Last Author", "The author of the file's last change.");
    return made;
  }();
  return classes;
}
} // namespace

// Goes from the solution's directory to a provider, then to a login, and only after a good login
// fills in the connection's members, sets the hooks and starts the first status refresh. Called
// while connected it does nothing, so a caller who wants another provider disconnects first.
void ProjectWindow::connectSourceControl()
{
  if (sourceControlActive())
    return;
  SourceCodeControlSystem *system = SourceCodeControlSystem::instance();
  ProjectSystem *projects = ProjectSystem::instance();
  if (!system || !projects || !projects->solution())
    return;
  // The solution file's own directory decides the provider; a solution without a path has nothing
  // to look up.
  const QString solutionFile = projects->path(projects->solution(), QStringLiteral("Common")).absFilePath();
  if (solutionFile.isEmpty())
    return;
  QString information;
  SourceCodeControlSystem::Provider *provider = system->providerFor(QFileInfo(solutionFile).absolutePath(), information);
  // Set even when no provider was found, so that the one of an earlier solution does not stay
  // current. updateSourceControlActions reads it to enable the Configure action.
  system->setCurrentProvider(provider);
  if (!provider || !provider->interface) {
    updateSourceControlActions();
    return;
  }
  // Kept before the login is tried: when the login fails, configureSourceControl still has a
  // provider, its name and its information to try again with another user and password.
  sourceControlCandidate_ = provider->interface;
  sourceControlInformation_ = information;
  sourceControlProviderName_ = provider->name;
  QString root, subDirectory;
  bool ok = false;
  // The login talks to the provider, so a background query must be finished first; taking the lock
  // waits for it.
  takeSourceControlLock();
  ok = provider->interface->login(sourceControlUser_, sourceControlPassword_, information, root, subDirectory);
  releaseSourceControlLock();
  if (!ok) {
    logSourceControl(0, QStringLiteral("Login to %1 failed: %2").arg(provider->name, provider->interface->lastOutput()));
    updateSourceControlActions();
    return;
  }
  // From here on the connection counts. A failed login returns above, leaving these members as
  // they were.
  sourceControlProvider_ = provider->interface;
  sourceControlRoot_ = root;
  sourceControlSubDirectory_ = subDirectory;
  sourceControlConnected_ = true;
  if (PendingChangesWindow *pending = PendingChangesWindow::instance())
    pending->setSubDirectory(subDirectory);
  // The properties of a file or the solution show its source-control record.
  NodePropertyValues::setExtension([](ProjectElement *node, const std::function<void(PropertyValue *)> &add) {
    // The window and the item are looked up at the time of the call, since this function stays set
    // after a disconnect; it then adds nothing.
    ProjectWindow *window = ProjectWindow::instance();
    ProjectItem *item = ProjectSystem::nodeItem(node);
    if (!window || !window->sourceControlActive() || !item || !item->canCarrySourceControlState())
      return;
    const SourceControlRecord &r = item->sourceControl();
    const QList<const PropertyClass *> &classes = sourceControlStatusClasses();
    // Flags left in a record that is not in the Controlled state are shown as 0.
    const bool controlled = r.state == SourceControl::Controlled;
    // Same order as the four flag classes: Locked, Different, Update Available, In Conflict.
    // Swapping two entries here would show one state under the other's name.
    const int flags[] = {SourceControlFlags::Locked, SourceControlFlags::Modified,
                         SourceControlFlags::UpdateAvailable, SourceControlFlags::Conflict};
    for (int i = 0; i < 4; ++i)
      add(new SimplePropertyValue(classes[i], controlled && (r.flags & flags[i]) ? 1 : 0));
    const QString texts[] = {r.providerStatus, r.localRevision, r.remoteRevision, r.lastAuthor};
    // The texts follow the four flags in the list, so text 0, the provider's status, uses class 4.
    for (int i = 0; i < 4; ++i)
      add(new SimplePropertyValue(classes[4 + i], texts[i]));
  });
  PendingChangesWindow::setHooks(
      [](int command, const QString &path) {
        // A negative command asks just whether the path has an item in the tree; otherwise the
        // item must also accept the command.
        ProjectItem *item = ProjectItem::firstItemForPath(path);
        return item && (command < 0 || item->sourceControlCommandApplies(command));
      },
      [](int code, const QStringList &paths) {
        // Paths with no item in the tree are left out. If none is left, runSourceControlCommand
        // gets an empty list and returns without doing anything.
        QList<ProjectItem *> items;
        for (const QString &path : paths)
          if (ProjectItem *item = ProjectItem::firstItemForPath(path))
            items << item;
        if (ProjectWindow *window = ProjectWindow::instance())
          window->runSourceControlCommand(code, items);
      },
      [] {
        if (ProjectWindow *window = ProjectWindow::instance())
          emit window->showSourceControlLogRequested();
      });
  PendingChangesWindow::setCompareHook([](const QString &path, const QString &revision) {
    ProjectWindow *window = ProjectWindow::instance();
    if (ProjectItem *item = window ? ProjectItem::firstItemForPath(path) : nullptr)
      compareWithSourceControl(window, item, revision);
  });
  if (!sourceControlActionsConnected_) {
    // The source-control actions run on the current row.
    sourceControlActionsConnected_ = true;
    // Codes without a verb have no action and are passed over. The code is captured by value, so
    // each connection keeps its own; the current row is read when the action is triggered, not
    // now.
    for (int code = 0; code < 57; ++code)
      if (TolmAction *action = SourceControl::verb(code).isEmpty() ? nullptr : ideAction(SourceControl::actionName(code)))
        connect(action, &QAction::triggered, this, [this, code] {
          if (ProjectItem *item = currentItem())
            runSourceControlCommand(code, {item});
        });
    if (TolmAction *refreshAction = ideAction(QStringLiteral("SourceControlRefresh")))
      connect(refreshAction, &QAction::triggered, this, &ProjectWindow::refreshSourceControlStatus);
    if (TolmAction *configure = ideAction(QStringLiteral("SourceControlConfigure")))
      connect(configure, &QAction::triggered, this, &ProjectWindow::configureSourceControl);
    if (TolmAction *compare = ideAction(QStringLiteral("SourceControlCompare")))
      connect(compare, &QAction::triggered, this, &ProjectWindow::vcsCompare);
    if (TolmAction *merge = ideAction(QStringLiteral("SourceControlMerge")))
      connect(merge, &QAction::triggered, this, &ProjectWindow::vcsMerge);
    if (TolmAction *explorer = ideAction(QStringLiteral("SourceControlRepositoryExplorer")))
      connect(explorer, &QAction::triggered, this, &ProjectWindow::vcsShowSourceControlExplorer);
  }
  // The state column is an untitled strip of fixed width holding each
  // row's state icon; the state's words are in the row's properties.
  tree_->headerItem()->setText(ProjectItem::StatusColumn, QString());
  tree_->header()->setSectionResizeMode(ProjectItem::StatusColumn, QHeaderView::Fixed);
  // The width is set by hand because a Fixed section is not resized by the user or by its
  // contents.
  tree_->header()->resizeSection(ProjectItem::StatusColumn, ProjectItem::StatusColumnWidth);
  // The state of a row is read beside its name, before the sizes.
  tree_->header()->moveSection(tree_->header()->visualIndex(ProjectItem::StatusColumn), 1);
  // Must come after sourceControlConnected_ is set, as the column stays hidden without it.
  showSourceControlColumn();
  refreshSourceControlStatus();
}

void ProjectWindow::vcsShowSourceControlExplorer()
{
  if (!sourceControlActive() || !sourceControlProvider_)
    return;
  // Held for as long as the dialog is open, since the explorer works with the provider. The inner
  // braces end the explorer's life before the release, so its destructor still runs under the
  // lock.
  takeSourceControlLock();
  {
    SourceCodeControlExplorer explorer(this, QStringLiteral("Repository Explorer"), sourceControlProvider_, false);
    runDialog(&explorer);
  }
  releaseSourceControlLock();
}

// The stored line carries the prefix, the signal the bare text and the kind: kind 1 with "slow"
// stores "Warning: slow" and emits 1 and "slow".
void ProjectWindow::logSourceControl(int kind, const QString &text)
{
  static const char *const prefixes[] = {"", "Warning: ", "Error: "};
  // A kind outside 0 to 2 gets the empty prefix instead of reading past the array; the signal
  // still passes it on unchanged.
  sourceControlLog_ << QString::fromLatin1(prefixes[kind >= 0 && kind <= 2 ? kind : 0]) + text;
  emit sourceControlLogged(kind, text);
}

// Asks for a user and password until a login succeeds or the dialog is cancelled. It works on the
// candidate, not on the connected provider, so it also serves after a failed login.
void ProjectWindow::configureSourceControl()
{
  if (!sourceControlCandidate_)
    return;
  SourceCodeControlSystemProviderInterface *provider = sourceControlCandidate_;
  for (;;) {
    // A new dialog for each try, filled from the stored user and password. These change only after
    // a successful login, so cancelling leaves the old ones in force.
    SourceCodeControlSettingsDialog dialog(this, sourceControlProviderName_, sourceControlUser_, sourceControlPassword_);
    if (runDialog(&dialog) != QDialog::Accepted)
      return;
    const QString user = dialog.userNameEdit()->text(), password = dialog.passwordEdit()->text();
    QString root, subDirectory;
    bool ok = false;
    // Held for the login alone and not while a dialog or message is open, so status queries can go
    // on while the user types.
    takeSourceControlLock();
    ok = provider->login(user, password, sourceControlInformation_, root, subDirectory);
    releaseSourceControlLock();
    if (ok) {
      // Read before connectSourceControl can change the answer.
      const bool wasActive = sourceControlActive();
      // Stored first, because connectSourceControl takes its user and password from these members.
      sourceControlUser_ = user;
      sourceControlPassword_ = password;
      if (!wasActive) {
        // Not connected yet: this logs in a second time with the stored values and does the whole
        // set-up, hooks and column included. An existing connection needs just its root and
        // subdirectory renewed and the states asked again.
        connectSourceControl();
      } else {
        sourceControlRoot_ = root;
        sourceControlSubDirectory_ = subDirectory;
        refreshSourceControlStatus();
      }
      return;
    }
    TolmMessageBox::run(TolmMessageBox::Critical, this, QString::fromUtf8(tolmName()),
                        QStringLiteral("Source control operation failed"),
                        QStringLiteral("Command:\n\n") + provider->lastCommand() + QStringLiteral("\n\nError:\n\n") +
                            provider->lastOutput(),
                        TolmDialog::Ok | TolmDialog::DefaultButton | TolmDialog::EscapeButton);
  }
}

// Returns the window to its state before the connection, except for the user and password, which
// stay for the next connectSourceControl. The waiting comes first because the query uses the
// provider whose pointer is dropped below.
void ProjectWindow::disconnectSourceControl()
{
  // A query still out is finished and its result forgotten.
  sourceControlThread_->wait();
  // An empty group is the sign by which backgroundStatusArrived drops a result that is already
  // posted but not yet delivered.
  sourceControlBackgroundGroup_.clear();
  // That dropped result will not set the flag, so it is set here; otherwise no background query
  // could start again.
  sourceControlThreadIdle_ = true;
  sourceControlPurgePending_ = false;
  ProjectItem::clearSourceControlIndex();
  if (PendingChangesWindow *pending = PendingChangesWindow::instance())
    pending->clearPendingItems();
  sourceControlProvider_ = nullptr;
  // Without a candidate configureSourceControl returns at once, until connectSourceControl finds a
  // provider again.
  sourceControlCandidate_ = nullptr;
  sourceControlInformation_.clear();
  sourceControlProviderName_.clear();
  sourceControlRoot_.clear();
  sourceControlSubDirectory_.clear();
  sourceControlConnected_ = false;
  // Called after the connected flag is cleared, which is what hides the column.
  showSourceControlColumn();
  updateSourceControlActions();
}

// Forgets what is known and queues it anew: the status queue, the index and the pending changes
// are emptied, then each item that can carry a state is set to Unknown and marked. The provider's
// own store is purged as well, or it could answer with the old states.
void ProjectWindow::refreshSourceControlStatus()
{
  // A result still under way answers the states purged here: it is
  // dropped when it arrives.
  sourceControlBackgroundGroup_.clear();
  sourceControlThreadIdle_ = true;
  logSourceControl(0, QStringLiteral("Purging current source control status"));
  sourceControlPurgePending_ = true;
  // Walks a copy, since unmarking an item takes it out of the queue.
  for (ProjectItem *item : QList<ProjectItem *>(statusQueue_))
    unmarkItem(item, ProjectItem::StatusUpdate);
  ProjectItem::clearSourceControlIndex();
  if (PendingChangesWindow *pending = PendingChangesWindow::instance())
    pending->clearPendingItems();
  walkItems(tree_, [this](ProjectItem *item) {
    if (!item->canCarrySourceControlState())
      return;
    // Reset before marking: queryQueuedInDirectory passes over items whose state is not Unknown,
    // so an item with its old state would not be answered.
    item->setSourceControlState(SourceControl::Unknown);
    markItem(item, ProjectItem::StatusUpdate);
  });
  if (sourceControlProvider_) {
    // Taking the lock may deliver a result still under way. With the group cleared above it is
    // dropped, and with the idle flag set its absence raises no warning.
    takeSourceControlLock();
    sourceControlProvider_->purgeStatus(0);
    releaseSourceControlLock();
  }
  updateSourceControlActions();
  refresh();
}

// Gives the GUI thread the provider. The outermost take stops the refresh timer, waits for the
// background query and applies its result; a nested one just goes a level deeper. Each take needs
// one releaseSourceControlLock, and any item's state may have changed when this returns.
void ProjectWindow::takeSourceControlLock()
{
  if (sourceControlLockDepth_ == 0) {
    refreshTimer_->stop();
    // The thread's query ends without the GUI thread; its result is then
    // waiting as a posted event and is applied now.
    sourceControlThread_->wait();
    // Must follow the wait: the result is posted by the time the thread has ended. The event goes
    // through event() to backgroundStatusArrived before this call returns.
    QCoreApplication::sendPostedEvents(this, SourceControlStatusUpdateEvent::EventType);
    // Applying a result sets the flag. Still false, it would leave each later query seeing a busy
    // thread, so the query is written off here.
    if (!sourceControlThreadIdle_) {
      // The result went missing: nothing more will come for that query.
      logSourceControlWarning(QStringLiteral("Background VCS status query delivered no result"));
      sourceControlBackgroundGroup_.clear();
      sourceControlThreadIdle_ = true;
    }
  }
  // Taken after the wait, so that a query which needs the lock can still come to its end.
  SourceControl::lock().lock();
  ++sourceControlLockDepth_;
}

void ProjectWindow::releaseSourceControlLock()
{
  // A release without a take is ignored; it would otherwise unlock a mutex that is not held and
  // push the depth below zero.
  if (sourceControlLockDepth_ <= 0)
    return;
  --sourceControlLockDepth_;
  // A zero timer fires when control is back in the event loop, which is after the unlock below, so
  // starting it first is no race with the lock.
  if (sourceControlLockDepth_ == 0)
    refreshTimer_->start(0);
  SourceControl::lock().unlock();
}

// Status results arrive here in two ways: from the event loop, or straight from
// takeSourceControlLock when it sends the posted events.
bool ProjectWindow::event(QEvent *event)
{
  if (event->type() == SourceControlStatusUpdateEvent::EventType) {
    auto *update = static_cast<SourceControlStatusUpdateEvent *>(event);
    backgroundStatusArrived(update->serial, update->path, update->directory, update->result, update->records,
                            update->output);
    return true;
  }
  return TolmDockWindow::event(event);
}

// Asks for one item's state and ends in one of four ways: nothing to ask, answered at once, handed
// to the background thread, or put back in the queue for later.
void ProjectWindow::querySourceControlStatus(ProjectItem *item)
{
  unmarkItem(item, ProjectItem::StatusUpdate);
  item->setSourceControlState(SourceControl::Unknown);
  // An item that did not become Unknown is not one to ask the provider about.
  if (item->sourceControl().state != SourceControl::Unknown || !sourceControlActive())
    return;
  const QString path = item->sourceControl().repositoryPath;
  if (sourceControlBusy()) {
    logSourceControl(0, QStringLiteral("VCS lock held when refreshing ") + path);
    // Marked again because it was unmarked on entry and would otherwise be lost from the queue.
    markItem(item, ProjectItem::StatusUpdate);
    return;
  }
  // One provider call answers for every file at or below the directory:
  // the queued items there are answered with it.
  const QString directory = directoryOf(path);
  takeSourceControlLock();
  // When the provider can answer without delay, the query runs here on the GUI thread; otherwise
  // it goes to the background.
  if (sourceControlProvider_->statusAvailableAtOnce(directory)) {
    logSourceControl(0, QStringLiteral("Probing VCS successful for ") + path);
    QList<SourceCodeControlStatus> records;
    const int result = sourceControlProvider_->queryStatus(directory, records);
    // After a failure the item stays Unknown and out of the queue, so a failing provider is not
    // asked over and over.
    if (result != 0) {
      logSourceControl(0, QStringLiteral("Status query failed: ") + sourceControlProvider_->lastCommand());
      logSourceControl(0, sourceControlProvider_->lastOutput());
    } else {
      // The item is passed on its own because unmarking took it out of the status queue; the
      // second call answers the others that wait there.
      queryQueuedInDirectory({item}, directory, records);
      queryQueuedInDirectory(statusQueue_, directory, records);
    }
  } else if (sourceControlThreadIdle_) {
    // Doubles as the sign that a result is awaited, so the text must not be empty.
    sourceControlBackgroundGroup_ = QStringLiteral("Launching background VCS status query in ") +
                                    displayRepositoryPath(sourceControlSubDirectory_, directory);
    logSourceControl(0, sourceControlBackgroundGroup_);
    sourceControlThreadIdle_ = false;
    sourceControlQueryClock_.start();
    // The new serial number lets backgroundStatusArrived tell this query's answer from that of an
    // earlier one.
    sourceControlThread_->startQuery(sourceControlProvider_, path, directory, ++sourceControlQuerySerial_);
  } else {
    logSourceControl(0, QStringLiteral("VCS thread is busy when refreshing ") + path);
    markItem(item, ProjectItem::StatusUpdate);
  }
  releaseSourceControlLock();
}

// Runs on the GUI thread. A result counts only while the group is set and its serial is the
// latest: if query 4 was purged and query 5 launched since, the group is set again, but the answer
// to 4 is still dropped.
void ProjectWindow::backgroundStatusArrived(int serial, const QString &path, const QString &directory, int result,
                                            const QList<SourceCodeControlStatus> &records, const QString &output)
{
  // A purge since the launch: the states this answers are gone.
  if (sourceControlBackgroundGroup_.isEmpty() || serial != sourceControlQuerySerial_)
    return;
  QElapsedTimer applying;
  applying.start();
  // The provider's output is logged whether or not the query succeeded. A line that is not classed
  // as a warning is logged as an error.
  for (const SourceControlOutput::Line &line : SourceControlOutput::classify(output)) {
    if (line.kind == SourceControlOutput::Warning)
      logSourceControlWarning(line.text);
    else
      logSourceControlError(line.text);
  }
  // This clock runs from the launch, so it includes the time the result waited for the event loop.
  // The other one, applying, covers just the work done here.
  if (sourceControlQueryClock_.elapsed() > 1000)
    logSourceControlWarning(
        QStringLiteral("Threaded VCS query took %1 ms to deliver results").arg(sourceControlQueryClock_.elapsed()));
  logSourceControl(0, QStringLiteral("Received VCS results for ") +
                           displayRepositoryPath(sourceControlSubDirectory_, directory));
  if (result == 0) {
    // The item that launched the query was unmarked then and may be in neither queue, so it is
    // found again by its path. Looking it up now rather than keeping a pointer also allows for
    // items removed in the meantime.
    const QList<ProjectItem *> items = ProjectItem::itemsForPath(path);
    queryQueuedInDirectory(items, directory, records);
    queryQueuedInDirectory(QList<ProjectItem *>(statusQueue_), directory, records);
    // Rows waiting to be drawn get their state now as well. Items answered by an earlier pass are
    // no longer Unknown and are passed over.
    queryQueuedInDirectory(QList<ProjectItem *>(displayQueue_), directory, records);
  } else {
    // The item stays unknown; its state is asked again on the next refresh.
    for (ProjectItem *item : ProjectItem::itemsForPath(path))
      unmarkItem(item, ProjectItem::StatusUpdate);
  }
  if (applying.elapsed() > 500)
    logSourceControlWarning(QStringLiteral("Project system VCS status took %1 ms to update").arg(applying.elapsed()));
  // Done last; the thread counts as busy until the states are in place. An empty group also makes
  // a second delivery of the same result harmless.
  sourceControlBackgroundGroup_.clear();
  sourceControlThreadIdle_ = true;
  refreshTimer_->start(0);
}

// Applies one directory's records to the waiting items. With "src" as directory and one record for
// "src/a.c", a queued "src/a.c" gets that record, "src/b.c" an empty one, and "lib/c.c" is left
// waiting.
void ProjectWindow::queryQueuedInDirectory(const QList<ProjectItem *> &queue, const QString &directory,
                                           const QList<SourceCodeControlStatus> &records)
{
  // Indexed by path so that each item finds its record directly; of two records for the same path
  // the later one counts.
  QMap<QString, SourceCodeControlStatus> byPath;
  for (const SourceCodeControlStatus &record : records)
    byPath.insert(record.repositoryPath, record);
  // Several items may share a path, and applySourceControlStatus serves them together, so each
  // path is applied once.
  QSet<QString> done;
  // Applying a state takes items out of the queues: work on a copy.
  const QList<ProjectItem *> items = queue;
  for (ProjectItem *item : items) {
    const QString itemPath = item->sourceControl().repositoryPath;
    if (item->sourceControl().state != SourceControl::Unknown || !isAtOrBelow(itemPath, directory) ||
        done.contains(itemPath))
      continue;
    done.insert(itemPath);
    applySourceControlStatus(itemPath, byPath.value(itemPath)); // a missing record: not controlled
  }
}

// Gives the status to each item that shows the path, so a file that appears in several places has
// the same state in them. Items marked NotControllable keep that state.
void ProjectWindow::applySourceControlStatus(const QString &repositoryPath, const SourceCodeControlStatus &status)
{
  for (ProjectItem *item : QList<ProjectItem *>(ProjectItem::itemsForPath(repositoryPath))) {
    if (item->sourceControl().state == SourceControl::NotControllable)
      continue;
    item->applyProviderStatus(status);
    unmarkItem(item, ProjectItem::StatusUpdate);
    // What the actions allow depends on the current row's state, which has just changed.
    if (item == currentItem())
      updateSourceControlActions();
  }
}

// Switches the command actions off and then on again where they apply, so nothing is left over
// from the row before. Call it when the current row, its state or the connection changes.
void ProjectWindow::updateSourceControlActions()
{
  for (int code = 0; code < 57; ++code)
    if (TolmAction *a = SourceControl::verb(code).isEmpty() ? nullptr : ideAction(SourceControl::actionName(code))) {
      a->setEnabled(false);
      // Clears a count such as "(3 files)" that belonged to the previous row.
      a->setMenuTextArgument(QString());
    }
  ProjectItem *item = currentItem();
  const bool connected = sourceControlActive();
  SourceCodeControlSystem *system = SourceCodeControlSystem::instance();
  auto enable = [](const char *name, bool on) {
    if (TolmAction *a = ideAction(QString::fromLatin1(name)))
      a->setEnabled(on);
  };
  // Needs a provider but no connection, so that after a failed login the user can still enter
  // another name and password.
  enable("SourceControlConfigure", system && system->currentProvider());
  enable("SourceControlRepositoryExplorer", connected);
  // The log is there whether or not a working copy is connected.
  enable("SourceControlShowLog", true);
  enable("SourceControlRefresh", item && connected);
  enable("SourceControlShowStatus", item && connected);
  // Off by default because of the return below; they are enabled further down when the record
  // allows it.
  enable("SourceControlCompare", false);
  enable("SourceControlMerge", false);
  enable("SourceControlShowHistory", false);
  if (!connected || !item)
    return;
  auto enableCode = [](int code, const QString &argument, bool withArgument) {
    // A command has one action that shows the dialog and one with the Immediate bit that does not;
    // both follow the same rule.
    for (int bits : {0, int(SourceControl::Immediate)})
      if (TolmAction *a = ideAction(SourceControl::actionName(code | bits))) {
        a->setEnabled(true);
        if (withArgument)
          a->setMenuTextArgument(argument);
      }
  };
  // First the commands on the row itself; the Recursive ones, which also take in what lies below
  // it, follow at the end.
  for (int command = 0; command <= SourceControl::Get; ++command)
    if (item->sourceControlCommandApplies(command))
      enableCode(command, QString(), false);
  const SourceControlRecord &record = item->sourceControl();
  // Comparing and merging need local changes, and merging needs a merge command in the settings
  // too.
  if (record.flags & SourceControlFlags::Modified) {
    enable("SourceControlCompare", true);
    EnvironmentSettings *settings = EnvironmentSettings::instance();
    EnvironmentPropertyValue *merge =
        settings ? settings->option(QStringLiteral("Environment/Source Code Control/MergeCommand")) : nullptr;
    enable("SourceControlMerge", merge && !merge->propertyValue().isEmpty());
  }
  if (record.state == SourceControl::Controlled)
    enable("SourceControlShowHistory", true);

  // Keyed by repository path, so a file that appears twice below the row is counted once, as
  // runSourceControlCommand will also run it once.
  QMap<QString, ProjectItem *> items;
  if (item->canCarrySourceControlState() && record.state != SourceControl::NotControllable)
    items.insert(record.repositoryPath, item);
  ProjectItem::collectControlledItems(item, items);
  for (int command = 0; command <= SourceControl::Get; ++command) {
    int count = 0;
    for (ProjectItem *i : std::as_const(items))
      count += i->sourceControlCommandApplies(command) ? 1 : 0;
    // With no file to act on the action stays disabled. One file gives "(1 file)", three give "(3
    // files)".
    if (count)
      enableCode(command | SourceControl::Recursive,
                 count == 1 ? QStringLiteral("(1 file)") : QStringLiteral("(%1 files)").arg(count), true);
  }
}

// Builds the Source Control submenu as a list of action names, opened by the ">" entry and closed
// by "<". The list is empty when there is no connection or the row has nothing to control.
QStringList ProjectWindow::sourceControlMenuEntries(ProjectItem *item) const
{
  QStringList e;
  if (!item || !sourceControlActive())
    return e;
  // Asked once for the whole menu; without locking, Lock and Unlock are left out of both groups.
  const bool locking = sourceControlProvider_->lockingAvailable(SourceControl::Lock, QString());
  auto add = [&](int bits) {
    for (int command : {int(SourceControl::Commit), int(SourceControl::Update), int(SourceControl::Revert),
                        int(SourceControl::Resolved), int(SourceControl::Lock), int(SourceControl::Unlock),
                        int(SourceControl::Add), int(SourceControl::Remove)}) {
      if ((command == SourceControl::Lock || command == SourceControl::Unlock) && !locking)
        continue;
      e << SourceControl::actionName(command | bits);
    }
  };
  const bool container = item->isSolution() || item->isProject() || item->isFolder();
  if (container || item->canCarrySourceControlState())
    e << QStringLiteral(">Source Control");
  // The commands on the content come first, with the Recursive bit; those on the row's own file
  // follow with none. A container that has a file of its own gets both, with an entry between them
  // to set them apart.
  if (container)
    add(SourceControl::Recursive);
  if (item->canCarrySourceControlState()) {
    if (container)
      e << (item->isSolution() ? QStringLiteral("#Solution File...") : QStringLiteral("-"));
    add(0);
  }
  // Closes the submenu only if it was opened, so a row with no entries returns an empty list.
  if (!e.isEmpty())
    e << QStringLiteral("<");
  return e;
}

namespace {
// The operation's "Immediate" setting, made the first time the operation
// runs: on, the operation goes ahead without its dialog (the dialog's "Show
// this dialog next time" cleared turns it on; Tools > Options back off).
EnvironmentPropertyValue *immediateSetting(EnvironmentSettings *settings, int code)
{
  if (!settings)
    return nullptr;
  // The key is made from the full code, while the words shown to the user come from the command in
  // its low four bits.
  const QString key = SourceControl::immediateSettingKey(code);
  if (EnvironmentPropertyValue *value = settings->option(key))
    return value;
  const QString verb = SourceControl::verb(code & 0x0F);
  auto *c = new PropertyClass(key, QStringLiteral("Environment"), QStringLiteral("Source Code Control"),
                              QStringLiteral("Immediate ") + verb,
                              verb + QStringLiteral(" runs on the chosen files without showing its dialog first."),
                              false);
  EnvironmentPropertyValue *value = settings->defineOption(c, EnvironmentPropertyValue::VersionScope);
  settings->addPropertyValue(QStringLiteral("Environment"), value);
  return value;
}
} // namespace

// Turns the rows into files, runs the operation and brings the window up to date. The refreshing
// is done even after a cancel or a failure, since part of the files may have been changed by then.
void ProjectWindow::runSourceControlCommand(int code, const QList<ProjectItem *> &items)
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  // Called first because it defines the setting if need be; performSourceControlOperation only
  // looks it up.
  const bool withSetting = immediateSetting(settings, code) != nullptr;
  QList<ProjectItem *> chosen;
  if (code & SourceControl::Recursive) {
    // Removes duplicates by path and sorts: rows that overlap, such as a folder and a file in it,
    // give each file once, in path order.
    QMap<QString, ProjectItem *> byPath;
    for (ProjectItem *item : items) {
      if (item->canCarrySourceControlState() && item->sourceControl().state != SourceControl::NotControllable)
        byPath.insert(item->sourceControl().repositoryPath, item);
      ProjectItem::collectControlledItems(item, byPath);
    }
    chosen = byPath.values();
  } else {
    // Taken as they are; performSourceControlOperation leaves out those to which the command does
    // not apply.
    chosen = items;
  }
  if (chosen.isEmpty())
    return;
  performSourceControlOperation(code, chosen, withSetting);
  checkProjectChanged();
  refresh();
  if (host().refreshEditors)
    host().refreshEditors();
}

// Returns true when the run reached its end and the provider closed it well. A file that failed
// and was passed over with Ok does not make it false; cancelling, having nothing to do or a failed
// endOperation does.
bool ProjectWindow::performSourceControlOperation(int code, const QList<ProjectItem *> &items, bool withSetting)
{
  if (!sourceControlActive())
    return false;
  const int command = code & 0x0F;
  const QString verb = SourceControl::verb(command);
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *setting =
      withSetting && settings ? settings->option(SourceControl::immediateSettingKey(code)) : nullptr;
  // Held through the dialogs and the whole run, so no background query works on the provider in
  // between. The early returns below release it through the destructor.
  LockHold hold(this);
  // Made even when it will not be shown: it also holds the list of files and the comment that the
  // run reads from it.
  SourceCodeControlMultiDialog dialog(this, command, setting != nullptr);
  logSourceControl(0, QStringLiteral("Add items for ") + verb);
  for (ProjectItem *item : items)
    if (item->sourceControlCommandApplies(command))
      dialog.addItem(item, displayRepositoryPath(sourceControlSubDirectory_, item->sourceControl().repositoryPath));
  if (dialog.itemCount() == 0) {
    logSourceControl(0, verb + QStringLiteral(" complete: Nothing to do"));
    return false;
  }
  // Either the Immediate bit in the code or the stored setting skips the dialog.
  if (!(code & SourceControl::Immediate) && !settingIsTrue(setting)) {
    const int answer = runDialog(&dialog);
    if (answer != QDialog::Accepted) {
      logSourceControl(0, verb + QStringLiteral(" cancelled"));
      return false;
    }
    // The box asks the opposite of the setting: ticked "show next time" stores "No" for Immediate,
    // cleared stores "Yes". It is saved only when the dialog was accepted.
    if (setting && dialog.showNextTime())
      setting->setPropertyValue(dialog.showNextTime()->isChecked() ? QStringLiteral("No") : QStringLiteral("Yes"));
  }
  const QString comment = dialog.comment();
  const QList<ProjectItem *> checked = dialog.checkedItems();
  logSourceControl(0, QStringLiteral("Performing ") + verb);
  SourceCodeControlSystemProviderInterface *provider = sourceControlProvider_;
  provider->beginOperation();
  int step = 0;
  bool stopped = false;
  // Get over a file with local changes asks what becomes of them, once per
  // file or once for all the files after it.
  int differentChoice = -1;
  for (ProjectItem *item : checked) {
    const QString path = item->sourceControl().repositoryPath;
    bool ok = false;
    int choice = SourceCodeControlDifferentDialog::ProviderMerge;
    if (command == SourceControl::Get && (item->sourceControl().flags & SourceControlFlags::Modified)) {
      choice = differentChoice;
      if (choice < 0) {
        SourceCodeControlDifferentDialog different(
            this, QStringLiteral("Get ") + path,
            QStringLiteral("The local file %1 differs from the repository copy.").arg(path), true);
        if (runDialog(&different) != QDialog::Accepted) {
          stopped = true;
          // Leaves the loop over the files, not just this one; endOperation and the new status
          // queries still follow.
          break;
        }
        choice = different.choice();
        if (different.applyToAll())
          differentChoice = choice;
      }
      if (choice == SourceCodeControlDifferentDialog::Leave) {
        // Counted as a step, so the numbering still reaches the total: with three files and the
        // second left alone, the log shows 1/3, 2/3, 3/3.
        logSourceControl(0, QStringLiteral("%1/%2 %3 %4 left unchanged").arg(++step).arg(checked.size()).arg(verb, path));
        continue;
      }
    }
    switch (command) {
    case SourceControl::Commit: ok = provider->commit(path, comment); break;
    case SourceControl::Update: ok = provider->update(path); break;
    case SourceControl::Get:
      // Overwriting drops the local changes before the repository's copy
      // is fetched; otherwise the provider merges them.
      ok = (choice != SourceCodeControlDifferentDialog::Overwrite || provider->revert(path)) && provider->update(path);
      break;
    case SourceControl::Revert: ok = provider->revert(path); break;
    case SourceControl::Lock: ok = provider->lock(path, comment); break;
    case SourceControl::Unlock: ok = provider->unlock(path); break;
    case SourceControl::Add: ok = provider->add(path); break;
    case SourceControl::Remove: ok = provider->remove(path); break;
    case SourceControl::Resolved: ok = provider->resolved(path); break;
    default: break;
    }
    // Written whether or not the step succeeded; a failure is reported by the message box that
    // follows.
    logSourceControl(0, QStringLiteral("%1/%2 %3 %4").arg(++step).arg(checked.size()).arg(verb, path));
    if (!ok) {
      // The buttons are passed with flags or'ed in, so the answer is cut to its low byte before it
      // is compared with Cancel. Ok goes on with the next file.
      const int answer =
          TolmMessageBox::run(TolmMessageBox::Critical, this, QString::fromUtf8(tolmName()),
                              verb + QStringLiteral(" failed on ") + path,
                              QStringLiteral("Command:\n\n") + provider->lastCommand() +
                                  QStringLiteral("\n\nReturned:\n\n") + provider->lastOutput(),
                              TolmDialog::Ok, TolmDialog::Cancel | TolmDialog::DefaultButton | TolmDialog::EscapeButton) &
          0xff;
      if (answer == TolmDialog::Cancel) {
        stopped = true;
        break;
      }
    }
  }
  // Pairs with beginOperation and is reached after a stop as well, since the loop is left by break
  // and not by return.
  const bool finished = provider->endOperation();
  if (!finished) {
    logSourceControl(0, verb + QStringLiteral(" post-multi failed: ") + provider->lastCommand());
    logSourceControl(0, provider->lastOutput());
  }
  // What the operation changed: ask again for the files it touched.
  provider->purgeStatus(0);
  // Released before the queries, because querySourceControlStatus just puts an item back in the
  // queue while the lock is held. The destructor then has nothing left to do.
  hold.release();
  // Covers the checked files after a stop too; those not reached get their old state again.
  for (ProjectItem *item : checked)
    querySourceControlStatus(item);
  // A failed finish or a stop by the user is not a completed operation.
  if (!finished)
    return false;
  if (stopped) {
    logSourceControl(0, verb + QStringLiteral(" cancelled"));
    return false;
  }
  logSourceControl(0, verb + QStringLiteral(" complete"));
  return true;
}

// Called when the connection changes, and reads the display option afresh each time.
void ProjectWindow::showSourceControlColumn()
{
  // With a provider connected and the column asked for, a fixed strip of
  // the state icons; hidden otherwise.
  const bool shown = sourceControlConnected_ && ProjectItem::currentDisplayOptions().sourceControlColumn;
  tree_->setColumnHidden(ProjectItem::StatusColumn, !shown);
  if (shown)
    tree_->header()->resizeSection(ProjectItem::StatusColumn, ProjectItem::StatusColumnWidth);
  // The header is needed only while there is a column beside the names, either the state column or
  // the code column.
  tree_->header()->setVisible(shown || !tree_->isColumnHidden(ProjectItem::CodeColumn));
  // Comes after the columns are shown or hidden, as that changes the width left for the names.
  fitNameColumn();
  tree_->viewport()->update();
}
