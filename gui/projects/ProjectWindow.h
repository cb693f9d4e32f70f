#pragma once
// The Project Explorer: the dock window that shows the loaded solution as
// a tree of ProjectItems and carries the project commands on its rows:
// opening a solution, the name filter, collapsing to a kind of row, the
// clipboard with its naming of copies, undo and redo of additions,
// removals and renames, renaming in place, exclusion from the build, the
// context menu by row kind, and the check for a solution file changed on
// disk.  Node changes are not shown at once: rows are marked and a timer
// works through the marked rows.

#include "PropertyOperations.h"
#include "TolmDockWindow.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>

class EnvironmentSettings;
class Path;
class ProjectElement;
class ProjectItem;
class ProjectListView;
class ProjectLoadProgressInterface;
class QDomDocument;
class QDomElement;
class QFileSystemWatcher;
class QAction;
class QMenu;
class QMimeData;
class PropertyClass;
class QTimer;
class QTreeWidgetItem;
class SearchBox;
class SourceCodeControlSystemProviderInterface;
class SourceControlBackgroundUpdateThread;
struct SourceCodeControlStatus;
class TolmAction;

// Appends to a menu copies of another menu's entries that run them but
// show no keys, as context menus do; the originals keep their shortcuts.
void addCopiesWithoutShortcuts(QMenu *from, QMenu *to);
// One such copy of a command, owned by the menu.
QAction *copyWithoutShortcut(QAction *original, QMenu *owner);

class ProjectWindow : public TolmDockWindow
{
  Q_OBJECT
  Q_PROPERTY(bool canCut READ canCut)
  Q_PROPERTY(bool canCopy READ canCopy)
  Q_PROPERTY(bool canPaste READ canPaste)
  Q_PROPERTY(bool canRename READ canRename)
  Q_PROPERTY(bool canDelete READ canDelete)
  Q_PROPERTY(bool canUndo READ canUndo)
  Q_PROPERTY(bool canRedo READ canRedo)
public:
  explicit ProjectWindow(QWidget *parent = nullptr);
  ~ProjectWindow() override;
  static ProjectWindow *instance();

  QString defaultDockSite(const QString &perspective) const override;
  ProjectListView *tree() const { return tree_; }
  SearchBox *searchBox() const { return searchBox_; }
  QWidget *filterPanel() const { return filterPanel_; }

  // Opens a solution file; false (with the failure reported) when it
  // can't be read.
  bool openSolutionFile(QString &path, ProjectLoadProgressInterface *progress = nullptr);
  void closeSolution();
  // Makes the rows of a node and its following siblings, recursively.
  ProjectItem *addNodeItems(ProjectElement *first, ProjectItem *parent, ProjectLoadProgressInterface *progress);
  // Writes the modified solution files; false when one can't be written.
  bool save();
  // Before a file goes to source control: its editor's unsaved changes are
  // saved (the solution item writes the solution when it changed); false
  // when saving fails.
  bool saveForSourceControl(ProjectItem *item);
  // How the IDE saves the editor of a file with unsaved changes (true when
  // there is none or it saved).
  typedef std::function<bool(const QString &path)> UnsavedFileSaver;
  static void setUnsavedFileSaver(UnsavedFileSaver saver);

  ProjectItem *currentItem() const;
  ProjectElement *currentElement() const;
  ProjectItem *activeItem() const { return activeItem_; }
  ProjectElement *activeProject() const;
  void makeActive(ProjectItem *item);
  void setActiveProjectByName(const QString &name);
  ProjectItem *itemForPath(const QString &path) const;
  // Makes the row of the file (an opened item first, else the node found
  // by its path) current, with its ancestors opened and scrolled into
  // view; false when no row shows the file.
  bool syncToFile(const QString &path);
  // The source-control column as its setting and the connection ask.
  void showSourceControlColumn();
  ProjectItem *itemOf(ProjectElement *node) const;
  QString shownConfiguration() const { return shownConfiguration_; }
  void setShownConfiguration(const QString &name);

  // Pending refreshes: flags of ProjectItem::UpdateFlag.
  void markItem(ProjectItem *item, int flags);
  void unmarkItem(ProjectItem *item, int flags);
  const QList<ProjectItem *> &displayQueue() const { return displayQueue_; }
  const QList<ProjectItem *> &statusQueue() const { return statusQueue_; }
  void projectPropertiesChanged(ProjectElement *node);

  bool canCut() const;
  bool canCopy() const;
  bool canPaste() const;
  bool canRename() const;
  bool canDelete() const;
  bool canUndo() const { return !undoHistory_.isEmpty(); }
  bool canRedo() const { return !redoHistory_.isEmpty(); }

  // A path that survives moving the project: a "$(Macro)/..." form for a
  // path below a macro of "Filename Replace Macros", else relative to the
  // project directory when one exists.
  static QString portablePath(const QString &projectDirectory, const QString &path, bool folder,
                              const std::function<QString(const QString &)> &macroValue,
                              const QStringList &macros);
  ProjectItem *addFile(ProjectItem *target, const QString &path, bool quiet);
  // A folder below the parent row; with a path a dynamic folder.  Null
  // when the parent holds a folder of that name already (reported).
  ProjectItem *addFolder(ProjectItem *parent, const QString &name, const QString &path, const QString &filter,
                         bool recurse, const QString &exclude);
  bool canAddFolder() const;
  // How the New Folder dialog runs (tests answer it).
  typedef std::function<int(QDialog *)> DialogRunner;
  static void setDialogRunner(DialogRunner runner);
  // Runs a dialog through the runner tests set, else modally.
  static int runDialog(QDialog *dialog);
  // The name a pasted node gets among the children of target.
  static QString pasteName(const ProjectElement *target, const QString &name);

  // The entries of the context menu of a row: object names of actions, a
  // section title as "#Title", "-" for a separator, ">" before a popup.
  QStringList contextMenuEntries(ProjectItem *item);
  // The context menu of a row, as it pops up.
  void fillContextMenu(QMenu &menu, QTreeWidgetItem *row);
  // Where a subclass adds its own entries for a row, after the others;
  // answers the menu.
  virtual QMenu *addPlatformMenuItems(QMenu *menu, ProjectItem *item, const QString &configuration);

  // Packaged solutions: the solution with its files in one archive.
  void packageSolutionTo(const QString &archivePath);
  // Where a packaged solution is unpacked (the user's choice; empty
  // cancels), and which of several solution files in it opens.
  typedef std::function<QString(const QString &startDirectory)> DirectoryChooser;
  static void setDirectoryChooser(DirectoryChooser chooser);
  typedef std::function<QString(const QString &directory)> SolutionChooser;
  static void setSolutionChooser(SolutionChooser chooser);

  // How a file opens in the editor with its caret at a line and column.
  typedef std::function<void(const QString &path, int line, int column)> TextFileOpener;
  static void setTextFileOpener(TextFileOpener opener);

  // The session file's element of the explorer: the open solution, project
  // and folder rows ("ProjectSessionItem" with the ";"-joined names down to
  // the row) and the source-control login while connected.
  void saveSession(QDomDocument &document, QDomElement &element, const QString &directory);
  void restoreSession(QDomDocument &document, QDomElement &element);
  ProjectItem *findItemByNamePath(QTreeWidgetItem *first, const QStringList &names, int i) const;
  void setSourceControlLogin(const QString &user, const QString &password);
  bool sourceControlConnected() const { return sourceControlConnected_; }
  QString sourceControlUser() const { return sourceControlUser_; }
  QString sourceControlPassword() const { return sourceControlPassword_; }

  // Source control.  Connecting asks the source-control system for the
  // provider of the solution's directory and logs in; while connected the
  // files and the solution show their states, which are queried through
  // the refresh timer, and the source-control actions follow the current
  // row.
  void connectSourceControl();
  void disconnectSourceControl();
  // Connected with a provider that accepted the login.
  bool sourceControlActive() const { return sourceControlConnected_ && sourceControlProvider_; }
  SourceCodeControlSystemProviderInterface *sourceControlProvider() const { return sourceControlProvider_; }
  QString sourceControlRoot() const { return sourceControlRoot_; }
  QString sourceControlSubDirectory() const { return sourceControlSubDirectory_; }
  // Queries the state of an item and of the queued items at or below its
  // directory, in one provider call: at once when the provider can answer
  // so, else through the background thread.
  void querySourceControlStatus(ProjectItem *item);
  void applySourceControlStatus(const QString &repositoryPath, const SourceCodeControlStatus &status);
  // A background query's result (the records of the directory queried for
  // the item at path); dropped unless it answers the query still out.
  void backgroundStatusArrived(int serial, const QString &path, const QString &directory, int result,
                               const QList<SourceCodeControlStatus> &records, const QString &output);
  // The queued items of kind Unknown at or below the directory answered
  // from the records (a file without one is not controlled).
  void queryQueuedInDirectory(const QList<ProjectItem *> &queue, const QString &directory,
                              const QList<SourceCodeControlStatus> &records);
  // The GUI thread's hold of the source-control lock: the background
  // thread's query is finished and delivered first, and status queries
  // wait while it is held.
  void takeSourceControlLock();
  void releaseSourceControlLock();
  bool sourceControlBusy() const { return sourceControlLockDepth_ > 0; }
  bool sourceControlThreadIdle() const { return sourceControlThreadIdle_; }
  void updateSourceControlActions();
  // Runs an operation code (command, Recursive, Immediate bits) on items.
  void runSourceControlCommand(int code, const QList<ProjectItem *> &items);
  bool performSourceControlOperation(int code, const QList<ProjectItem *> &items, bool withSetting);
  // The context menu's source-control entries for a row (as contextMenuEntries).
  QStringList sourceControlMenuEntries(ProjectItem *item) const;
  // The "Version Control" lines of this explorer's operations.
  const QStringList &sourceControlLog() const { return sourceControlLog_; }

  // Dynamic folders: new settings (the directory kept portable) and the
  // folder's rows made again from its files.
  void setDynamicFolder(ProjectItem *item, const QString &path, const QString &filter, bool recurse,
                        const QString &exclude);
  void applyDynamicFolder(ProjectItem *item, const QString &path, const QString &filter, bool recurse,
                          const QString &exclude);
  // The "Batch" popup of a project with batch-build configurations (as
  // contextMenuEntries).
  QStringList batchMenuEntries(ProjectItem *item) const;
  // A project row whose node batch-builds configurations in the current
  // build configuration, or a solution row with such a row below it.
  bool hasBatchBuildConfigurations(ProjectItem *item) const;
  // Copies a file that lies outside the project directory into it and
  // names it there; false when not copied.
  bool copyFileToProject(ProjectElement *node);
  // Copies the file a property names into the project and names it
  // "$(ProjectDir)/<name>"; false when not copied.
  bool importPropertyFile(ProjectElement *node, const PropertyClass *propertyClass, const QString &configuration);
  // Takes into the project what it uses from the installation: files named
  // below $(TargetsDir), file properties below $(TargetsDir) or $(TolmDir),
  // include directories below $(TargetsDir), and (with includeLocalFiles)
  // files outside their base directory; dynamic folders become regular.
  void importProjectFiles(ProjectElement *node, bool includeLocalFiles);
  // A drop on a row: uri lists add files and directories (as dynamic
  // folders), anything else moves the explorer's selection there.
  bool dropOnItem(ProjectItem *target, const QMimeData *drop);

  // Generated rows: the "Output Files" group and the dependencies of a
  // node's output, after the display settings; the size columns.
  void refreshChildren(ProjectItem *item);
  void refreshOutputFiles(ProjectElement *node, bool recursive);
  void removeDependencyRows(ProjectItem *item);
  void removeOutputFilesGroup(ProjectItem *item);
  // Called before a build and when the configuration changes: the sizes
  // now become the ones the next sizes are compared with.
  void rememberAllSizes();
  // After a build: every node's row reads its output and generated rows
  // again (through the refresh queue).
  void buildFinished();
  // One node's row reads its output, generated rows and label again
  // (through the refresh queue); nothing for a node without a row.
  void refreshNode(ProjectElement *node);
  // The rows the session named open that had not been made when it was
  // restored are opened once they are there; the others stay pending.
  void restoreItemStates();
  // Shows or hides the size columns after "Statistics Display" and marks
  // every row for its generated rows again.
  void showStatisticsColumns();
  // Whether a setting asks for output, dependency or size rows.
  static bool showsGeneratedRows();
  // Marks every node's row for its generated rows and its label.
  void markAllItems();
  // Marks every node's row with the update flags.
  void markAllItems(int flags);
  // Draws every row's label and picture again, as the options now say.
  void relabelAllItems();
  // Gives every property row its favourite's or its plain sort group and
  // sorts the tree again.
  void sortFavoriteProperties();
  // Each file row takes its star and sort group from the starred names again.
  void restarFiles();
  // With only the names shown, the name column takes the tree's width; with
  // the size or source-control columns beside it, it keeps the width of its
  // contents (or the width the user gave it, when wider) and the columns
  // after it scroll into view.
  void fitNameColumn();
  void scheduleNameColumnFit();

  // Opens a file row or generated file row in the editor.
  void openItem(ProjectItem *item);
  // How Shift+Return starts the external editor (tests record it).
  typedef std::function<void(const QStringList &command)> ProcessStarter;
  static void setProcessStarter(ProcessStarter starter);

  // What the explorer asks of the main window, which sits above it.  An
  // empty member falls back to: files open through the property windows'
  // opener, nothing edits or runs, and the IDE counts as idle.
  struct Host
  {
    // how: the file's "file_open_with" ("Text Editor", "Binary Editor",
    // "Web Browser", "Run File"; empty or "Default": the file type's own).
    std::function<void(const QString &path, const QString &how)> openFile;
    std::function<void(const QString &path)> editFile;
    std::function<void(const QString &path)> runFile;
    // Whether the file type of a path runs (a script).
    std::function<bool(const QString &path)> canRun;
    // Neither building nor debugging.
    std::function<bool()> isIdle;
    // The operations of the file type of a path (FileType::Operation bits,
    // its default operations in *defaults); -1 when no type knows it.
    std::function<int(const QString &path, int *defaults)> fileOperations;
    // The main window's tools popup, its tools aimed at a node, or at the
    // file path when there is no node.
    std::function<QMenu *(ProjectElement *node, const QString &path)> toolsMenu;
    // Offers the open editors whose files changed on disk for reloading
    // (after a source-control operation rewrote them).
    std::function<void()> refreshEditors;
    // Opens a solution file as the main window's solution.
    std::function<bool(const QString &path)> openSolution;
    // A solution failed to load: the reader's error (shown in the build
    // log).
    std::function<void(const QString &error)> loadFailed;
  };
  static void setHost(Host host);
  static const Host &host();
  // A property shown as favourite: "Favorites Grouped" set and the name in
  // "Favorite Properties".
  static bool isFavoriteProperty(const QString &name);

  struct HistoryRecord
  {
    ProjectItem *parentItem = nullptr;
    ProjectItem *childItem = nullptr;
    QString name;
    int kind = 0; // 0 removal, 1 addition, 2 rename
  };
  const QList<HistoryRecord> &undoHistory() const { return undoHistory_; }
  const QList<HistoryRecord> &redoHistory() const { return redoHistory_; }

public slots:
  // Compares the current file with its base revision.
  void vcsCompare();
  void vcsMerge();
  void refresh();
  void refresh(bool force);
  void currentChanged(QTreeWidgetItem *item);
  void contextMenuRequested(const QPoint &point);
  void startNameFiltering();
  void cancelNameFiltering();
  void nameFilterToggled();
  void filterTextChanged(const QString &text);
  void processFiltering();
  void collapseToSolutions() { collapseToKind(0); }
  void collapseToProjects() { collapseToKind(1); }
  void collapseToFolders() { collapseToKind(2); }
  void collapseToFiles() { collapseToKind(3); }
  void setActiveProject();
  void copy();
  void cut();
  void paste();
  void undo();
  void redo();
  void rename();
  void del();
  void removeSelectedItem();
  void itemRenamed(QTreeWidgetItem *item, int column);
  void excludeFromBuild(bool on);
  void open();
  void edit();
  void run();
  void runScript();
  // A file saved in the IDE: while connected to source control, the
  // provider hears of it and the file's state is queried again.
  void fileSaved(const Path &path);
  void packageSolution();
  void newFolderClicked();
  // Links an existing solution file into the selected node's solution.
  void importSolution();
  // Saves the solutions and opens the selected item's solution file as text.
  void editProjectFileAsText();
  // Writes the selected item's solution to a chosen file and opens that file.
  void saveProjectFileAs();
  void reloadDynamicFolder();
  void removeDynamicFolder();
  void dynamicFolderProperties();
  void importDynamicFolder();
  void importPackageFiles();
  void copyFileLocally();
  void editProperty();
  void importFileFromProperty();
  void openFileFromProperty();
  void openAll();
  void openInExplorer();
  void returnPressed(QTreeWidgetItem *item, Qt::KeyboardModifiers state);
  void setFlag(const QString &colour);
  void useForMemoryMap();
  void useForSectionPlacement();
  void useForLinkerScript();
  void useForRegisterDefinitions();
  void useForTargetScript();
  void useForThreadsScript();
  void toggleFavorite();
  // The node's properties in their dialog; changes made there and
  // cancelled are taken back (after asking).
  void focusProperties();
  void configurationsChanged(ProjectElement *node);
  // Double-click or Return: a property row is edited, others open.
  void itemActivated(QTreeWidgetItem *item);
  void checkProjectChanged();
  void refreshNext();
  void refreshSourceControlStatus();
  // Asks for the login until the provider accepts it or the user cancels.
  void configureSourceControl();
  // The repository explorer over the active provider, modal, under the
  // source-control lock.
  void vcsShowSourceControlExplorer();

signals:
  void solutionOpened(const QString &path);
  // A note for the main window's status bar.
  void message(const QString &text);
  // The project made active (shown bold), for the main window's selectors.
  void activeProjectChanged(ProjectElement *project);
  // Each line of the "Version Control" log as it is written (kind as for
  // logSourceControl), and a request to show that log.
  void sourceControlLogged(int kind, const QString &text);
  void showSourceControlLogRequested();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  bool event(QEvent *event) override;

private:
  void collapseToKind(int kind);
  void openAncestors(QTreeWidgetItem *item);
  void setAction(const QString &name, bool on);
  void relabelItem(ProjectItem *item);
  void watchSolutionFiles();
  bool unpackSolution(QString &path);
  void applyUpdates(ProjectItem *item);
  void takeOutItem(ProjectItem *item, ProjectItem *parent);
  void putBackItem(ProjectItem *item, ProjectItem *parent);
  // Drops the bookkeeping (queues, opened items, history) of the rows
  // below an item before they are deleted.
  void forgetItemsBelow(ProjectItem *item);
  static void convertToRegularFolder(ProjectElement *folder);
  // Removes what building the node made (before a file leaves the project).
  void cleanOutputs(ProjectElement *node);
  void useFileFor(const char *propertyName);
  bool propertyRowTarget(QTreeWidgetItem *row, ProjectElement *&node, const PropertyClass *&propertyClass,
                         QString &configuration) const;

  ProjectListView *tree_ = nullptr;
  bool nameColumnFitPending_ = false;
  SearchBox *searchBox_ = nullptr;
  QWidget *filterPanel_ = nullptr;
  TolmAction *nameFilterAction_ = nullptr;
  TolmAction *excludeFromBuildAction_ = nullptr;
  ProjectItem *activeItem_ = nullptr;
  QString shownConfiguration_ = QStringLiteral("Common");
  class Operations : public PropertyOperations
  {
  public:
    explicit Operations(ProjectWindow *window) : window_(window) {}
    void propertyChanged(PropertyValue *value) override;

  private:
    ProjectWindow *window_;
  } propertyOperations_{this};
  QList<HistoryRecord> undoHistory_;
  QList<HistoryRecord> redoHistory_;
  QSet<ProjectItem *> detachedItems_;
  ProjectElement *clipboardNode_ = nullptr;
  QString clipboardProjectDirectory_;
  QList<ProjectItem *> openedItems_;
  QList<ProjectItem *> displayQueue_;
  QList<ProjectItem *> statusQueue_;
  QTimer *filterTimer_ = nullptr;
  QTimer *refreshTimer_ = nullptr;
  // Name paths of rows the restored session had open that were not there.
  QList<QStringList> pendingOpenRows_;
  QFileSystemWatcher *watcher_ = nullptr;
  bool askingChanged_ = false;
  bool sourceControlConnected_ = false;
  QString sourceControlUser_, sourceControlPassword_;
  SourceCodeControlSystemProviderInterface *sourceControlProvider_ = nullptr;
  QString sourceControlRoot_, sourceControlSubDirectory_;
  QString sourceControlInformation_, sourceControlProviderName_;
  SourceCodeControlSystemProviderInterface *sourceControlCandidate_ = nullptr;
  QStringList sourceControlLog_;
  bool sourceControlActionsConnected_ = false;
  // A line of the "Version Control" log: kind 0 a message, 1 a warning,
  // 2 an error.
  void logSourceControl(int kind, const QString &text);
  void logSourceControlWarning(const QString &text) { logSourceControl(1, text); }
  void logSourceControlError(const QString &text) { logSourceControl(2, text); }
  SourceControlBackgroundUpdateThread *sourceControlThread_ = nullptr;
  int sourceControlLockDepth_ = 0;
  bool sourceControlThreadIdle_ = true;
  // The log group of the query out (empty when none) and its launch.
  QString sourceControlBackgroundGroup_;
  int sourceControlQuerySerial_ = 0;
  QElapsedTimer sourceControlQueryClock_;
  bool sourceControlPurgePending_ = false;
  QTreeWidgetItem *renaming_ = nullptr;
  EnvironmentSettings *settingsOwner_ = nullptr;
  int settingsConnection_ = -1;
};
