/*
 * Shows the loaded solution as a tree of rows and runs the commands that change rows and model
 * together. addNodeItems makes the rows from the nodes and links each node back to its row, so
 * that lookups go both ways. Most repainting is deferred: markItem sets flags and queues a row,
 * and refreshNext works the queues off in short slices from a timer. Rows taken out by a command
 * stay alive with their nodes in detachedItems_, because the undo and redo records point to them.
 * Queues, history and active row are plain pointers into the tree, so they must be emptied
 * whenever its rows are deleted.
 */
#include "ProjectWindow.h"
#include "ProjectWindowTemplateNotFoundErrorHandler.h"

#include "FavoritePropertiesMenu.h"
#include "SourceControlBackgroundUpdateThread.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "FileTypes.h"
#include "GUIBuilder.h"
#include "Path.h"
#include "ProductIdentity.h"
#include "HException.h"
#include "PackageArchive.h"
#include "PackageArchiveFile.h"
#include "PackagedSolution.h"
#include "ProjectDependencyEditor.h"
#include "NewFolderDialog.h"
#include "ProjectElement.h"
#include "ProjectFileNotFoundErrorHandler.h"
#include "ProjectItem.h"
#include "ProjectLoadProgressInterface.h"
#include "ProjectPropertyRows.h"
#include "ProjectPropertyValue.h"
#include "ProjectSystem.h"
#include "PropertiesWindow.h"
#include "PropertyWindowServices.h"
#include "PaletteStrip.h"
#include "Builder.h"
#include "Idler.h"
#include "SearchBox.h"
#include "SessionPassword.h"
#include "SolutionLoadError.h"
#include "TolmAction.h"
#include "TolmLineEdit.h"
#include "FileSelectorComboBox.h"
#include <QCheckBox>
#include "TolmMessageBox.h"

#include <QApplication>
#include <QPointer>
#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QAbstractItemDelegate>
#include <QMouseEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QWidgetAction>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// Set by the constructor and cleared by the destructor. The hooks below are plain functions
// without a window of their own, so they reach it through this pointer and must check it for null.
ProjectWindow *theWindow = nullptr;
// Hooks installed from outside. Without a text file opener nothing is opened; without the three
// others the code falls back to running the dialog itself or to Qt's file dialogs.
ProjectWindow::TextFileOpener textFileOpener;
ProjectWindow::DirectoryChooser directoryChooser;
ProjectWindow::DialogRunner dialogRunner;
ProjectWindow::SolutionChooser solutionChooser;

// Null when there are no settings, so callers test the result and then use their own default.
EnvironmentPropertyValue *option(const char *key)
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  return settings ? settings->option(QString::fromLatin1(key)) : nullptr;
}

QString buildConfiguration() { return PropertyWindowServices::buildConfiguration(); }

// Visits a row before its children, depth first and from the top. The row is read again after the
// visit, so a visitor may open, hide or relabel it but must not delete it. There is no early end:
// a visitor looking for one row has to remember that it has found it.
void forEachItem(QTreeWidget *tree, const std::function<void(QTreeWidgetItem *)> &visit)
{
  // A std::function rather than a plain lambda, because the walk has to call itself by name.
  std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *item) {
    visit(item);
    for (int i = 0; i < item->childCount(); ++i)
      walk(item->child(i));
  };
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    walk(tree->topLevelItem(i));
}

// The nearest row at or above item that shows a node.
// Whether a file below the folder lies outside its base directory.
bool hasFileOutsideBaseDirectory(ProjectSystem *system, ProjectElement *folder, const QString &configuration)
{
  // The first file found outside ends the search. Subfolders are entered in turn, and a folder
  // without files at any depth gives false.
  for (ProjectElement *child = ProjectSystem::firstChild(folder); child; child = ProjectSystem::nextSibling(child))
    if ((ProjectSystem::isFile(child) && !system->isInBaseDirectory(child, configuration)) ||
        (ProjectSystem::isFolder(child) && hasFileOutsideBaseDirectory(system, child, configuration)))
      return true;
  return false;
}

ProjectItem *nodeRowAbove(QTreeWidgetItem *item)
{
  // Property and configuration rows aren't ProjectItems, so cast() gives null for them and the
  // walk goes on upwards. For a property row below a configuration row below a file, the result is
  // the file's row.
  for (; item; item = item->parent())
    if (ProjectItem *p = ProjectItem::cast(item); p && p->element())
      return p;
  return nullptr;
}

int ask(int icon, QWidget *parent, const QString &caption, const QString &heading, const QString &text,
        bool yesDefault)
{
  // Exactly one of the two buttons is the default, chosen by yesDefault, while Escape answers No
  // in both cases. A question about something that loses work should therefore pass false.
  const int yes = TolmDialog::Yes | (yesDefault ? TolmDialog::DefaultButton : 0);
  const int no = TolmDialog::No | TolmDialog::EscapeButton | (yesDefault ? 0 : TolmDialog::DefaultButton);
  // The mask leaves the bare button code, which callers compare with TolmDialog::Yes.
  return TolmMessageBox::run(icon, parent, caption, heading, text, yes, no) & 0xff;
}

void itemUpdateHook(ProjectItem *item, int flags)
{
  // Installed in the project system, so that a change in the model marks the row here and the
  // repainting waits for the refresh timer. It does nothing while no window exists.
  if (theWindow && item)
    theWindow->markItem(item, flags);
}

} // namespace

void ProjectWindow::Operations::propertyChanged(PropertyValue *value)
{
  // Values that don't belong to a project are ignored. If the node is of another class the cast
  // passes null on, which itemOf accepts.
  if (auto *projectValue = dynamic_cast<ProjectPropertyValue *>(value))
    window_->projectPropertiesChanged(dynamic_cast<ProjectElement *>(projectValue->node()));
}

ProjectWindow *ProjectWindow::instance() { return theWindow; }

void ProjectWindow::setTextFileOpener(TextFileOpener opener) { textFileOpener = std::move(opener); }
void ProjectWindow::setDialogRunner(DialogRunner runner) { dialogRunner = std::move(runner); }
// With a runner installed the dialog isn't executed here; the runner's result is taken as the
// dialog's own.
int ProjectWindow::runDialog(QDialog *dialog) { return dialogRunner ? dialogRunner(dialog) : dialog->exec(); }
void ProjectWindow::setDirectoryChooser(DirectoryChooser chooser) { directoryChooser = std::move(chooser); }
void ProjectWindow::setSolutionChooser(SolutionChooser chooser) { solutionChooser = std::move(chooser); }

ProjectWindow::ProjectWindow(QWidget *parent)
  : TolmDockWindow(QStringLiteral("&Project Explorer"), QStringLiteral("ProjectExplorerWindow"), parent,
                   QStringLiteral("$ide_project_explorer"))
{
  // Set before the hook is installed, since itemUpdateHook finds the window through it.
  theWindow = this;
  setWindowTitle(QStringLiteral("Project Explorer"));
  ProjectSystem::setItemUpdateHook(&itemUpdateHook);

  struct ActionRow
  {
    const char *name;
    void (ProjectWindow::*slot)();
  };
  const ActionRow rows[] = {
    {"ProjectExplorerCollapseSolutions", &ProjectWindow::collapseToSolutions},
    {"ProjectExplorerCollapseProjects", &ProjectWindow::collapseToProjects},
    {"ProjectExplorerCollapseFolders", &ProjectWindow::collapseToFolders},
    {"ProjectExplorerCollapseFiles", &ProjectWindow::collapseToFiles},
  };
  for (const ActionRow &row : rows) {
    auto *action = new TolmAction(this, QString::fromLatin1(row.name));
    connect(action, &QAction::triggered, this, row.slot);
  }

  filterPanel_ = new QWidget(this);
  auto *outer = new QVBoxLayout(filterPanel_);
  outer->setContentsMargins(2, 2, 2, 2);
  auto *inner = new QHBoxLayout;
  outer->addLayout(inner);
  searchBox_ = new SearchBox(filterPanel_, QStringLiteral("ProjectSearchBox"));
  searchBox_->setEscapeMode(3);
  // The main window's table may have no such command, or one without a key. The hint then goes
  // without the key in brackets.
  auto *focusFilter = qobject_cast<QAction *>(GUIBuilder::findObject(QStringLiteral("FocusProjectFilter")));
  if (focusFilter && !focusFilter->shortcut().isEmpty())
    searchBox_->setPlaceholderText(
        QStringLiteral("Filter Project (%1)").arg(focusFilter->shortcut().toString(QKeySequence::NativeText)));
  else
    searchBox_->setPlaceholderText(QStringLiteral("Filter Project"));
  inner->addWidget(searchBox_, 100);
  // The filter watches for the focus leaving an empty search box, which closes the panel again.
  searchBox_->lineEdit()->installEventFilter(this);
  filterPanel_->hide();
  mainLayout()->addWidget(filterPanel_, 0);

  nameFilterAction_ = new TolmAction(this, QStringLiteral("ToggleProjectNameFilter"), true);
  nameFilterAction_->setToolTip(QStringLiteral("Name Filter"));
  connect(nameFilterAction_, &QAction::toggled, this, &ProjectWindow::nameFilterToggled);

  tree_ = new ProjectListView(this);
  tree_->setObjectName(QStringLiteral("ProjectListView"));
  tree_->setAcceptDrops(true);
  tree_->setEmptyText(QStringLiteral("No project"));
  // The order must match ProjectItem's column numbers: names 0, CodeColumn 1, DataColumn 2 and the
  // untitled StatusColumn 3. The last three start hidden.
  tree_->setColumnCount(4);
  tree_->setHeaderLabels({QStringLiteral("Project Items"), QStringLiteral("Code"), QStringLiteral("Data"),
                          QString()});
  for (int c = 1; c <= 3; ++c)
    tree_->setColumnHidden(c, true);
  tree_->header()->setStretchLastSection(false);
  // The names fill the tree as long as they stand alone. fitNameColumn changes this mode once
  // another column is shown.
  tree_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  tree_->header()->hide();
  tree_->setIndentation(tree_->indentation() + 2);
  tree_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  tree_->setSorting(0, true);
  // No click or key starts an edit by itself. Editing goes through rename(), which first swaps the
  // label for the plain name and records the row in renaming_.
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  searchBox_->setListView(tree_, true);
  mainLayout()->addWidget(tree_, 100);
  setFocusProxy(tree_);
  // Both are needed: key presses arrive at the tree, mouse and resize events at its viewport.
  tree_->installEventFilter(this);
  tree_->viewport()->installEventFilter(this);

  connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) { currentChanged(item); });
  // The name column follows its rows: opened, closed, added or renamed.
  connect(tree_, &QTreeWidget::itemExpanded, this, &ProjectWindow::scheduleNameColumnFit);
  // These signals come in bursts while rows are added or opened, so they only schedule a fit
  // instead of measuring the column each time.
  connect(tree_, &QTreeWidget::itemCollapsed, this, &ProjectWindow::scheduleNameColumnFit);
  connect(tree_->model(), &QAbstractItemModel::rowsInserted, this, &ProjectWindow::scheduleNameColumnFit);
  connect(tree_->model(), &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex &from) {
            if (from.column() == 0)
              scheduleNameColumnFit();
          });
  // ... and the width the other columns take.
  connect(tree_->header(), &QHeaderView::sectionResized, this, [this](int section) {
    // A resize of column 0 is left out because fitNameColumn makes it itself and would otherwise
    // keep scheduling the next fit.
    if (section != 0)
      scheduleNameColumnFit();
  });
  connect(tree_, &QWidget::customContextMenuRequested, this, &ProjectWindow::contextMenuRequested);
  connect(tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
    // Only the text the user typed in the editor counts as a rename.
    if (renaming_ == item) {
      // Cleared before the rename is handled. The closeEditor signal that follows then finds
      // nothing pending and leaves the new label alone.
      renaming_ = nullptr;
      itemRenamed(item, column);
    }
  });
  connect(tree_->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
    // Still set here when the edit was given up or the text was left unchanged, since no
    // itemChanged came. The row shows the plain name put there by startRename, so its usual label
    // has to be restored.
    if (ProjectItem *item = ProjectItem::cast(renaming_)) {
      renaming_ = nullptr;
      // Keeps the tree's own itemChanged quiet while the label is written. The model's dataChanged
      // still gets through and refits the name column.
      const QSignalBlocker blocker(tree_);
      item->relabel();
    }
  });
  connect(tree_, &QTreeWidget::itemActivated, this, &ProjectWindow::itemActivated);
  connect(tree_, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem *item) {
    if (ProjectItem *p = ProjectItem::cast(item); p && p->isFolder())
      p->relabel();
  });
  connect(tree_, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem *item) {
    if (ProjectItem *p = ProjectItem::cast(item); p && p->isFolder())
      p->relabel();
  });
  connect(searchBox_->lineEdit(), &QLineEdit::textChanged, this, &ProjectWindow::filterTextChanged);
  connect(searchBox_, &SearchBox::closeClicked, this, &ProjectWindow::cancelNameFiltering);

  filterTimer_ = new QTimer(this);
  filterTimer_->setSingleShot(true);
  // Each change of the text starts the timer again, so the tree is filtered once, 100 ms after the
  // last keystroke, and not for every letter.
  filterTimer_->setInterval(100);
  connect(filterTimer_, &QTimer::timeout, this, &ProjectWindow::processFiltering);
  refreshTimer_ = new QTimer(this);
  refreshTimer_->setSingleShot(true);
  // With no delay the refresh runs as soon as control is back in the event loop, after the code
  // that marked the rows has finished. It is a single shot, so refreshNext starts it again while
  // work remains.
  refreshTimer_->setInterval(0);
  connect(refreshTimer_, &QTimer::timeout, this, &ProjectWindow::refreshNext);
  sourceControlThread_ = new SourceControlBackgroundUpdateThread(this);

  watcher_ = new QFileSystemWatcher(this);
  connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this] {
    // Editors write by replacing the file: watch the new one too.
    QTimer::singleShot(0, this, [this] {
      // The watches come first, because the check may stay in a question for a long time or load
      // the solution again.
      watchSolutionFiles();
      checkProjectChanged();
    });
  });

  installProjectPropertyEditors();
  // The listener outlives no window: it looks the window up at each call, and the destructor takes
  // it out.
  PropertyWindowServices::setProjectChangeListener([](ProjectElement *node) {
    if (theWindow)
      theWindow->projectPropertiesChanged(node);
  });
  if (EnvironmentSettings *settings = EnvironmentSettings::instance()) {
    // The returned connection is kept for the destructor, since the settings may live longer than
    // the window.
    settingsConnection_ = settings->connectSettingChanged([this](const QString &key) {
      if (key == QLatin1String("Environment/Project Explorer/Statistics Display") ||
          key == QLatin1String("Environment/Project Explorer/Show Output Files") ||
          key == QLatin1String("Environment/Project Explorer/Dependencies Display"))
        showStatisticsColumns();
      if (key == QLatin1String("Environment/Project Explorer/Color Nodes") ||
          key == QLatin1String("Environment/Project Explorer/Count Files") ||
          key == QLatin1String("Environment/Project Explorer/Count Projects") ||
          key == QLatin1String("Environment/Project Explorer/Show Modified Properties")) {
        // The rows paint from a cached copy of the settings, so the copy must be read again before
        // the repaint. The branches below keep the same order.
        ProjectItem::readDisplayOptions();
        tree_->viewport()->update();
      }
      // The sizes are measured again with read-only data on its new side.
      if (key == QLatin1String("Environment/Project Explorer/Statistics Read-Only Data Handling")) {
        ProjectItem::readDisplayOptions();
        markAllItems();
        tree_->viewport()->update();
      }
      if (key == QLatin1String("Environment/Project Explorer/Show Source Control Column")) {
        ProjectItem::readDisplayOptions();
        showSourceControlColumn();
      }
      // The marks on the rows' pictures: every row is drawn again.
      if (key == QLatin1String("Environment/Project Explorer/Show Dynamic Overlay") ||
          key == QLatin1String("Environment/Project Explorer/Show Non-Local Overlay") ||
          key == QLatin1String("Environment/Project Explorer/Show Source Control Annotation")) {
        ProjectItem::readDisplayOptions();
        relabelAllItems();
      }
      // The property rows under the nodes are made again.
      if (key == QLatin1String("Environment/Project Explorer/Properties Display") ||
          key == QLatin1String("Environment/Project Explorer/Common Properties Display")) {
        ProjectItem::readDisplayOptions();
        markAllItems(ProjectItem::LabelUpdate);
        tree_->viewport()->update();
      }
      // Starred files take their star and sort first at once.
      if (key == QLatin1String("Environment/Project Explorer/Starred File Names"))
        restarFiles();
      // The size columns are written again in the chosen form.
      if (key == QLatin1String("Environment/Project Explorer/Statistics Format"))
        tree_->viewport()->update();
      // The favourites sort first among the property rows shown.
      if (key == QLatin1String("Environment/Project Explorer/Favorite Properties")) {
        ProjectItem::readDisplayOptions();
        sortFavoriteProperties();
        refresh(true);
      }
    });
    // Remembers which settings object holds the connection, so that the destructor doesn't hand
    // the connection to another one.
    settingsOwner_ = settings;
  }
  ProjectItem::readDisplayOptions();
  showStatisticsColumns();
}

ProjectWindow::~ProjectWindow()
{
  // A status query still out posts to this window: let it end first.
  sourceControlThread_->wait();
  delete sourceControlThread_;
  sourceControlThread_ = nullptr;
  // Disconnects only when the settings are still the object connected to; the comparison comes
  // before any use of the remembered one.
  if (settingsOwner_ && settingsOwner_ == EnvironmentSettings::instance())
    settingsOwner_->disconnectSettingChanged(settingsConnection_);
  // Listener and hook go before the rows do, so that nothing the teardown sets off in the model
  // can mark a row that is being deleted.
  PropertyWindowServices::setProjectChangeListener(nullptr);
  ProjectSystem::setItemUpdateHook(nullptr);
  // The queues hold plain row pointers, so they are emptied before the tree deletes its rows.
  displayQueue_.clear();
  statusQueue_.clear();
  tree_->clear();
  // These rows are in neither the tree nor the model, so nobody else frees them. The node is read
  // before its row is deleted, and goes after it.
  for (ProjectItem *item : std::as_const(detachedItems_)) {
    ProjectElement *node = item->element();
    delete item;
    if (node)
      ProjectSystem::deleteNode(node);
  }
  detachedItems_.clear();
  // The clipboard holds a private copy of a subtree that was never put into the model, so the
  // window frees it.
  if (clipboardNode_)
    ProjectSystem::deleteNode(clipboardNode_);
  // A window made later has already put itself here and must stay.
  if (theWindow == this)
    theWindow = nullptr;
}

QString ProjectWindow::defaultDockSite(const QString &perspective) const
{
  if (perspective == QLatin1String("Standard") || perspective == QLatin1String("Properties"))
    return QStringLiteral("^DockRightTop");
  return QStringLiteral("DockRightTop");
}

// ---- Opening and closing ---------------------------------------------------

bool ProjectWindow::openSolutionFile(QString &path, ProjectLoadProgressInterface *progress)
{
  // Returns true once the solution is loaded and its rows exist. The path is taken by reference
  // because a package is unpacked first and the path then names the solution file inside the
  // chosen directory.
  ProjectSystem *system = ProjectSystem::instance();
  if (!system)
    return false;
  // Unpacking comes before the close below, so a user who cancels it keeps the solution that was
  // open.
  if (PackageArchive::isPackageArchive(path) && !unpackSolution(path))
    return false;
  // The old solution is closed before the new one is read. After a failed load the former one is
  // therefore no longer there.
  if (system->hasSolution())
    closeSolution();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    // A templated project that names no template is given one by the user;
    // a missing solution file is not looked for elsewhere.
    ProjectWindowTemplateNotFoundErrorHandler templateHandler(window());
    system->openSolution(path, nullptr, &templateHandler, progress);
  } catch (const SolutionLoadError &error) {
    // Override cursors are stacked, so each path restores exactly one. Here it comes before the
    // message box, which would otherwise be shown under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (host().loadFailed)
      host().loadFailed(error.message.trimmed() +
                        (error.detail.isEmpty() ? QString() : QLatin1Char(' ') + error.detail.trimmed()));
    TolmMessageBox::run(error.located ? TolmMessageBox::Critical : TolmMessageBox::Warning, this,
                        QString::fromUtf8(tolmName()), QStringLiteral("Can't load project file"),
                        QStringLiteral("The project file '%1' is invalid.\n\n").arg(error.fileName) +
                            QStringLiteral("The reported error is '") + error.message.trimmed() + QLatin1Char('\'') +
                            (error.located ? QStringLiteral(" at line %1.").arg(error.line) : QString()),
                        TolmDialog::Ok | TolmDialog::DefaultButton | TolmDialog::EscapeButton);
    if (error.located && textFileOpener)
      textFileOpener(error.fileName, error.line - 1, 0);
    return false;
  }
  QApplication::restoreOverrideCursor();
  if (!system->solution())
    return false;
  // Painting, signals and sorting are held while the rows are made, so the tree is sorted and
  // drawn once instead of per row. They are released in the reverse order.
  tree_->setUpdatesEnabled(false);
  tree_->blockSignals(true);
  tree_->suspendSorting();
  addNodeItems(system->solution(), nullptr, progress);
  tree_->resumeSorting();
  tree_->blockSignals(false);
  tree_->setUpdatesEnabled(true);
  if (QTreeWidgetItem *top = tree_->topLevelItem(0))
    top->setExpanded(true);
  for (QTreeWidgetItem *item = tree_->topLevelItem(0); item;) {
    // Open the solution's projects so the user sees their folders.
    for (int i = 0; i < item->childCount(); ++i)
      if (ProjectItem *p = ProjectItem::cast(item->child(i)); p && p->isProject())
        p->setExpanded(true);
    break;
  }
  shownConfiguration_ = QStringLiteral("Common");
  // An empty name makes the first project row of the tree the active one.
  setActiveProjectByName(QString());
  watchSolutionFiles();
  connectSourceControl();
  refresh();
  // Comes last, when rows, active project and watches are in place. The path is the solution's own
  // file, also when a package was opened.
  emit solutionOpened(path);
  return true;
}

ProjectItem *ProjectWindow::addNodeItems(ProjectElement *first, ProjectItem *parent,
                                         ProjectLoadProgressInterface *progress)
{
  // Makes rows for a node, its following siblings and everything below them, and returns the last
  // row made on this level, or null when there was none. To give a single node its rows, make sure
  // that it has no next sibling.
  ProjectItem *last = nullptr;
  int step = 0;
  const int total = progress ? ProjectSystem::projectCount(first) : 0;
  for (ProjectElement *node = first; node; node = ProjectSystem::nextSibling(node)) {
    // Configurations are children of a node in the model but have no row of their own here.
    if (ProjectSystem::isConfiguration(node))
      continue;
    const bool group = progress && (ProjectSystem::isProject(node) || ProjectSystem::isSolution(node));
    if (group)
      progress->beginGroup((ProjectSystem::isProject(node) ? QStringLiteral("Preparing project '%1'")
                                                           : QStringLiteral("Preparing solution '%1'"))
                               .arg(ProjectSystem::nodeName(node)),
                           0);
    // The row made before goes along as the one to stand after, which keeps the rows in node order
    // until the tree sorts them.
    ProjectItem *item = parent ? new ProjectItem(parent, last, node) : new ProjectItem(tree_, last, node);
    if (progress && ProjectSystem::isProject(node))
      progress->setProgress(++step, total);
    // The way back from node to row, which itemOf and the lookups by name or path depend on.
    ProjectSystem::setNodeItem(node, item);
    // The levels below get no progress object, so steps are reported only for the nodes of the
    // outermost call.
    if (ProjectElement *child = ProjectSystem::firstChild(node))
      addNodeItems(child, item, nullptr);
    if (group)
      progress->endGroup();
    last = item;
    if (!parent && !ProjectSystem::nextSibling(node))
      break;
  }
  return last;
}

void ProjectWindow::closeSolution()
{
  disconnectSourceControl();
  // From here on the order matters: whatever points to rows or nodes lets go first, then the rows
  // are deleted, then the model.
  displayQueue_.clear();
  statusQueue_.clear();
  // The Properties window may still show a node of this solution, so it is cleared while the node
  // exists.
  if (PropertiesWindow *properties = PropertiesWindow::instance())
    properties->clearProjectSettings();
  tree_->clear();
  pendingOpenRows_.clear();
  tree_->setEmptyText(QStringLiteral("No project"));
  // Runs on the empty tree, so the filter text is gone before another solution is loaded and its
  // rows aren't hidden by it.
  cancelNameFiltering();
  activeItem_ = nullptr;
  // Qt prints a warning when it is asked to remove an empty list of paths, hence the test.
  if (!watcher_->files().isEmpty())
    watcher_->removePaths(watcher_->files());
  if (ProjectSystem *system = ProjectSystem::instance())
    system->closeSolution();
  setWindowTitle(QStringLiteral("Project Explorer"));
  // Rows removed by a command were taken out of the model as well, so closing the solution doesn't
  // reach their nodes. Each row is deleted before its node, as in the destructor.
  for (ProjectItem *item : std::as_const(detachedItems_)) {
    ProjectElement *node = item->element();
    delete item;
    if (node)
      ProjectSystem::deleteNode(node);
  }
  detachedItems_.clear();
  // The records point to rows that no longer exist, so undo must not reach back into a closed
  // solution.
  undoHistory_.clear();
  redoHistory_.clear();
  if (clipboardNode_)
    ProjectSystem::deleteNode(clipboardNode_);
  clipboardNode_ = nullptr;
  openedItems_.clear();
  sourceControlConnected_ = false;
  sourceControlUser_.clear();
  sourceControlPassword_.clear();
}

bool ProjectWindow::save()
{
  ProjectSystem *system = ProjectSystem::instance();
  // Nothing loaded counts as success, so callers that save before going on aren't stopped.
  if (!system || !system->solution())
    return true;
  bool ok = true;
  for (ProjectElement *solution : system->solutionMap())
    if (ProjectSystem::isModified(solution, true)) {
      // The write stands to the left of the && so that it runs even after an earlier failure. One
      // solution that can't be written doesn't keep the linked ones from being saved, and the
      // result is still false.
      ok = system->writeSolution(solution) && ok;
    }
  // Our own writes are no outside changes.
  system->refreshSolutionTimes();
  // Writing may have replaced a file, which ends Qt's watch on it, so the watches are set anew.
  watchSolutionFiles();
  return ok;
}

void ProjectWindow::watchSolutionFiles()
{
  ProjectSystem *system = ProjectSystem::instance();
  if (!system)
    return;
  // The list is built afresh from all loaded solutions, linked ones included. A file that isn't on
  // disk at the moment is left out, since it can't be watched.
  QStringList files;
  for (ProjectElement *solution : system->solutionMap()) {
    const QString file = system->path(solution, QStringLiteral("Common")).absFilePath();
    if (!file.isEmpty() && QFileInfo::exists(file))
      files << file;
  }
  if (!watcher_->files().isEmpty())
    watcher_->removePaths(watcher_->files());
  if (!files.isEmpty())
    watcher_->addPaths(files);
}

void ProjectWindow::checkProjectChanged()
{
  ProjectSystem *system = ProjectSystem::instance();
  // The question below runs its own event loop, in which the watcher can report again.
  // askingChanged_ keeps a second question from opening on top of the first.
  if (askingChanged_ || !system || !system->solution() || !system->anySolutionChangedOnDisk())
    return;
  askingChanged_ = true;
  // Read once before the question, so that the text shown and the copy made further down agree.
  const bool modified = system->isSolutionModified();
  const QString text =
      modified ? QStringLiteral("The project file been modified within ") + QString::fromUtf8(tolmNameShort()) +
                     QStringLiteral(" and has also been modified externally.\n\nDo you want to re-load the project?")
               : QStringLiteral("The project file been modified externally.\n\nDo you want to re-load the project?");
  const int answer = ask(TolmMessageBox::Warning, this, QStringLiteral("Project System"),
                         QStringLiteral("Project modified externally"), text, true);
  const QString file = system->path(system->solution(), QStringLiteral("Common")).absFilePath();
  if (answer != TolmDialog::Yes) {
    // The user keeps the loaded solution; the outside version is kept
    // beside it, so that saving ours later loses neither.
    const QString keep = file + QStringLiteral(".external");
    // QFile::copy doesn't overwrite, so the copy of an earlier answer has to go first. For
    // demo.kqp the outside version is kept as demo.kqp.external.
    QFile::remove(keep);
    QFile::copy(file, keep);
    // Takes the file's present time as known; otherwise the same change would be asked about again
    // at the next check.
    system->refreshSolutionTimes();
  } else {
    // Unsaved changes of ours are written beside the file before the
    // outside version is read.
    if (modified)
      system->saveSolutionCopy(system->solution(), file + QStringLiteral(".unsaved"));
    // The name is copied now because the reload deletes the row that activeItem_ points to.
    const QString active = activeItem_ ? activeItem_->displayName() : QString();
    // A copy, since openSolutionFile takes its path by reference and may change it.
    QString path = file;
    openSolutionFile(path);
    // Opening has made the first project active, and this restores the user's choice. If that
    // project is gone from the new version, the first one is taken again.
    if (!active.isEmpty())
      setActiveProjectByName(active);
  }
  askingChanged_ = false;
}

// ---- Lookups ---------------------------------------------------------------

ProjectItem *ProjectWindow::currentItem() const { return ProjectItem::cast(tree_->currentItem()); }

ProjectElement *ProjectWindow::currentElement() const
{
  ProjectItem *item = currentItem();
  return item ? item->element() : nullptr;
}

ProjectElement *ProjectWindow::activeProject() const { return activeItem_ ? activeItem_->element() : nullptr; }

ProjectItem *ProjectWindow::itemOf(ProjectElement *node) const { return node ? ProjectSystem::nodeItem(node) : nullptr; }

ProjectItem *ProjectWindow::itemForPath(const QString &path) const
{
  // Rows in openedItems_ come first, so for a file that stands in several places such a row wins
  // over the one the model finds first.
  for (ProjectItem *item : openedItems_)
    if (item->pathString() == path)
      return item;
  ProjectSystem *system = ProjectSystem::instance();
  if (!system || !system->solution())
    return nullptr;
  // Only reached when no opened row shows the path. The search runs for the current build
  // configuration, since a node's path can depend on it.
  ProjectElement *node = system->findNodeByPath(system->solution(), buildConfiguration(), Path(path));
  return node ? ProjectSystem::nodeItem(node) : nullptr;
}

bool ProjectWindow::syncToFile(const QString &path)
{
  ProjectItem *item = itemForPath(path);
  // A file that isn't part of the solution leaves the current row as it is.
  if (!item)
    return false;
  for (QTreeWidgetItem *up = item->parent(); up; up = up->parent())
    up->setExpanded(true);
  tree_->setCurrentItem(item);
  tree_->scrollToItem(item);
  return true;
}

void ProjectWindow::makeActive(ProjectItem *item)
{
  // Null leaves the previous project active, so callers can pass the result of a search that found
  // nothing.
  if (!item)
    return;
  // Bold type marks the active project, so the old row loses it before the new one gets it. For
  // the same row twice the order leaves it bold.
  if (activeItem_)
    activeItem_->setBold(false);
  item->setBold(true);
  activeItem_ = item;
  tree_->setCurrentItem(item);
  // Both commands carry the project's name in their menu text. One that doesn't exist in the main
  // window's table is skipped.
  for (const char *name : {"DebugDownloadActive", "DebugVerifyActive"})
    if (auto *action = qobject_cast<TolmAction *>(GUIBuilder::findObject(QString::fromLatin1(name))))
      action->setMenuTextArgument(item->displayName());
  emit activeProjectChanged(item->element());
}

void ProjectWindow::setActiveProjectByName(const QString &name)
{
  ProjectSystem *system = ProjectSystem::instance();
  ProjectItem *found = nullptr;
  if (system && !name.isEmpty())
    found = itemOf(ProjectSystem::findProject(system->solution(), name));
  // An unknown or empty name falls back to the first project row from the top. Without any
  // project, found stays null and makeActive does nothing.
  if (!found)
    forEachItem(tree_, [&](QTreeWidgetItem *item) {
      // The test of found stands in for an early end, which forEachItem doesn't have: the first
      // match is kept and later ones are passed over.
      if (ProjectItem *p = ProjectItem::cast(item); !found && p && p->isProject())
        found = p;
    });
  makeActive(found);
}

void ProjectWindow::setActiveProject()
{
  ProjectItem *item = currentItem();
  // When the current row isn't a project, the first project in the tree is used, so the command
  // has an effect from a file or folder row too.
  if (!item || !item->isProject()) {
    item = nullptr;
    forEachItem(tree_, [&](QTreeWidgetItem *row) {
      if (ProjectItem *p = ProjectItem::cast(row); !item && p && p->isProject())
        item = p;
    });
  }
  makeActive(item);
  if (item)
    item->setExpanded(true);
}

void ProjectWindow::setShownConfiguration(const QString &name)
{
  // Selecting the configuration already shown costs nothing; otherwise each call would rebuild the
  // generated rows.
  if (name == shownConfiguration_)
    return;
  shownConfiguration_ = name;
  refresh();
  // Generated rows and sizes belong to a configuration.
  if (showsGeneratedRows())
    markAllItems();
}

// ---- Deferred refresh ------------------------------------------------------

void ProjectWindow::markItem(ProjectItem *item, int flags)
{
  if (!item)
    return;
  // Other rows can't carry a source-control state, so the flag is dropped for them. A folder
  // marked with 7 (children 1, label 2, status 4) keeps 3 and isn't queued for a query.
  if (!(item->isSolution() || item->isFile()))
    flags &= ~ProjectItem::StatusUpdate;
  // Flags add up until they are worked off. A row marked three times is therefore refreshed once,
  // with everything asked for.
  item->setUpdateFlags(item->updateFlags() | flags);
  // Children and label share one queue, status has its own, because a status query may have to
  // wait while the display goes on. The contains tests keep a row from standing twice in a queue.
  if ((flags & (ProjectItem::ChildrenUpdate | ProjectItem::LabelUpdate)) && !displayQueue_.contains(item))
    displayQueue_.append(item);
  if ((flags & ProjectItem::StatusUpdate) && !statusQueue_.contains(item))
    statusQueue_.append(item);
  refreshTimer_->start();
}

void ProjectWindow::unmarkItem(ProjectItem *item, int flags)
{
  if (!item)
    return;
  // Takes off just the given flags, and the row leaves a queue once none of that queue's flags is
  // left. From 7, taking 3 leaves 4: the row leaves the display queue and still waits for its
  // status.
  item->setUpdateFlags(item->updateFlags() & ~flags);
  if (!item->hasUpdateFlag(ProjectItem::ChildrenUpdate | ProjectItem::LabelUpdate))
    displayQueue_.removeAll(item);
  if (!item->hasUpdateFlag(ProjectItem::StatusUpdate))
    statusQueue_.removeAll(item);
}

void ProjectWindow::projectPropertiesChanged(ProjectElement *node)
{
  // The row is refreshed later through the queue, while the Properties window is told at once. A
  // null node has no row and marks nothing.
  if (ProjectItem *item = itemOf(node))
    markItem(item, ProjectItem::LabelUpdate);
  if (PropertiesWindow *properties = PropertiesWindow::instance())
    properties->projectItemChanged(node);
}

void ProjectWindow::applyUpdates(ProjectItem *item)
{
  // Read before the next line clears them, as the tests below work on what was asked for at this
  // point.
  const int flags = item->updateFlags();
  // Unmarked before the work and not after it: a mark set by the work itself then queues the row
  // again instead of being wiped. It also takes the row off the display queue, without which the
  // loop in refreshNext would never end.
  unmarkItem(item, ProjectItem::ChildrenUpdate | ProjectItem::LabelUpdate);
  if ((flags & ProjectItem::ChildrenUpdate) && item->element())
    refreshChildren(item);
  // A status query waits while the lock is held or the thread is out.
  if ((flags & ProjectItem::StatusUpdate) && sourceControlThreadIdle_ && !sourceControlBusy())
    querySourceControlStatus(item);
  // The label comes after the children, and the property rows below the node are renewed with it.
  if (flags & ProjectItem::LabelUpdate) {
    item->relabel();
    ProjectPropertyRows::refresh(item, item->element());
  }
}

void ProjectWindow::refreshNext()
{
  // Works for about half a second at a time and then gives control back to the event loop, so that
  // a large solution doesn't block the window. One long step can still exceed this, since the
  // clock is read between rows.
  QElapsedTimer clock;
  clock.start();
  // Status queries go in queue order; one the thread or the lock holds
  // back stays queued until the result arrives or the lock is released,
  // both of which start the timer again.
  auto statusMayRun = [this] { return sourceControlThreadIdle_ && !sourceControlBusy(); };
  // The length is taken once, so each queued row gets at most one turn in this call even though
  // rows go back to the end of the queue.
  qsizetype statusCount = statusQueue_.size();
  while (statusCount-- > 0 && !statusQueue_.isEmpty() && clock.elapsed() < 500 && statusMayRun()) {
    // The row moves to the end before it is queried. If the query can't finish now, it keeps its
    // place in the queue and the others get their turn first.
    ProjectItem *item = statusQueue_.takeFirst();
    statusQueue_.append(item);
    if (item->hasUpdateFlag(ProjectItem::StatusUpdate))
      querySourceControlStatus(item);
    else
      statusQueue_.removeAll(item);
  }
  // applyUpdates takes its row off the queue, so first() is a new row on each round.
  while (!displayQueue_.isEmpty() && clock.elapsed() < 500)
    applyUpdates(displayQueue_.first());
  // Status queries that are held back don't restart the timer, as it would then spin without
  // getting anything done.
  if (!displayQueue_.isEmpty() || (!statusQueue_.isEmpty() && statusMayRun())) {
    refreshTimer_->start(0);
    return;
  }
  // Waiting or running queries mean that the states aren't complete, so the closing message below
  // is put off.
  if (!statusQueue_.isEmpty() || !sourceControlThreadIdle_)
    return;
  // Cleared before logging, so the message appears once for each purge.
  if (sourceControlPurgePending_) {
    sourceControlPurgePending_ = false;
    logSourceControl(0, QStringLiteral("Source control information is now up to date"));
  }
}

// ---- Selection -------------------------------------------------------------

void ProjectWindow::currentChanged(QTreeWidgetItem *row)
{
  // A row the user selects doesn't wait for its turn in the queue; its pending updates are done
  // now, before the Properties window shows it.
  if (ProjectItem *item = ProjectItem::cast(row); item && item->updateFlags())
    applyUpdates(item);
  updateSourceControlActions();
  refresh();
}

void ProjectWindow::refresh() { refresh(false); }

void ProjectWindow::setAction(const QString &name, bool on)
{
  // A command missing from the main window's table is passed over, so callers needn't know which
  // ones exist.
  if (auto *action = qobject_cast<QAction *>(GUIBuilder::findObject(name)))
    action->setEnabled(on);
}

void ProjectWindow::refresh(bool force)
{
  QTreeWidgetItem *row = tree_->currentItem();
  if (PropertiesWindow *properties = PropertiesWindow::instance()) {
    // The selected row may be a property or configuration row, and the Properties window then
    // shows the node above it.
    ProjectItem *shown = nodeRowAbove(row);
    QString configuration, property;
    // 0 for no row, which matches neither of the kinds below and leaves both names empty.
    const int kind = row ? row->data(0, ProjectPropertyRows::KindRole).toInt() : 0;
    if (kind == ProjectPropertyRows::ConfigurationKind) {
      configuration = row->text(0);
    } else if (kind == ProjectPropertyRows::PropertyKind) {
      // Where a property row stands tells its configuration. Below a row titled "Debug" it belongs
      // to "Debug"; directly below the node it belongs to "Common".
      if (row->parent() && row->parent()->data(0, ProjectPropertyRows::KindRole).toInt() ==
                               ProjectPropertyRows::ConfigurationKind)
        configuration = row->parent()->text(0);
      else
        configuration = QStringLiteral("Common");
      property = row->data(0, ProjectPropertyRows::ClassRole).toString();
    }
    if (shown && shown->element())
      properties->showProjectNode(shown->element(), configuration, property, &propertyOperations_, force,
                                  shown->text(0));
    else
      properties->clearProjectSettings();
  }
  // The Edit commands are shared with other windows. They are touched only while the focus is
  // here, so this window doesn't overrule the state that suits the focused one.
  if (hasFocus() || tree_->hasFocus()) {
    setAction(QStringLiteral("EditCut"), canCut());
    setAction(QStringLiteral("EditCopy"), canCopy());
    setAction(QStringLiteral("EditPaste"), canPaste());
    setAction(QStringLiteral("EditRename"), canRename());
    setAction(QStringLiteral("EditDelete"), canDelete());
    setAction(QStringLiteral("EditRemove"), canDelete());
    setAction(QStringLiteral("EditUndo"), canUndo());
    setAction(QStringLiteral("EditRedo"), canRedo());
  }
  // The explorer's own commands follow the selection whether or not the focus is here.
  setAction(QStringLiteral("ProjectExplorerDelete"), canDelete());
  ProjectItem *item = currentItem();
  setAction(QStringLiteral("ProjectNewFolder"), canAddFolder());
  setAction(QStringLiteral("ProjectAddExistingItem"), activeItem_ != nullptr);
  setAction(QStringLiteral("ProjectAddNewFile"), activeItem_ != nullptr);
}

bool ProjectWindow::canCopy() const
{
  ProjectItem *item = currentItem();
  // A solution row counts only when it is linked into another solution. The main solution can be
  // neither copied, cut nor removed.
  return item && (item->isProject() || item->isFolder() || item->isFile() ||
                  (item->isSolution() && ProjectSystem::isImported(item->element())));
}

bool ProjectWindow::canCut() const { return canCopy(); }

bool ProjectWindow::canDelete() const
{
  QTreeWidgetItem *row = tree_->currentItem();
  if (!row)
    return false;
  const int rowKind = row->data(0, ProjectPropertyRows::KindRole).toInt();
  // Deleting such a row removes settings and no node, so this is decided before the row is looked
  // at as a ProjectItem.
  if (rowKind == ProjectPropertyRows::ConfigurationKind || rowKind == ProjectPropertyRows::PropertyKind)
    return true;
  ProjectItem *item = ProjectItem::cast(row);
  return item && (item->isProject() || item->isFolder() || item->isFile() ||
                  (item->isSolution() && ProjectSystem::isImported(item->element())));
}

bool ProjectWindow::canRename() const
{
  ProjectItem *item = currentItem();
  // Files are left out: a file's row stands for its path, and itemRenamed changes names in the
  // model only.
  return item && (item->isSolution() || item->isProject() || item->isFolder());
}

bool ProjectWindow::canPaste() const
{
  ProjectItem *item = currentItem();
  if (!clipboardNode_ || !item)
    return false;
  // A copied project goes into a solution, and a folder or file into a project or folder. Any
  // other pairing is refused.
  if (ProjectSystem::isProject(clipboardNode_))
    return item->isSolution();
  return (ProjectSystem::isFolder(clipboardNode_) || ProjectSystem::isFile(clipboardNode_)) &&
         (item->isProject() || item->isFolder());
}

// ---- Name filter -----------------------------------------------------------

void ProjectWindow::startNameFiltering()
{
  // Called with the action off, this just clears the old text and switches the action on. Its
  // toggled signal comes back here through nameFilterToggled, and then the first branch shows the
  // panel.
  if (nameFilterAction_->isChecked()) {
    filterPanel_->show();
    searchBox_->lineEdit()->setFocus();
  } else {
    searchBox_->lineEdit()->clear();
    nameFilterAction_->setChecked(true);
  }
}

void ProjectWindow::cancelNameFiltering()
{
  // The focus is moved while the panel is still visible, so that it goes to the tree and not to
  // whatever widget Qt picks when a focused one is hidden.
  if (searchBox_->lineEdit()->hasFocus())
    tree_->setFocus();
  // Without the blocker, switching the action off would call this method again through
  // nameFilterToggled.
  const QSignalBlocker blocker(nameFilterAction_);
  nameFilterAction_->setChecked(false);
  filterPanel_->hide();
  // Clearing the text starts the filter timer, so the timer is stopped after it and not before.
  // The filter then runs directly, and the rows are back when this returns.
  searchBox_->lineEdit()->clear();
  filterTimer_->stop();
  processFiltering();
}

void ProjectWindow::nameFilterToggled()
{
  if (nameFilterAction_->isChecked())
    startNameFiltering();
  else
    cancelNameFiltering();
}

void ProjectWindow::filterTextChanged(const QString &) { filterTimer_->start(); }

bool ProjectWindow::eventFilter(QObject *watched, QEvent *event)
{
  if (watched == tree_ && event->type() == QEvent::KeyPress) {
    // Shift+Return is taken here before the tree treats it as a plain activation. The keypad's
    // Enter carries KeypadModifier, which is masked out so that both keys work alike.
    auto *key = static_cast<QKeyEvent *>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (key->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
      returnPressed(tree_->currentItem(), key->modifiers());
      return true;
    }
  }
  // Just noted, not consumed: the viewport still handles its own resize.
  if (watched == tree_->viewport() && event->type() == QEvent::Resize)
    scheduleNameColumnFit();
  // Shift and a double click act as Shift+Return on the row.
  if (watched == tree_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() == Qt::LeftButton && (mouse->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
      // A double click beside the rows has no row and goes on to the base class.
      if (QTreeWidgetItem *row = tree_->itemAt(mouse->position().toPoint())) {
        tree_->setCurrentItem(row);
        returnPressed(row, mouse->modifiers());
        return true;
      }
    }
  }
  // Leaving an empty search box ends filtering, while a box with text keeps its panel and the
  // filtered rows. The zero timer lets the focus change finish first, since cancelling moves the
  // focus and hides the box.
  if (watched == searchBox_->lineEdit() && event->type() == QEvent::FocusOut &&
      searchBox_->text().trimmed().isEmpty())
    QTimer::singleShot(0, this, &ProjectWindow::cancelNameFiltering);
  return TolmDockWindow::eventFilter(watched, event);
}

void ProjectWindow::processFiltering()
{
  // An empty view means different things: rows that the filter has hidden, or no solution at all.
  tree_->setEmptyText(tree_->topLevelItemCount() ? QStringLiteral("No matches") : QStringLiteral("No project"));
  // Pattern and row text are both put in lower case, so case doesn't matter; blanks around the
  // pattern are dropped.
  const QString pattern = searchBox_->text().trimmed().toLower();
  // Opening rows below would otherwise emit itemExpanded for each, with a relabel of every folder
  // opened.
  const QSignalBlocker blocker(tree_);
  tree_->suspendSorting();
  // Every row is shown and unmarked first. A shorter pattern can therefore bring back rows that a
  // longer one had hidden, and an empty one shows the whole tree.
  forEachItem(tree_, [](QTreeWidgetItem *item) {
    item->setHidden(false);
    if (auto *row = dynamic_cast<TolmListViewItem *>(item))
      row->clearMatch();
  });
  if (!pattern.isEmpty()) {
    QSet<QTreeWidgetItem *> keep;
    forEachItem(tree_, [&](QTreeWidgetItem *item) {
      // The position is also where the highlight starts: "main" in "src_main.c" is found at 4 and
      // marked for 4 characters.
      const int at = item->text(0).toLower().indexOf(pattern);
      if (at < 0)
        return;
      if (auto *row = dynamic_cast<TolmListViewItem *>(item))
        row->setMatch(at, pattern.size(), QColor(255, 230, 120));
      // A row can't be seen below a hidden or closed parent, so all rows above a match are kept
      // and opened. The match itself isn't opened, and its children stay hidden unless they match
      // too.
      for (QTreeWidgetItem *up = item; up; up = up->parent()) {
        keep.insert(up);
        if (up != item)
          up->setExpanded(true);
      }
    });
    forEachItem(tree_, [&](QTreeWidgetItem *item) { item->setHidden(!keep.contains(item)); });
  }
  tree_->resumeSorting();
  QTreeWidgetItem *current = tree_->currentItem();
  // The current row must not be one the user can't see. It passes to the row above, else to the
  // one below; with neither, no row is current.
  if (current && current->isHidden()) {
    QTreeWidgetItem *other = tree_->itemAbove(current);
    if (!other)
      other = tree_->itemBelow(current);
    tree_->setCurrentItem(other);
  }
  tree_->viewport()->update();
}

void ProjectWindow::collapseToKind(int kind)
{
  // Everything is closed and then just the way to each row of the kind is opened. For projects
  // that opens the solution and leaves the projects closed; for folders it also opens any folder
  // that holds another.
  tree_->collapseAll();
  forEachItem(tree_, [&](QTreeWidgetItem *item) {
    if (ProjectItem *p = ProjectItem::cast(item); p && p->kind() == kind)
      openAncestors(p);
  });
  // The former current row may now lie in a closed branch, so the top row takes over.
  if (QTreeWidgetItem *first = tree_->topLevelItem(0)) {
    tree_->setCurrentItem(first);
    tree_->scrollToItem(first);
  }
}

void ProjectWindow::openAncestors(QTreeWidgetItem *item)
{
  for (QTreeWidgetItem *up = item->parent(); up; up = up->parent())
    up->setExpanded(true);
}

// ---- Context menu ----------------------------------------------------------

// A context menu shows no keys: it holds a copy of a command (text, icon,
// state, tips) that runs the command, so that the command itself keeps
// its shortcut wherever else it is offered.
QAction *copyWithoutShortcut(QAction *original, QMenu *owner)
{
  // The copy shows the command's state at this moment and doesn't follow later changes, which is
  // enough for a menu built anew each time it opens.
  auto *copy = new QAction(original->icon(), original->text(), owner);
  copy->setObjectName(original->objectName());
  copy->setCheckable(original->isCheckable());
  copy->setChecked(original->isChecked());
  copy->setEnabled(original->isEnabled());
  copy->setVisible(original->isVisible());
  copy->setStatusTip(original->statusTip());
  copy->setToolTip(original->toolTip());
  copy->setWhatsThis(original->whatsThis());
  copy->setData(original->data());
  copy->setFont(original->font());
  // The command could be deleted while the menu is open. The guarded pointer is then null and the
  // click does nothing.
  QPointer<QAction> target(original);
  // The menu is the connection's context object, so the connection ends with it.
  QObject::connect(copy, &QAction::triggered, owner, [target] {
    if (target)
      target->trigger();
  });
  return copy;
}

namespace {
void addCopyWithoutShortcut(QAction *original, QMenu *to)
{
  if (original->isSeparator()) {
    to->addSeparator();
    return;
  }
  // A popup is rebuilt entry by entry under the same title, to any depth, as this function and
  // addCopiesWithoutShortcuts call each other.
  if (QMenu *sub = original->menu()) {
    QMenu *copy = to->addMenu(original->icon(), original->text());
    addCopiesWithoutShortcuts(sub, copy);
    return;
  }
  to->addAction(copyWithoutShortcut(original, to));
}
} // namespace

void addCopiesWithoutShortcuts(QMenu *from, QMenu *to)
{
  for (QAction *a : from->actions())
    addCopyWithoutShortcut(a, to);
}

QStringList ProjectWindow::contextMenuEntries(ProjectItem *item)
{
  // The menu is described as strings that fillContextMenu turns into actions: "#Title" starts a
  // section, ">Title" opens a popup, "<" closes it, "-" is a separator, and the rest are command
  // names or ready labels. An entry added here needs a command of that name or a branch there.
  QStringList e;
  if (!item)
    return e;
  ProjectSystem *system = ProjectSystem::instance();
  const QString configuration = buildConfiguration();
  ProjectElement *node = item->element();
  // The properties block: the command and the node's favourite properties
  // ("FavoriteProperties" stands for them).  With "Context Menu Properties
  // Position" on it comes first, the command before the favourites; off, it
  // comes last, the favourites before the command.
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *position =
    settings ? settings->option(QStringLiteral("Environment/Project Explorer/Context Menu Properties Position"))
             : nullptr;
  // A missing setting counts as on, which puts the block first.
  const bool propertiesFirst = !position || position->toBool();
  QString propertiesTitle;
  // With the block last, the title is only remembered; it being non-empty at the end is what adds
  // the block. Kinds that never call this get no properties block.
  auto properties = [&](const QString &title) {
    if (propertiesFirst)
      e << "#" + title << "EditProjectExplorerProperties" << "FavoriteProperties";
    else
      propertiesTitle = title;
  };
  // The main window's tools for the row, in a popup of that title.
  auto tools = [&](const QString &title) { e << ">" + title << "OpenWithMenu" << "<"; };
  // A file opens by its type: "&Open" when editing is its default, else
  // "&Edit" when it can be edited at all.  Without a registry (or a type
  // for the name) the row simply opens.
  auto openOrEdit = [&]() {
    int defaults = 0;
    // -1 stands for "no answer": no registry is installed, or it has no type for the name. The
    // value is returned so that the caller can decide about Run from the same answer.
    const int operations = host().fileOperations ? host().fileOperations(item->pathString(), &defaults) : -1;
    if (operations < 0 || ((operations & FileType::Edit) && (defaults & FileType::Edit)))
      e << "&Open";
    else if (operations & FileType::Edit)
      e << "&Edit";
    return operations;
  };
  switch (item->kind()) {
  case ProjectItem::SolutionKind:
    properties(QStringLiteral("Solution Properties"));
    e << "#Build" << "BuildBuildSelection" << "BuildRebuildSelection" << "BuildCleanSelection"
      << "ExportBuildSelection" << batchMenuEntries(item) << "ViewProjectConfigurations";
    e << "#Solution" << "ProjectAddNewProject" << "ProjectAddLinkToSolution" << "EditSolutionAsText"
      << "SaveSolutionAs" << "PackageSolution" << "Select in File &Explorer";
    e << "#Item" << "EditPaste";
    if (ProjectSystem::isImported(node))
      e << "EditRemove";
    e << "EditRename";
    tools(QStringLiteral("Open &With (Recursive)"));
    break;
  case ProjectItem::ProjectKind: {
    properties(QStringLiteral("Project Properties"));
    e << "#Build" << "BuildBuildSelection" << "BuildRebuildSelection" << "BuildCleanSelection"
      << "ExportBuildSelection";
    if (system && !system->propertyValue(node, QStringLiteral("project_dependencies"), configuration).isEmpty())
      e << ">Project Only" << "BuildBuildSelectionOnly" << "BuildRebuildSelectionOnly" << "BuildCleanSelectionOnly"
        << "ExportBuildSelectionOnly" << "-" << "BuildLink" << "<";
    else
      e << "BuildLink";
    e << batchMenuEntries(item) << "ViewProjectConfigurations";
    e << "#Project";
    // The active project isn't offered what it already is.
    if (item != activeItem_)
      e << "ProjectSetActiveProject";
    e << "ProjectAddNewFileToSelection" << "ProjectAddExistingFileToSelection" << "ProjectNewFolder"
      << "EditSolutionAsText" << "ImportPackageFiles";
    // An executable project is debugged, run or programmed from its row.
    if (system && system->isExecutableProject(node, configuration))
      e << ">Debug" << "DebugStart" << "DebugStepIntoSelected" << "DebugReset" << "DebugExecute" << "DebugAttach"
        << "DebugVerify" << "<";
    e << "ViewProjectDependencies";
    e << "#Item" << "EditCut" << "EditCopy" << "EditPaste" << "EditRemove" << "EditRename";
    tools(QStringLiteral("Open &With (Recursive)"));
    break;
  }
  case ProjectItem::FolderKind: {
    // A folder with a path attribute takes its contents from a directory on disk. Adding, cutting
    // or pasting inside is therefore not offered, and one that itself lies in such a folder gets
    // only the build command.
    const bool dynamic = ProjectSystem::hasAttribute(node, QStringLiteral("path"));
    const bool insideDynamic = ProjectSystem::hasAttribute(ProjectSystem::parent(node), QStringLiteral("path"));
    properties(QStringLiteral("Folder Properties"));
    e << "#Build" << "BuildCompile";
    if (dynamic) {
      if (!insideDynamic)
        e << "#Dynamic Folder" << "Setup..." << "&Synchronize with Disk" << "&Convert to Regular Folder"
          << "EditRemove" << "ImportDynamicFolder";
    } else {
      e << "#Folder" << "ProjectExcludeFromBuild" << "ProjectAddNewFileToSelection"
        << "ProjectAddExistingFileToSelection" << "ProjectNewFolder";
      // Copying into the project makes sense only when some file below lies outside, so the
      // folder's subtree is searched for one.
      if (system && hasFileOutsideBaseDirectory(system, node, configuration))
        e << "CopyFileToProject";
      e << "#Item" << "EditCut" << "EditCopy" << "EditPaste" << "EditRemove" << "EditRename";
      tools(QStringLiteral("Open &With (Recursive)"));
    }
    break;
  }
  case ProjectItem::FileKind: {
    const bool inDynamic = ProjectSystem::hasAttribute(ProjectSystem::parent(node), QStringLiteral("path"));
    properties(QStringLiteral("File Properties"));
    if (system && system->isCompilable(node, configuration))
      e << "#Build" << "BuildCompile" << "ExportBuildSelection";
    e << "#File";
    if (!inDynamic) {
      e << "ProjectExcludeFromBuild";
      if (system && !system->isInBaseDirectory(node, configuration))
        e << "CopyFileToProject";
    }
    e << "Select in File &Explorer";
    // The colour flags: a strip of the palette's swatches with Clear.
    e << ">Fla&g" << "PaletteStrip" << "<";
    e << "#Item";
    const int operations = openOrEdit();
    tools(QStringLiteral("Open Wit&h"));
    // With an answer from the registry its Run bit decides. Without one the host is asked, and if
    // the host has no such hook there is no Run entry.
    if (operations >= 0 ? (operations & FileType::Run) != 0 : host().canRun && host().canRun(item->pathString()))
      e << "Run";
    if (!inDynamic)
      e << "EditCut" << "EditCopy" << "EditRemove";
    break;
  }
  case ProjectItem::GeneratedFileKind:
    openOrEdit();
    tools(QStringLiteral("Open &With"));
    e << "Select in File &Explorer";
    break;
  default:
    break;
  }
  // Added for every kind of row; the function called decides what fits the item.
  e << sourceControlMenuEntries(item);
  // Last means after the platform's own entries too; the block is then
  // titled plainly.
  if (!propertiesTitle.isEmpty())
    e << "PlatformMenuItems" << "#Properties" << "FavoriteProperties" << "EditProjectExplorerProperties";
  return e;
}

void ProjectWindow::contextMenuRequested(const QPoint &point)
{
  QTreeWidgetItem *row = tree_->itemAt(point);
  if (!row)
    return;
  // The menu's commands act on the current row, so the clicked one must be current before the menu
  // is filled.
  tree_->setCurrentItem(row);
  QMenu menu(this);
  fillContextMenu(menu, row);
  if (!menu.isEmpty())
    menu.exec(tree_->viewport()->mapToGlobal(point));
}

QMenu *ProjectWindow::addPlatformMenuItems(QMenu *menu, ProjectItem *, const QString &) { return menu; }

void ProjectWindow::fillContextMenu(QMenu &menu, QTreeWidgetItem *row)
{
  ProjectItem *item = ProjectItem::cast(row);
  // Made on first use and then kept, as it is the one entry that goes into the menu itself and not
  // as a copy. The main window's table isn't asked for it.
  if (!excludeFromBuildAction_) {
    excludeFromBuildAction_ = new TolmAction(this, QStringLiteral("ProjectExcludeFromBuild"), true);
    excludeFromBuildAction_->setText(QStringLiteral("Exclude From Build"));
    connect(excludeFromBuildAction_, &QAction::toggled, this, &ProjectWindow::excludeFromBuild);
  }
  QMenu *target = &menu;
  if (!item) {
    const int kind = row->data(0, ProjectPropertyRows::KindRole).toInt();
    if (kind == ProjectPropertyRows::PropertyKind) {
      ProjectElement *node = nullptr;
      const PropertyClass *propertyClass = nullptr;
      QString configuration;
      // Open is offered only for properties that hold a file name; other properties start with
      // Edit.
      if (propertyRowTarget(row, node, propertyClass, configuration) &&
          (propertyClass->type() == PropertyClass::FileName || propertyClass->type() == PropertyClass::ProjFileName)) {
        const QString text = ProjectSystem::localPropertyValue(node, propertyClass, configuration);
        menu.addAction(QStringLiteral("&Open"), this, &ProjectWindow::openFileFromProperty);
        // Import is limited to values written with one of these two macros at the front, so a file
        // given by a project path has just Open.
        if (text.startsWith(QLatin1String("$(TargetsDir)")) || text.startsWith(QLatin1String("$(TolmDir)")))
          menu.addAction(QStringLiteral("&Import"), this, &ProjectWindow::importFileFromProperty);
        menu.addSeparator();
      }
      menu.addAction(QStringLiteral("&Edit..."), this, &ProjectWindow::editProperty);
    }
    if (kind == ProjectPropertyRows::ConfigurationKind || kind == ProjectPropertyRows::PropertyKind)
      menu.addAction(QStringLiteral("Remo&ve"), this, &ProjectWindow::del);
    if (kind == ProjectPropertyRows::PropertyKind) {
      menu.addSeparator();
      menu.addAction(isFavoriteProperty(row->data(0, ProjectPropertyRows::ClassRole).toString())
                         ? QStringLiteral("Forget &Favorite")
                         : QStringLiteral("Make &Favorite"),
                     this, &ProjectWindow::toggleFavorite);
    }
  } else {
    if (ProjectSystem *system = ProjectSystem::instance(); system && item->element()) {
      // Setting the check mark emits toggled, which would run excludeFromBuild and write the
      // property just because a menu was opened. The blocker prevents that.
      const QSignalBlocker blocker(excludeFromBuildAction_);
      excludeFromBuildAction_->setChecked(system->isExcludedFromBuild(item->element(), buildConfiguration()));
    }
    bool platformAdded = false;
    // The order of the tests matters: markers first, then the labels handled here, then the
    // catch-all for unknown labels, and last the command names.
    for (const QString &entry : contextMenuEntries(item)) {
      if (entry.startsWith('#')) {
        target->addSection(entry.mid(1));
      } else if (entry == "-") {
        target->addSeparator();
      } else if (entry.startsWith('>')) {
        // Popups are made in the top menu and "<" goes straight back to it, so entries can't nest
        // one popup in another.
        target = menu.addMenu(entry.mid(1));
      } else if (entry == "<") {
        target = &menu;
      } else if (entry == "&Open") {
        target->addAction(entry, this, &ProjectWindow::open);
      } else if (entry == "&Edit") {
        target->addAction(entry, this, &ProjectWindow::edit);
      } else if (entry == "OpenWithMenu") {
        // The tools aimed at this row, as copies of their own: the menu's
        // keys are dropped without taking the tools' shortcuts away.
        if (QMenu *tools = host().toolsMenu ? host().toolsMenu(item->element(), item->pathString()) : nullptr)
          addCopiesWithoutShortcuts(tools, target);
      } else if (entry == "Run") {
        target->addAction(QStringLiteral("Run"), this, &ProjectWindow::run);
      } else if (entry == "PaletteStrip") {
        // A menu can't hold a widget directly, so the strip is wrapped in a QWidgetAction, which
        // takes ownership of it.
        auto *strip = new PaletteStrip(target, QStringLiteral("ProjectFlagColours"), 0, true);
        auto *holder = new QWidgetAction(target);
        holder->setDefaultWidget(strip);
        target->addAction(holder);
        // Slots run in the order they were connected, so the flag is set before the second
        // connection closes the menu.
        connect(strip, qOverload<const QString &>(&PaletteStrip::selected), this, &ProjectWindow::setFlag);
        // The choice closes the whole menu.
        connect(strip, qOverload<const QString &>(&PaletteStrip::selected), &menu, &QMenu::close);
      } else if (entry == "Select in File &Explorer") {
        target->addAction(entry, this, &ProjectWindow::openInExplorer);
      } else if (entry == "Setup...") {
        target->addAction(entry, this, &ProjectWindow::dynamicFolderProperties);
      } else if (entry == "&Synchronize with Disk") {
        target->addAction(entry, this, &ProjectWindow::reloadDynamicFolder);
      } else if (entry == "&Convert to Regular Folder") {
        target->addAction(entry, this, &ProjectWindow::removeDynamicFolder);
      } else if (entry.contains(' ') || entry.contains('&')) {
        // A label that no branch above knows is shown greyed out. Command names hold neither a
        // blank nor an ampersand, so they pass on to the lookups below.
        target->addAction(entry)->setEnabled(false);
      } else if (entry == "PlatformMenuItems") {
        addPlatformMenuItems(&menu, item, buildConfiguration());
        // Remembers that the list placed the platform's entries itself, so they aren't added a
        // second time at the end.
        platformAdded = true;
        target = &menu;
      } else if (entry == "FavoriteProperties") {
        FavoritePropertiesMenu::addFavoritePropertiesMenus(target, item->element());
      } else if (entry == "ProjectExcludeFromBuild") {
        // The action itself and no copy, since its check mark was set above for this row and its
        // toggled signal does the work.
        target->addAction(excludeFromBuildAction_);
      } else if (entry == "EditProjectExplorerProperties" && !GUIBuilder::findObject(entry)) {
        target->addAction(QStringLiteral("&Properties..."), this, &ProjectWindow::focusProperties);
      } else if (auto *action = qobject_cast<QAction *>(GUIBuilder::findObject(entry))) {
        // A command from the main window's table wins over the built-in entries below, which only
        // stand in when the table has none of that name.
        addCopyWithoutShortcut(action, target);
      } else if (entry == "EditCut") {
        target->addAction(QStringLiteral("Cu&t"), this, &ProjectWindow::cut)->setEnabled(canCut());
      } else if (entry == "EditCopy") {
        target->addAction(QStringLiteral("&Copy"), this, &ProjectWindow::copy)->setEnabled(canCopy());
      } else if (entry == "EditPaste") {
        target->addAction(QStringLiteral("&Paste"), this, &ProjectWindow::paste)->setEnabled(canPaste());
      } else if (entry == "EditRemove") {
        target->addAction(QStringLiteral("Remo&ve"), this, &ProjectWindow::del)->setEnabled(canDelete());
      } else if (entry == "EditRename") {
        target->addAction(QStringLiteral("Rena&me"), this, &ProjectWindow::rename)->setEnabled(canRename());
      } else if (entry == "ProjectSetActiveProject") {
        target->addAction(QStringLiteral("Set As &Active Project"), this, &ProjectWindow::setActiveProject);
      } else if (entry == "EditSolutionAsText") {
        target->addAction(QStringLiteral("Edit Solution as &Text"), this, &ProjectWindow::editProjectFileAsText);
      } else if (entry == "SaveSolutionAs") {
        target->addAction(QStringLiteral("Save Solution &As..."), this, &ProjectWindow::saveProjectFileAs);
      } else if (entry == "PackageSolution") {
        target->addAction(QStringLiteral("&Package Solution..."), this, &ProjectWindow::packageSolution);
      } else if (entry == "CopyFileToProject") {
        target->addAction(QStringLiteral("&Copy File to Project"), this, &ProjectWindow::copyFileLocally);
      } else if (entry == "ImportPackageFiles") {
        target->addAction(QStringLiteral("&Import Package Files..."), this, &ProjectWindow::importPackageFiles);
      } else if (entry == "ImportDynamicFolder") {
        target->addAction(QStringLiteral("&Import Dynamic Folder"), this, &ProjectWindow::importDynamicFolder);
      }
    }
    if (!platformAdded)
      addPlatformMenuItems(&menu, item, buildConfiguration());
    // A heading none of whose commands exists here is dropped, so that no
    // section stands empty (the commands come from the main window's table).
    auto dropEmptySections = [](QMenu *m) {
      // Works on a snapshot of the list, so removing a heading doesn't shift the index. A heading
      // counts as empty when a separator or another heading follows it, or nothing does; plain
      // separators have no text and stay.
      const QList<QAction *> actions = m->actions();
      for (int i = 0; i < actions.size(); ++i) {
        QAction *a = actions[i];
        if (!a->isSeparator() || a->text().isEmpty())
          continue;
        const bool nextIsItem = i + 1 < actions.size() && !actions[i + 1]->isSeparator();
        if (!nextIsItem)
          m->removeAction(a);
      }
    };
    dropEmptySections(&menu);
    for (QMenu *sub : menu.findChildren<QMenu *>())
      dropEmptySections(sub);
    // A popup left with nothing in it (no tools here) is not offered.
    for (QAction *a : menu.actions())
      if (a->menu() && a->menu()->actions().isEmpty())
        menu.removeAction(a);
  }
}

// ---- Commands --------------------------------------------------------------

void ProjectWindow::open() { openItem(currentItem()); }

void ProjectWindow::excludeFromBuild(bool on)
{
  ProjectSystem *system = ProjectSystem::instance();
  ProjectItem *item = currentItem();
  if (!system || !item || !item->element())
    return;
  // Yes and No are both written out for the current build configuration, so switching it off
  // stores a No and doesn't take the setting away.
  if (PropertyClass *cls = system->propertyClass(QStringLiteral("build_exclude_from_build")))
    system->setPropertyValue(item->element(), cls, buildConfiguration(), on ? QStringLiteral("Yes")
                                                                           : QStringLiteral("No"));
  item->relabel();
  // The rows below a folder are relabelled as well, as the folder's setting can show on them.
  if (item->isFolder())
    ProjectItem::relabelTree(item->child(0));
  refresh();
}

QString ProjectWindow::pasteName(const ProjectElement *target, const QString &name)
{
  // Compares exactly, case included, and passes over configurations, which are children without
  // being visible names.
  auto taken = [&](const QString &candidate) {
    for (ProjectElement *c = ProjectSystem::firstChild(target); c; c = ProjectSystem::nextSibling(c))
      if (!ProjectSystem::isConfiguration(c) && ProjectSystem::nodeName(c) == candidate)
        return true;
    return false;
  };
  if (!taken(name))
    return name;
  // With "src" taken the result is "Copy of src"; with that taken too, n starts at 2 and gives
  // "Copy (2) src", then "Copy (3) src", until a name is free.
  QString candidate = QStringLiteral("Copy of ") + name;
  for (int n = 2; taken(candidate); ++n)
    candidate = QStringLiteral("Copy (%1) %2").arg(n).arg(name);
  return candidate;
}

void ProjectWindow::copy()
{
  ProjectSystem *system = ProjectSystem::instance();
  ProjectItem *item = currentItem();
  if (!system || !item || !item->element())
    return;
  // The window owns the clipboard's subtree, so the former one is freed before its pointer is
  // replaced.
  if (clipboardNode_)
    ProjectSystem::deleteNode(clipboardNode_);
  // A copy of its own, so later edits to the row, or its removal by cut(), don't change what will
  // be pasted.
  clipboardNode_ = system->copySubtree(item->element());
  ProjectElement *project = ProjectSystem::projectOf(item->element());
  // File names may be stored relative to their project, so paste() needs the directory they were
  // relative to. Outside a project the node itself is asked.
  clipboardProjectDirectory_ = system->projectDirectory(project ? project : item->element());
  refresh();
}

void ProjectWindow::cut()
{
  if (!currentElement())
    return;
  // The copy must come before the removal, which makes another row current.
  copy();
  removeSelectedItem();
  refresh();
}

void ProjectWindow::paste()
{
  ProjectSystem *system = ProjectSystem::instance();
  ProjectItem *target = currentItem();
  if (!system || !clipboardNode_ || !target || !target->element() || !canPaste())
    return;
  // The clipboard's subtree is copied once more, so it stays behind and can be pasted again.
  ProjectElement *copy = system->copySubtree(clipboardNode_);
  ProjectElement *targetNode = target->element();
  if (ProjectSystem::isFile(copy)) {
    const QString configuration = buildConfiguration();
    const QString written = ProjectSystem::fileNameText(copy);
    // The stored name is resolved against the project it was copied from; an absolute one stays as
    // it is. "src/x.c" from /work/a becomes /work/a/src/x.c, and in a project at /work/b it is
    // written as "../a/src/x.c".
    const QString file = QDir::cleanPath(QDir(clipboardProjectDirectory_).absoluteFilePath(written));
    if (system->containsPath(ProjectSystem::projectOf(targetNode), configuration, Path(file)) &&
        ask(TolmMessageBox::Warning, this, QString::fromUtf8(tolmName()), QStringLiteral("File exists in project"),
            QStringLiteral("The file '") + ProjectSystem::nodeName(copy) +
                QStringLiteral("' exists in the project.\n\nContinue and add the file to the project?"),
            false) != TolmDialog::Yes) {
      // The copy isn't in the model yet, so nothing else would free it.
      ProjectSystem::deleteNode(copy);
      return;
    }
    ProjectElement *targetProject = ProjectSystem::projectOf(targetNode);
    const QString directory = system->projectDirectory(targetProject ? targetProject : targetNode);
    ProjectSystem::setFileName(copy, directory.isEmpty() ? file : QDir(directory).relativeFilePath(file));
  } else {
    // Folders and projects get a free name among the target's children. Files keep theirs, as they
    // were checked by path above.
    const QString name = pasteName(targetNode, ProjectSystem::nodeName(copy));
    if (name != ProjectSystem::nodeName(copy))
      ProjectSystem::setName(copy, name);
  }
  // Appending comes before the rows are made: as the last child the copy has no next sibling, so
  // addNodeItems makes rows for its subtree and nothing else.
  ProjectSystem::appendChild(targetNode, copy);
  target->relabel();
  ProjectItem *item = addNodeItems(copy, target, nullptr);
  target->setExpanded(true);
  // A record holds the parent row, the child row, a name and a kind: 0 for a row removed, 1 for a
  // row added, 2 for a rename. For a rename the first row is the renamed one and the second is
  // null.
  undoHistory_.append({target, item, QString(), 1});
  tree_->setCurrentItem(item);
  refresh();
}

void ProjectWindow::takeOutItem(ProjectItem *item, ProjectItem *parent)
{
  // Neither call deletes the row; the caller owns it from here.
  if (parent)
    parent->removeChild(item);
  else
    tree_->takeTopLevelItem(tree_->indexOfTopLevelItem(item));
  // Lookups and the deferred refresh must not come upon a row that is out of the tree.
  displayQueue_.removeAll(item);
  statusQueue_.removeAll(item);
  openedItems_.removeAll(item);
  if (activeItem_ == item)
    activeItem_ = nullptr;
  // Row and node leave together and stay linked to each other, so that putBackItem needs nothing
  // but the row.
  ProjectSystem::removeChild(ProjectSystem::parent(item->element()), item->element());
  // This set now owns row and node until putBackItem takes them out again or the solution is
  // closed.
  detachedItems_.insert(item);
}

void ProjectWindow::putBackItem(ProjectItem *item, ProjectItem *parent)
{
  // The node goes to the end of the parent's children and not to its former place. The order on
  // screen comes from the tree's sorting.
  ProjectSystem::appendChild(parent->element(), item->element());
  parent->addChild(item);
  detachedItems_.remove(item);
  parent->relabel();
}

void ProjectWindow::removeSelectedItem()
{
  QTreeWidgetItem *row = tree_->currentItem();
  if (!row || !canDelete())
    return;
  ProjectItem *item = ProjectItem::cast(row);
  if (!item) {
    // A property or configuration row: the setting goes.
    if (ProjectItem *owner = nodeRowAbove(row))
      ProjectPropertyRows::removePropertyRow(row, owner->element());
    refresh();
    return;
  }
  // The main solution's row has no parent, so it can't get past this point.
  auto *parent = ProjectItem::cast(item->parent());
  if (!parent)
    return;
  // The row below, else the one above, becomes current (not after a
  // project or solution).
  QTreeWidgetItem *next = nullptr;
  if (!item->isProject() && !item->isSolution()) {
    // Worked out before the removal, while the index still holds. Of three children the middle one
    // hands over to the third, the third to the second, and an only child to the parent.
    const int at = parent->indexOfChild(item);
    next = parent->child(at + 1) ? parent->child(at + 1) : at > 0 ? parent->child(at - 1) : parent;
  }
  // Must be read before takeOutItem, which clears activeItem_ when that very row goes. A removed
  // solution may hold the active project somewhere below, so it counts as well.
  const bool heldActive = activeItem_ && (activeItem_ == item || item->isSolution());
  // The outputs are cleaned while the node still hangs in its project, which the build needs to
  // find its settings and output names.
  if (item->isFile())
    cleanOutputs(item->element());
  takeOutItem(item, parent);
  parent->relabel();
  undoHistory_.append({parent, item, QString(), 0});
  if (next)
    tree_->setCurrentItem(next);
  if (heldActive || !activeItem_) {
    // The first project row left becomes the active one.
    QTreeWidgetItem *first = nullptr;
    // Looks through solution rows, also nested ones, and stops at the first project. Folders and
    // projects aren't entered.
    std::function<void(QTreeWidgetItem *)> find = [&](QTreeWidgetItem *r) {
      for (int i = 0; r && i < r->childCount() && !first; ++i) {
        if (ProjectItem *p = ProjectItem::cast(r->child(i)); p && p->isProject())
          first = p;
        else if (p && p->isSolution())
          find(p);
      }
    };
    for (int i = 0; i < tree_->topLevelItemCount() && !first; ++i)
      find(tree_->topLevelItem(i));
    // Besides marking it, makeActive makes the project's row current, which overrides the
    // neighbour chosen above.
    if (first)
      makeActive(ProjectItem::cast(first));
  }
  refresh();
}

void ProjectWindow::cleanOutputs(ProjectElement *node)
{
  // A clean of the node through a builder that runs nothing: the build
  // removes the outputs itself.
  ProjectSystem *system = ProjectSystem::instance();
  if (!system || !node)
    return;
  Builder builder;
  Idler idler;
  Builder *jobSlots[1] = {&builder};
  EnvironmentPropertyValue *unity = option("Environment/Build/Disable Unity Build");
  const int flags = unity && unity->toBool() ? 1031 : 7;
  builder.buildFlags = flags;
  // The build writes its result into the system. The old value is put back, so that removing a
  // file doesn't change the outcome of the last build the user ran.
  const bool failed = system->buildFailed;
  system->build(node, buildConfiguration(), 1, jobSlots, &idler, flags, false, false);
  system->buildFailed = failed;
}

void ProjectWindow::del()
{
  QTreeWidgetItem *row = tree_->currentItem();
  if (!row || !canDelete())
    return;
  ProjectItem *item = ProjectItem::cast(row);
  if (!item) {
    ProjectItem *owner = nodeRowAbove(row);
    if (!owner)
      return;
    // A configuration row stands for all settings below it, so it asks first. A single property
    // goes without a question.
    if (row->data(0, ProjectPropertyRows::KindRole).toInt() == ProjectPropertyRows::ConfigurationKind) {
      // "Don't ask again" turns the setting off, and Yes is then the answer.
      EnvironmentSettings *settings = EnvironmentSettings::instance();
      PropertyValue *confirm =
          settings ? settings->option(QStringLiteral("Project Explorer/Confirm Configuration Folder Delete")) : nullptr;
      if ((TolmMessageBox::run(TolmMessageBox::Warning, this, QString::fromUtf8(tolmNameShort()),
                               QStringLiteral("Confirm multiple property removal"),
                               QStringLiteral("Are you sure you wish to remove all properties set in configuration '%1'?")
                                   .arg(row->text(0)),
                               TolmDialog::Yes | TolmDialog::AnswerIfFalse,
                               TolmDialog::No | TolmDialog::DefaultButton | TolmDialog::EscapeButton, 0, confirm) &
           0xff) != TolmDialog::Yes)
        return;
      // Collected first, because removing a row changes the child indices that the loop counts by.
      QList<QTreeWidgetItem *> rows;
      for (int i = 0; i < row->childCount(); ++i)
        if (row->child(i)->data(0, ProjectPropertyRows::KindRole).toInt() == ProjectPropertyRows::PropertyKind)
          rows << row->child(i);
      // The configuration row goes with its last property row.
      ProjectElement *node = owner->element();
      for (QTreeWidgetItem *propertyRow : std::as_const(rows))
        ProjectPropertyRows::removePropertyRow(propertyRow, node);
      projectPropertiesChanged(node);
      refresh();
      return;
    }
    removeSelectedItem();
    return;
  }
  QString what, ending = QStringLiteral("?");
  // A first child isn't enough, since configurations are children too. A folder that has just a
  // configuration counts as empty and is removed without a question.
  const bool hasContents = ProjectSystem::firstChild(item->element()) != nullptr &&
                           [&] {
                             for (ProjectElement *c = ProjectSystem::firstChild(item->element()); c;
                                  c = ProjectSystem::nextSibling(c))
                               if (!ProjectSystem::isConfiguration(c))
                                 return true;
                             return false;
                           }();
  // Files and empty folders go at once; undo can put them back.
  if (item->isFile()) {
    removeSelectedItem();
    return;
  }
  if (item->isFolder()) {
    if (!hasContents) {
      removeSelectedItem();
      return;
    }
    what = QStringLiteral("the folder '") + item->displayName() + QLatin1Char('\'');
    ending = QStringLiteral(" and all its contents?");
  } else if (item->isProject()) {
    what = QStringLiteral("the project '") + item->displayName() + QLatin1Char('\'');
    if (hasContents)
      ending = QStringLiteral(" and all its contents?");
  } else if (item->isSolution()) {
    // Only the link to another solution can be removed, never the main solution itself.
    if (!ProjectSystem::isImported(item->element()))
      return;
    what = QStringLiteral("the link to solution '") + item->displayName() + QLatin1Char('\'');
  } else {
    return;
  }
  // No is the default, so a hasty Return removes nothing.
  if (ask(TolmMessageBox::Warning, this, QString::fromUtf8(tolmName()), QStringLiteral("Confirm removal"),
          QStringLiteral("Are you sure you want to remove ") + what + ending, false) != TolmDialog::Yes)
    return;
  removeSelectedItem();
  refresh(true);
}

void ProjectWindow::undo()
{
  if (undoHistory_.isEmpty())
    return;
  // The record is reversed and then moved to the redo list, as each kind can be run in either
  // direction.
  HistoryRecord record = undoHistory_.takeLast();
  if (record.kind == 1) {
    takeOutItem(record.childItem, record.parentItem);
    record.parentItem->relabel();
  } else if (record.kind == 0) {
    putBackItem(record.childItem, record.parentItem);
  } else {
    const QString now = ProjectSystem::nodeName(record.parentItem->element());
    ProjectSystem::instance()->rename(record.parentItem->element(), record.name);
    record.parentItem->relabel();
    // The record swaps names at each turn. After "app" became "tool" it holds "app"; undo restores
    // that and stores "tool", which redo then uses.
    record.name = now;
  }
  redoHistory_.append(record);
  refresh();
}

void ProjectWindow::redo()
{
  if (redoHistory_.isEmpty())
    return;
  // Mirrors undo(): an added row is put back here and a removed one taken out again. A rename
  // swaps the names in the same way in both.
  HistoryRecord record = redoHistory_.takeLast();
  if (record.kind == 1) {
    putBackItem(record.childItem, record.parentItem);
  } else if (record.kind == 0) {
    takeOutItem(record.childItem, record.parentItem);
    record.parentItem->relabel();
  } else {
    const QString now = ProjectSystem::nodeName(record.parentItem->element());
    ProjectSystem::instance()->rename(record.parentItem->element(), record.name);
    record.parentItem->relabel();
    record.name = now;
  }
  undoHistory_.append(record);
  refresh();
}

void ProjectWindow::rename()
{
  ProjectItem *item = currentItem();
  if (!item || !canRename())
    return;
  {
    // startRename changes the row's text, which would otherwise be reported as an itemChanged.
    const QSignalBlocker blocker(tree_);
    item->startRename();
  }
  // Set only now, so that just the change made by the editor counts as a rename. It is cleared by
  // whichever comes first, the changed text or the closing editor.
  renaming_ = item;
  tree_->editItem(item, 0);
}

void ProjectWindow::itemRenamed(QTreeWidgetItem *row, int column)
{
  ProjectItem *item = ProjectItem::cast(row);
  if (!item || !item->element() || column != 0)
    return;
  const QString text = item->text(0).trimmed();
  ProjectElement *node = item->element();
  const QSignalBlocker blocker(tree_);
  // Our own relabelling comes back here: only an edited text counts.
  if (text.isEmpty()) {
    item->relabel();
    return;
  }
  if (ProjectElement *parent = ProjectSystem::parent(node)) {
    // Names must be unique among the siblings, or lookups by name path would stop at the wrong
    // row. Configurations may share a name, as they have no row.
    for (ProjectElement *c = ProjectSystem::firstChild(parent); c; c = ProjectSystem::nextSibling(c))
      if (!ProjectSystem::isConfiguration(c) && ProjectSystem::nodeName(c) == text) {
        TolmMessageBox::run(TolmMessageBox::Critical, this, QString::fromUtf8(tolmName()),
                            QStringLiteral("Rename error"), text + QStringLiteral(" is already in use"),
                            TolmDialog::Ok | TolmDialog::DefaultButton | TolmDialog::EscapeButton);
        item->relabel();
        refresh();
        return;
      }
  }
  // Recorded before the rename, while displayName() is still the old name.
  undoHistory_.append({item, nullptr, item->displayName(), 2});
  ProjectSystem::instance()->rename(node, text);
  item->relabel();
  refresh();
}

QString ProjectWindow::portablePath(const QString &projectDirectory, const QString &path, bool folder,
                                    const std::function<QString(const QString &)> &macroValue,
                                    const QStringList &macros)
{
  // A relative path is taken as already portable and kept as written.
  if (QDir::isRelativePath(path))
    return path;
  const QString clean = QDir::cleanPath(path);
  const QString directory = folder ? clean : QFileInfo(clean).path();
  // The macros are tried in order, and the first whose directory holds the path wins, so a more
  // specific one must come earlier. One without a value or with a relative one is passed over.
  for (const QString &macro : macros) {
    const QString base = macroValue ? macroValue(macro) : QString();
    if (base.isEmpty() || QDir::isRelativePath(base))
      continue;
    const QString relative = QDir(QDir::cleanPath(base)).relativeFilePath(directory);
    // A result starting with ".." lies outside the base, and an absolute one comes from another
    // drive.
    if (relative.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(relative))
      continue;
    // With TolmDir as /opt/tolm, /opt/tolm/include/x.h becomes "$(TolmDir)/include/x.h". A file
    // right in the base has "." or nothing as its relative part and becomes "$(TolmDir)/x.h".
    QString result = QStringLiteral("$(") + macro + QLatin1Char(')');
    if (!relative.isEmpty() && relative != QLatin1String("."))
      result += QLatin1Char('/') + relative;
    if (!folder)
      result += QLatin1Char('/') + QFileInfo(clean).fileName();
    return result;
  }
  if (projectDirectory.isEmpty())
    return clean;
  // The result may climb: seen from /work/b, /work/lib/x.c is "../lib/x.c". Only a path on another
  // drive stays absolute.
  const QString relative = QDir(projectDirectory).relativeFilePath(clean);
  if (QDir::isAbsolutePath(relative))
    return clean;
  if (folder && (relative.isEmpty() || relative == QLatin1String(".")))
    return QStringLiteral(".");
  return relative;
}

ProjectItem *ProjectWindow::addFile(ProjectItem *target, const QString &path, bool quiet)
{
  ProjectSystem *system = ProjectSystem::instance();
  if (!system || !target || !target->element())
    return nullptr;
  ProjectElement *project = ProjectSystem::projectOf(target->element());
  // A file already in the project is added again only with the user's consent. A quiet call
  // doesn't ask and adds nothing.
  if (system->containsPath(project, buildConfiguration(), Path(path))) {
    if (quiet)
      return nullptr;
    if (ask(TolmMessageBox::Warning, this, QStringLiteral("Project System"), QStringLiteral("File already in project"),
            QStringLiteral("The file ") + path +
                QStringLiteral(" is already in the project.\n\nDo you wish to duplicate this file in the project?"),
            false) != TolmDialog::Yes)
      return nullptr;
  }
  QStringList macros = {QStringLiteral("TolmDir"), QStringLiteral("TargetsDir"), QStringLiteral("SamplesDir")};
  if (EnvironmentPropertyValue *list = option("Environment/Project Explorer/Filename Replace Macros"))
    if (!list->stringListValue().isEmpty())
      macros = list->stringListValue();
  const QString stored = portablePath(
      system->projectDirectory(project ? project : target->element()), path, false,
      [system, target](const QString &macro) {
        const QString text = QStringLiteral("$(%1)").arg(macro);
        const QString value = system->expandMacros(target->element(), text, buildConfiguration());
        // An unknown macro comes back unexpanded. It is turned into an empty value so that
        // portablePath skips it and doesn't take "$(Name)" for a directory.
        return value == text ? QString() : value;
      },
      macros);
  ProjectElement *node = system->addFile(target->element(), stored);
  if (!node)
    return nullptr;
  // The system may put the file into a folder below the target, so the row goes under the node's
  // actual parent. Should that have no row, the target is used.
  ProjectItem *parentItem = itemOf(ProjectSystem::parent(node));
  if (!parentItem)
    parentItem = target;
  auto *item = new ProjectItem(parentItem, nullptr, node);
  ProjectSystem::setNodeItem(node, item);
  if (sourceControlActive()) {
    // A new file's state is asked for like the others'.
    item->setSourceControlState(1);
    markItem(item, ProjectItem::StatusUpdate);
  }
  // Undo takes the row out of the parent it really went to, hence parentItem and not target.
  undoHistory_.append({parentItem, item, QString(), 1});
  parentItem->setExpanded(true);
  tree_->setCurrentItem(item);
  tree_->scrollToItem(item);
  return item;
}

// ---- Session state ---------------------------------------------------------

void ProjectWindow::setSourceControlLogin(const QString &user, const QString &password)
{
  // Kept in memory until saveSession writes it out or closeSolution clears it.
  sourceControlConnected_ = true;
  sourceControlUser_ = user;
  sourceControlPassword_ = password;
}

void ProjectWindow::saveSession(QDomDocument &document, QDomElement &element, const QString &)
{
  std::function<void(QTreeWidgetItem *, const QString &)> visit = [&](QTreeWidgetItem *row, const QString &prefix) {
    ProjectItem *item = ProjectItem::cast(row);
    // Only open rows are written, and a closed row ends its branch, so the state of rows below it
    // isn't kept.
    if (!item || !row->isExpanded() || !(item->isSolution() || item->isProject() || item->isFolder()))
      return;
    // Names from the top row down, joined by semicolons, such as "Demo;app;src". A parent is
    // written before its children, an order that restoreSession and restoreItemStates count on.
    const QString path = prefix.isEmpty() ? item->displayName() : prefix + QLatin1Char(';') + item->displayName();
    QDomElement entry = document.createElement(QStringLiteral("ProjectSessionItem"));
    entry.setAttribute(QStringLiteral("path"), path);
    entry.setAttribute(QStringLiteral("name"), QStringLiteral("unnamed"));
    element.appendChild(entry);
    for (int i = 0; i < row->childCount(); ++i)
      visit(row->child(i), path);
  };
  if (QTreeWidgetItem *first = tree_->topLevelItem(0))
    visit(first, QString());
  if (sourceControlConnected_) {
    QDomElement login = document.createElement(QStringLiteral("SourceCodeControlLogin"));
    login.setAttribute(QStringLiteral("user"), sourceControlUser_);
    // Under the user's own key, or not at all.
    const QString stored = SessionPassword::encode(sourceControlPassword_);
    // Without an encoded form the attribute is left out, and just the user's name is stored.
    if (!stored.isEmpty())
      login.setAttribute(QStringLiteral("password"), stored);
    element.appendChild(login);
  }
}

ProjectItem *ProjectWindow::findItemByNamePath(QTreeWidgetItem *first, const QStringList &names, int i) const
{
  if (!first || i >= names.size())
    return nullptr;
  QTreeWidgetItem *parent = first->parent();
  const int count = parent ? parent->childCount() : tree_->topLevelItemCount();
  // Searches from the given row through its later siblings. The first row that bears the name
  // decides: the search goes on below it, and later rows of the same name aren't tried.
  for (int k = parent ? parent->indexOfChild(first) : tree_->indexOfTopLevelItem(first); k < count; ++k) {
    ProjectItem *item = ProjectItem::cast(parent ? parent->child(k) : tree_->topLevelItem(k));
    if (!item || !item->element() || item->displayName() != names[i])
      continue;
    if (i == names.size() - 1)
      return item;
    // For "Demo;app;src" the call at index 0 finds Demo, index 1 looks among its children and
    // index 2 gives the folder. A row without children yet gives null.
    return item->childCount() ? findItemByNamePath(item->child(0), names, i + 1) : nullptr;
  }
  return nullptr;
}

void ProjectWindow::restoreSession(QDomDocument &, QDomElement &element)
{
  pendingOpenRows_.clear();
  for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
    if (child.tagName() != QLatin1String("ProjectSessionItem"))
      continue;
    const QStringList names = child.attribute(QStringLiteral("path")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (names.isEmpty())
      continue;
    // Rows that don't exist yet are kept as name lists, and restoreItemStates tries them again
    // later.
    if (ProjectItem *item = findItemByNamePath(tree_->topLevelItem(0), names, 0))
      item->setExpanded(true);
    else
      pendingOpenRows_ << names;
  }
  const QDomElement login = element.firstChildElement(QStringLiteral("SourceCodeControlLogin"));
  // No login entry means signed out. An entry without a user changes nothing.
  if (login.isNull()) {
    sourceControlUser_.clear();
    sourceControlPassword_.clear();
    sourceControlConnected_ = false;
  } else if (login.hasAttribute(QStringLiteral("user"))) {
    sourceControlUser_ = login.attribute(QStringLiteral("user"));
    sourceControlPassword_ = SessionPassword::decode(login.attribute(QStringLiteral("password")));
    sourceControlConnected_ = true;
  }
  // The restored login is the one the provider gets.
  if (sourceControlProvider_ && !sourceControlActive())
    connectSourceControl();
  refresh();
}

void ProjectWindow::restoreItemStates()
{
  // Outer rows first, as the session lists them, so that a row opened here
  // makes its children's paths findable.
  for (int i = 0; i < pendingOpenRows_.size();) {
    if (ProjectItem *item = findItemByNamePath(tree_->topLevelItem(0), pendingOpenRows_[i], 0)) {
      item->setExpanded(true);
      pendingOpenRows_.removeAt(i);
    } else {
      ++i;
    }
  }
}

void ProjectWindow::refreshNode(ProjectElement *node)
{
  ProjectItem *item = node ? itemOf(node) : nullptr;
  if (!item)
    return;
  // Generated rows are made again only while they are shown; the label is renewed in either case.
  markItem(item, ProjectItem::LabelUpdate | (showsGeneratedRows() ? int(ProjectItem::ChildrenUpdate) : 0));
}

// ---- Packaged solutions ----------------------------------------------------

void ProjectWindow::packageSolution()
{
  ProjectSystem *system = ProjectSystem::instance();
  ProjectItem *item = currentItem();
  ProjectElement *solution = item && item->element() ? ProjectSystem::solutionOf(item->element())
                                                     : (system ? system->solution() : nullptr);
  if (!system || !solution)
    return;
  const QFileInfo file(system->path(solution, QStringLiteral("Common")).absFilePath());
  // completeBaseName drops just the last suffix: demo.v2.kqp is proposed as demo.v2.kqr in the
  // same directory.
  const QString proposed = file.path() + QLatin1Char('/') + file.completeBaseName() + QStringLiteral(".kqr");
  const QString chosen = QFileDialog::getSaveFileName(this, QStringLiteral("Package Solution As"), proposed,
                                                      QStringLiteral("Packaged Solution Files (*.kqr)"));
  if (!chosen.isEmpty())
    packageSolutionTo(chosen);
}

void ProjectWindow::packageSolutionTo(const QString &archivePath)
{
  ProjectSystem *system = ProjectSystem::instance();
  if (!system || !system->solution())
    return;
  PackagedSolution::packageSolution(*system, system->solution(), archivePath, QString());
}

bool ProjectWindow::unpackSolution(QString &path)
{
  // On entry the path names the package, on success the solution file unpacked from it. It is left
  // unchanged when the result is false.
  const QString start = QFileInfo(path).absolutePath();
  const QString directory =
      directoryChooser ? directoryChooser(start)
                       : QFileDialog::getExistingDirectory(this, QStringLiteral("Directory for solution"), start);
  if (directory.isEmpty())
    return false;
  try {
    PackageArchive archive;
    archive.open(path);
    for (const PackageArchiveFile *member : archive.files()) {
      const QString target = directory + QLatin1Char('/') + member->name();
      const QFileInfo existing(target);
      const qint64 memberTime = member->lastModified().toSecsSinceEpoch();
      // A file that doesn't exist counts as time 0, so it is older than the member and is
      // extracted without a question.
      const qint64 targetTime = existing.exists() ? existing.lastModified().toSecsSinceEpoch() : 0;
      // Whole seconds are compared. With a member at 1000, a file at 1000 is taken as already
      // unpacked, one at 900 is overwritten, and one at 1100 is asked about.
      if (memberTime == targetTime)
        continue;
      if (targetTime > memberTime) {
        const int answer =
            TolmMessageBox::run(TolmMessageBox::Warning, this, QStringLiteral("Open Packaged Solution"), QString(),
                                target + QStringLiteral(" exists and is dated later than package file - overwrite?"),
                                TolmDialog::No | TolmDialog::DefaultButton, TolmDialog::Yes,
                                TolmDialog::Cancel | TolmDialog::EscapeButton) &
            0xff;
        // Cancel ends the whole opening, but members extracted before it stay on disk. No keeps
        // this one file and goes on with the next.
        if (answer == TolmDialog::Cancel)
          return false;
        if (answer != TolmDialog::Yes)
          continue;
      }
      archive.extractFile(member, directory, true);
    }
  } catch (const HException &error) {
    TolmMessageBox::run(TolmMessageBox::Critical, this, QString::fromUtf8(tolmName()),
                        QStringLiteral("Can't open packaged solution"), QString::fromStdString(error.message),
                        TolmDialog::Ok | TolmDialog::DefaultButton | TolmDialog::EscapeButton);
    return false;
  }
  // A single solution file is opened right away. With none or several the user chooses, and
  // choosing nothing counts as cancelling.
  const QStringList solutions = QDir(directory).entryList({QStringLiteral("*.kqp")}, QDir::Files);
  if (solutions.size() == 1) {
    path = directory + QLatin1Char('/') + solutions.first();
    return true;
  }
  const QString chosen = solutionChooser ? solutionChooser(directory)
                                         : QFileDialog::getOpenFileName(this, QStringLiteral("Open Solution"), directory,
                                                                        QStringLiteral("Solution Files (*.kqp)"));
  if (chosen.isEmpty())
    return false;
  path = chosen;
  return true;
}

// ---- Folders ---------------------------------------------------------------

bool ProjectWindow::canAddFolder() const
{
  ProjectItem *item = currentItem();
  // A folder with a path attribute mirrors a directory, so no folder can be added by hand.
  return item && (item->isProject() ||
                  (item->isFolder() && !ProjectSystem::hasAttribute(item->element(), QStringLiteral("path"))));
}

ProjectItem *ProjectWindow::addFolder(ProjectItem *parent, const QString &name, const QString &path,
                                      const QString &filter, bool recurse, const QString &exclude)
{
  ProjectSystem *system = ProjectSystem::instance();
  if (!system || !parent || !parent->element() || name.trimmed().isEmpty())
    return nullptr;
  // Checked first, since findOrCreateFolder would hand back the existing folder, which would then
  // get a second row.
  if (system->childFolder(parent->element(), name)) {
    TolmMessageBox::run(TolmMessageBox::Critical, this, QStringLiteral("Project System"),
                        QStringLiteral("Folder Name in use"),
                        QStringLiteral("The selected folder name is already in the project."),
                        TolmDialog::Ok | TolmDialog::DefaultButton | TolmDialog::EscapeButton);
    return nullptr;
  }
  ProjectElement *folder = system->findOrCreateFolder(parent->element(), name, QString());
  if (!folder)
    return nullptr;
  if (!path.trimmed().isEmpty()) {
    ProjectElement *project = ProjectSystem::projectOf(parent->element());
    // Without macros the directory is stored relative to the project where possible, and as "."
    // when it is the project's own.
    const QString stored = portablePath(system->projectDirectory(project ? project : parent->element()),
                                        path.trimmed(), true, nullptr, QStringList());
    system->setDynamicFolder(folder, stored, filter, recurse, exclude);
  }
  auto *item = new ProjectItem(parent, nullptr, folder);
  ProjectSystem::setNodeItem(folder, item);
  // The rows are made after the folder was set up, so children it has by now get theirs too.
  if (ProjectElement *child = ProjectSystem::firstChild(folder))
    addNodeItems(child, item, nullptr);
  undoHistory_.append({parent, item, QString(), 1});
  parent->setExpanded(true);
  item->setExpanded(true);
  tree_->setCurrentItem(item);
  tree_->scrollToItem(item);
  refresh();
  return item;
}

void ProjectWindow::newFolderClicked()
{
  // Taken before the dialog opens, so the folder goes where the user was when the command started.
  ProjectItem *item = currentItem();
  if (!canAddFolder())
    return;
  NewFolderDialog dialog(this);
  const int answer = dialogRunner ? dialogRunner(&dialog) : dialog.exec();
  if (answer != QDialog::Accepted)
    return;
  addFolder(item, dialog.nameEdit()->text().trimmed(), dialog.sourceBox()->text(), dialog.filterEdit()->text(),
            dialog.recurseBox()->isChecked(), dialog.excludeEdit()->text());
}

void ProjectWindow::scheduleNameColumnFit()
{
  // Any number of requests before the next turn of the event loop lead to one fit; a solution
  // adding hundreds of rows is measured once.
  if (nameColumnFitPending_)
    return;
  nameColumnFitPending_ = true;
  QTimer::singleShot(0, this, [this] {
    // Cleared before the fit, so a change that the fit itself sets off can still schedule another.
    nameColumnFitPending_ = false;
    fitNameColumn();
  });
}

void ProjectWindow::fitNameColumn()
{
  QHeaderView *header = tree_->header();
  bool besideNames = false;
  for (int c = 1; c < tree_->columnCount(); ++c)
    besideNames = besideNames || !tree_->isColumnHidden(c);
  if (!besideNames) {
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    tree_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return;
  }
  // The names take the width the other columns leave; a name longer than
  // that is cut short with "..." by its row, so every column stays in view.
  // When the others leave the names less than two fifths of the tree (and
  // less than the widest name), the names would be cut past reading: they
  // keep the widest name's width and the tree scrolls sideways instead.
  // Beside the source-control states the names are never cut: a state's
  // icon is read with the whole name of its file.
  header->setSectionResizeMode(0, QHeaderView::Interactive);
  const int viewport = tree_->viewport()->width();
  int others = 0;
  for (int c = 1; c < tree_->columnCount(); ++c)
    if (!tree_->isColumnHidden(c))
      others += header->sectionSize(c);
  // QTreeView makes this function protected while its base class has it public, hence the cast.
  const int widest = std::max(header->minimumSectionSize(),
                              static_cast<QAbstractItemView *>(tree_)->sizeHintForColumn(0));
  // With a tree 500 wide, others 200 and the widest name 350, readable is 200 and 300 is left, so
  // the names get 300 and nothing scrolls. With others at 340 only 160 is left: the names keep 350
  // and the tree scrolls.
  const int readable = std::min(widest, std::max(header->minimumSectionSize(), viewport * 2 / 5));
  const int left = viewport - others;
  const bool states = !tree_->isColumnHidden(ProjectItem::StatusColumn);
  // With the state column shown, 300 left for a widest name of 350 isn't enough either, and the
  // names get their 350.
  const int width = left >= readable && (!states || left >= widest) ? left : widest;
  if (header->sectionSize(0) != width)
    header->resizeSection(0, width);
  tree_->setHorizontalScrollBarPolicy(width + others > viewport ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

// ---- Linked solutions ------------------------------------------------------

namespace {
// A linked solution that names a missing file fails instead of asking for it.
class NoSearchForMissingFile : public ProjectFileNotFoundErrorHandler
{
public:
  bool fileNotFound(const QString &) override { return false; }
};
} // namespace

void ProjectWindow::importSolution()
{
  ProjectSystem *system = ProjectSystem::instance();
  ProjectItem *item = currentItem();
  ProjectElement *solution = item && system ? ProjectSystem::solutionOf(item->element()) : nullptr;
  if (!solution)
    return;
  ProjectItem *solutionItem = ProjectSystem::nodeItem(solution);
  // The file dialog starts beside the solution that will hold the link, or in the directory from
  // the settings when that solution has no file yet.
  QString directory;
  const Path own = system->path(solution, QStringLiteral("Common"));
  if (solutionItem && solutionItem->isSolution() && !own.isEmpty())
    directory = QFileInfo(own.absFilePath()).absolutePath();
  else if (EnvironmentPropertyValue *v = option("Environment/General/Solution Directory"))
    directory = v->propertyValue();
  const QString chosen =
      solutionChooser ? solutionChooser(directory)
                      : QFileDialog::getOpenFileName(this, QStringLiteral("Insert Link To Existing Solution"), directory,
                                                     QStringLiteral("Solution Files (*.kqp)"));
  if (chosen.isEmpty())
    return;
  NoSearchForMissingFile handler;
  ProjectElement *linked = nullptr;
  try {
    linked = system->linkSolution(solution, chosen, nullptr, &handler);
  } catch (const SolutionLoadError &error) {
    TolmMessageBox::run(error.located ? TolmMessageBox::Critical : TolmMessageBox::Warning, this,
                        QString::fromUtf8(tolmName()), QStringLiteral("Can't load project file"),
                        QStringLiteral("The project file '%1' is invalid.\n\n").arg(error.fileName) +
                            QStringLiteral("The reported error is '") + error.message.trimmed() + QLatin1Char('\''),
                        TolmDialog::Ok | TolmDialog::DefaultButton | TolmDialog::EscapeButton);
    if (error.located && textFileOpener)
      textFileOpener(error.fileName, error.line - 1, 0);
    return;
  }
  // A solution linked already keeps its one row.
  if (linked && solutionItem && !ProjectSystem::nodeItem(linked))
    addNodeItems(linked, solutionItem, nullptr);
  refresh();
}

void ProjectWindow::editProjectFileAsText()
{
  ProjectSystem *system = ProjectSystem::instance();
  ProjectItem *item = currentItem();
  // Climbs to the nearest solution row, so from a project of a linked solution that solution's
  // file is opened.
  while (item && !item->isSolution())
    item = ProjectItem::cast(item->parent());
  // Saved first, so that the text shows the solution as it is loaded. If saving fails, the file
  // isn't opened.
  if (!system || !item || !item->element() || !save())
    return;
  const Path file = system->path(item->element(), QStringLiteral("Common"));
  if (!file.isEmpty() && textFileOpener)
    textFileOpener(QFileInfo(file.absFilePath()).absoluteFilePath(), 0, 0);
}

void ProjectWindow::saveProjectFileAs()
{
  ProjectSystem *system = ProjectSystem::instance();
  ProjectItem *item = currentItem();
  ProjectElement *solution = item && system ? ProjectSystem::solutionOf(item->element()) : nullptr;
  if (!solution)
    return;
  const Path own = system->path(solution, QStringLiteral("Common"));
  const QString directory = own.isEmpty() ? QString() : QFileInfo(own.absFilePath()).absolutePath();
  QString chosen = solutionChooser ? solutionChooser(directory)
                                   : QFileDialog::getSaveFileName(this, QStringLiteral("Save Solution As"), directory,
                                                                  QStringLiteral("Solution Files (*.kqp)"));
  if (chosen.isEmpty())
    return;
  // The suffix is added unless it is there already: "demo" becomes "demo.kqp" and "demo.txt"
  // becomes "demo.txt.kqp".
  if (!chosen.endsWith(QLatin1String(".kqp")))
    chosen += QStringLiteral(".kqp");
  const QFileInfo info(chosen);
  // A write-protected file can't be written over, so it is removed and the copy is made as a new
  // file.
  if (info.exists() && !info.isWritable())
    QFile::remove(chosen);
  if (!system->saveSolutionCopy(solution, chosen)) {
    emit message(QStringLiteral("Can't open %1 for writing").arg(chosen));
    return;
  }
  // The name is kept as a string because opening the copy closes this solution and deletes its
  // rows.
  const QString active = activeItem_ ? ProjectSystem::nodeName(activeItem_->element()) : QString();
  // The window goes on with the copy only if the host can open it.
  if (!host().openSolution || !host().openSolution(chosen))
    return;
  setActiveProjectByName(active);
}
