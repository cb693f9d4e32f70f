#pragma once
// The IDE's main window: the menu bar and tool bars the GUI description
// gives, the dock windows, the status bar, messages to the user and the
// restart request.

#include "FileTypes.h"
#include "PathMap.h"

#include <QMainWindow>
#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <set>
#include <memory>

class ElfFile;
class ElfDwarfFiles;
class LoadFileFactory;
class Actions;
class ClipboardRing;
class ClipboardRingWindow;
class FluentRibbon;
class GUIBuilder;
class TolmAction;
class TolmDockWindow;
class TolmToolBar;
class Tool;
class ExternalTool;
class WebSearchTool;
class QLabel;
class QToolButton;
class ProxyAction;
class EnvironmentPropertyValue;
class PropertyClass;
class PropertyValue;
class QComboBox;
class QMenu;
class TolmComboAction;
class HistoryManager;
class WindowGroup;
class ESContext;
class TolmScriptObject;
class BuiltinScript;
class MVSysESClass;
class BinaryFileESClass;
class ElfDwarfScriptObjects;
class BuildESClass;
class ScriptApprovalHook;
class TolmScriptSystem;
class BuildLog;
class OutputWindow;
class LocateInterface;
class LocationOpener;
class ProjectElement;
class Builder;
class Idler;
class Bookmark;
struct BuildFields;
class DownloadManager;
class HelpBrowser;
class HelpContentsWindow;
class HelpSystem;
class PackageManagerDialog;
class PackageSystem;
class PackageSystemPackageInfo;
class PackageUpdateIcon;
class DebugWindowHost;
class BreakpointWindow;
class QuickOpenDialog;
class DebuggerBreakpoint;
struct EditorEntry;
class LoadFileInterface;
class LoadFileList;
class SymbolicDebuggerInterface;
class TargetInterface;
class TolmProjectTargetInterfaceHelperFunctions;
struct DebugFields;
class ReleaseUpdateIcon;
class ProgressLabel;
class TextIconLabel;
class QTextStream;
class NewFileDialog;
struct NewFileTemplate;
class PrintInterface;
class QDialog;
class QPrinter;
class STAPLScriptRunner;
class TolmCodeEdit;
class BookmarksWindow;
class SessionObject;
class QDomDocument;
class QDomElement;
struct EditorFields;

class TolmWindow : public QMainWindow, public FileTypeHandler
{
  Q_OBJECT
  // The window's own state kept in the session file.
  Q_PROPERTY(QString buildConfiguration READ buildConfiguration WRITE setBuildConfiguration)
  Q_PROPERTY(QString activeProject READ activeProjectName WRITE setActiveProjectName)
  Q_PROPERTY(QString fileDialogInitialDirectory READ fileDialogInitialDirectory WRITE setFileDialogInitialDirectory)
  Q_PROPERTY(QString fileDialogDefaultFilter READ fileDialogDefaultFilter WRITE setFileDialogDefaultFilter)
  Q_PROPERTY(QStringList debugSearchPath READ debugSearchPath WRITE setDebugSearchPath)
  Q_PROPERTY(QStringList debugSearchFileMap READ debugSearchFileMap WRITE setDebugSearchFileMap)
public:
  TolmWindow(GUIBuilder *builder, const QString &templatesFile, QWidget *parent = nullptr);
  ~TolmWindow() override;

  static TolmWindow *instance();

  // The IDE's state: Idle, Building, Running or Stopped; NoState until the
  // first setState.
  enum State { Idle = 0, Building = 1, Running = 2, Stopped = 3, NoState = 4 };
  int state() const { return state_; }
  virtual void setState(int state);

  // What the target connection can do; the target layer answers these.
  // Answered from the connected target's capability flags, or from the
  // flags remembered for the target to connect (TolmWindowDebug.cpp).
  virtual bool isTargetConnected() const;
  virtual bool hasTargetConnection() const;
  virtual bool targetCanDebug() const;
  virtual bool targetAvailable() const;
  virtual bool targetCanExecute() const;
  virtual bool targetCanLoad() const;
  virtual bool targetCanAccessMemory(int, int) const;
  virtual bool targetCanVerify() const;
  virtual bool targetCanRestart() const;
  // Whether a solution is loaded, and whether the active project and the
  // explorer's current element can be debugged in the current
  // configuration; the project system answers these.
  virtual bool isSolutionLoaded() const;
  virtual bool isActiveProjectDebuggable() const;
  virtual bool isSelectionDebuggable() const;
  // The call frames of the stopped program and the selected one (-1 none).
  virtual int frameCount() const;
  int currentCallFrame() const { return callFrame_; }
  void setCurrentCallFrame(int frame) { callFrame_ = frame; }
  // Set while automatic stepping runs.
  bool isAutoStepping() const { return autoStepping_; }
  void setAutoStepping(bool on) { autoStepping_ = on; }

  // The actions of the window list, one per editor position (20 at most),
  // and the entry shown when no editor is open.
  static const QList<TolmAction *> &windowListActions();
  TolmAction *noOpenEditorsAction() const { return noOpenEditors_; }

  // Set first by the destructor: from then on events are passed on unseen.
  bool isClosing() const { return closing_; }
  // The cancel request of a long operation.
  bool isCancelRequested() const { return cancelRequested_; }
  void setCancelRequested(bool on) { cancelRequested_ = on; }

  // The GUI refresh after input: a 200 ms single shot, restarted by each
  // event the window sees.
  QTimer *guiUpdateTimer() { return &guiUpdateTimer_; }
  QLabel *clockLabel() const { return clock_; }

  // The forwarders of the editing commands: each passes its command on to
  // the focused widget, its parents or the current editor.
  ProxyAction *forwarder(const QString &command) const { return forwarders_.value(command); }

  // While Control is held (quick open), and while the modifier of the
  // next-editor shortcut is held (window cycling).
  bool isQuickOpen() const { return quickOpen_; }
  bool isCyclingModifierHeld() const { return cycling_; }

  // The browser history: Back and Forward are enabled by their lists.
  QStringList browseBackList() const { return backList_; }
  QStringList browseForwardList() const { return forwardList_; }
  void setBrowseHistory(const QStringList &back, const QStringList &forward);
  void updateBrowseActions();

  // The stop button of a long operation, in the status bar while it runs.
  void showStopButton();
  void removeStopButton();
  QToolButton *stopButton() const { return stopButton_; }

  // Menus and tool bars from the description, then the connections of the
  // commands this window carries out.
  void loadGUIConfiguration();
  void makeConnections();
  // The commands makeConnections ties to this window's slots by name.
  struct WiringRow
  {
    const char *command;
    const char *slot;
  };
  static const QList<WiringRow> &wiringTable();
  bool hasWiredSlot(const char *slot) const;
  static bool isStateManaged(const char *command);

  bool isRestartRequested() const { return restartRequested_; }
  void requestRestart();


  // The dock windows by their registered names.
  void registerDockWindow(const QString &name, TolmDockWindow *window);
  // The window registered under a name, made now if it was left for its
  // first use.
  TolmDockWindow *dockWindow(const QString &name) const;
  // The same when it is made already, else null.
  TolmDockWindow *madeDockWindow(const QString &name) const { return named_.value(name); }
  void hideWindow(TolmDockWindow *window);
  QList<TolmToolBar *> toolBars() const { return toolBars_; }
  // The command table.
  Actions *actions() const { return actions_; }
  FluentRibbon *ribbon() const { return ribbon_; }
  // The button at the menu bar's right end that shows or hides the ribbon.
  QToolButton *ribbonToggleButton() const { return ribbonToggle_; }
  FileTypeRegistry &fileTypes() { return fileTypes_; }
  // The file types' operations (TolmWindowFileTypes.cpp): view and edit
  // open an editor by the type's kind, view installs a package, load opens
  // a solution; run, compile and build are not handled here.
  bool onFileView(FileType *type, const Path &path, ProjectElement *element) override;
  bool onFileEdit(FileType *type, const Path &path, ProjectElement *element) override;
  bool onFileLoad(FileType *type, const Path &path, ProjectElement *element) override;
  bool onFileRun(FileType *type, const Path &path, ProjectElement *element) override;
  bool onFileCompile(FileType *type, const Path &path, ProjectElement *element) override;
  bool onFileBuild(FileType *type, const Path &path, ProjectElement *element) override;
  // The tools (TolmWindowTools.cpp): the built-in ones in their order, the
  // user's from the GUI description and $(TolmUserDir)/tools.xml, the web
  // searches; the "OpenWithMenu" offers them for a node or a location.
  void createTools();
  QList<Tool *> internalTools() const;
  QList<ExternalTool *> userTools() const;
  QList<WebSearchTool *> webSearchTools() const;
  QMenu *openWithMenu() const;
  QMenu *searchWithMenu() const;
  void setContextElement(ProjectElement *node);
  void setContextBookmark(const Bookmark &bookmark);
  // Plays STAPL scripts and keeps their output pane.
  STAPLScriptRunner *staplRunner() const { return stapl_.get(); }
  PathMap &pathMap() { return pathMap_; }
  QString templatesFile() const { return templatesFile_; }
  // The last message another instance sent.
  QString lastMessage() const { return lastMessage_; }

  // Whether the program may close, or a solution be replaced: nothing is
  // open in this frame that could be lost.
  virtual bool okToClose(const QString &operation);

  // The ten dock sites by their object names ("DockLeftTop" ...).
  WindowGroup *dockSite(const QString &name) const { return sites_.value(name); }
  QList<WindowGroup *> dockSites() const { return sites_.values(); }

  // Perspectives: the current one, the built-in list and the user's.
  QString perspective() const { return perspective_; }
  QStringList perspectiveNames() const;
  QToolButton *newPerspectiveButton(QWidget *parent, const QPixmap &icon, const QString &name);
  QToolButton *perspectiveButton(const QString &name) const { return perspectiveButtons_.value(name); }
  QComboBox *perspectiveCombo() const { return perspectiveCombo_; }
  // The show setting of a tool bar in a perspective, made on first use.
  EnvironmentPropertyValue *toolBarShowSetting(TolmToolBar *bar, const QString &perspective, bool fallback);
  bool isRestoringToolBars() const { return restoringToolBars_; }
  void storeSplitterStates();
  void restoreSplitterStates();

  // Off while a load or a perspective switch runs: no repainting.
  bool isDisplayEnabled() const { return displayEnabled_; }
  void setDisplayEnabled(bool on);

  // The environment keys changed since the options dialog opened.
  QStringList changedSettings() const { return changedSettings_; }
  virtual void clearChangedSettings() { changedSettings_.clear(); }
  bool fontsChanged() const { return fontsChanged_; }
  // The caption's product name: with " (ARM-GCC)" when the IDE builds
  // with an external GCC.
  QString productCaption() const;

  // Installs the IDE's script objects ("Tolm", "Script", "WScript",
  // "MVSys", "BinaryFile", "Build") in a new script context.
  virtual void initialiseScriptContext(ESContext *context);
  TolmScriptObject *scriptObject() const { return tolmScript_.get(); }
  // The script system that runs script files (command line, Run Script).
  TolmScriptSystem *scriptSystem() const { return scriptSystem_; }
  // Runs a script file named on the command line.  Opening a script
  // anywhere else (a session, a drop, another start) only shows it: a
  // script runs on an explicit Run command.
  bool openScriptFile(const QString &path);

  // The permanent items of the status bar by their setting's last word.
  QLabel *statusItem(const QString &name) const { return statusItems_.value(name); }

  // A file that holds only printable text (false when it cannot be read).
  static bool isTextFile(const QString &path);
  static bool isBuildOutputFile(const QString &path);

  // Builds (TolmWindowBuild.cpp).  The build transcript and the output
  // window that shows it; the targets of the build commands.
  BuildLog *buildLog() const;
  OutputWindow *outputWindow() const;
  void setBuildLog(BuildLog *log, OutputWindow *output);
  void addOutputPane(BuildLog *log, const QString &name, const QList<QAction *> &options = {});
  virtual ProjectElement *activeProject() const;
  virtual ProjectElement *currentElement() const;
  void setActiveProject(ProjectElement *project);
  void setCurrentElement(ProjectElement *node);
  // The node Compile acts on: the file of the editor that has the focus,
  // else the selection; and the command's state and text for it.
  ProjectElement *compileElement() const;
  void updateCompileCommand();
  // The Batch Build Configurations chooser for the node (a solution's list
  // is the one its projects inherit).
  void chooseBatchConfigurations(ProjectElement *node);
  QString buildConfiguration() const;
  void setBuildConfiguration(const QString &name);
  // The 29 build, clean and export commands in their order.
  struct BuildCommand
  {
    const char *action;
    enum Target { Solution, Project, Selection } target;
    enum Operation { Build, Clean, Export } operation;
    bool batch, rebuild, force, withDependencies, notLinkOnly, cleared;
  };
  static const QList<BuildCommand> &buildCommands();
  bool runBuild(const QString &title, ProjectElement *node, bool batch, bool rebuild, bool force,
                bool withDependencies, bool notLinkOnly, bool memorySummary, bool quiet);
  bool clean(ProjectElement *node, bool batch, bool withDependencies);
  bool exportBuild(ProjectElement *node, bool batch);
  int lastBuildResult() const;
  void setKeepLog(bool keep);
  bool keepsLog() const;
  LocateInterface *locateTarget() const;
  // The window whose results Locate Next and Locate Previous step through.
  void setLocateTarget(LocateInterface *target);
  // Ties the Find And Replace window to this window: its matches open
  // here, follow the edits made here, and become the locate target.
  void attachFindWindow(class FindWindow *window);
  // Where build results are shown in the editor; the editor windows install
  // theirs, else a plain code editor window shows the file.
  void setLocationOpener(LocationOpener *opener);
  LocationOpener *locationOpener() const;
  // The section summary of the built executable, added to the build log.
  void addMemorySummary(ProjectElement *node, const QString &configuration);
  // The lines of the last export, as the document it opened shows them.
  QStringList lastExport() const;
  // The 16 job builders.
  Builder **jobBuilders();
  // The build actions to build(int), each by its command number.
  void connectBuildCommands();

public slots:
  // The quick-open popup over the solution's files (null without a
  // solution: the open dialog ran instead).
  QuickOpenDialog *openQuickClicked();
  // The project open dialog at the solution's files.
  void openFromSolutionClicked();
  // The import of a uVision or EWARM project or workspace.
  void fileImportProjectClicked();
  // The debug search paths dialog.
  void debugEditSearchPaths();
  // Debug > Load Symbols / Unload Symbols: a program file's symbols added
  // to, or taken from, the running session's debugger.
  void debugLoadSymbols();
  void debugUnLoadSymbols();
  // The file name the load-symbols dialog starts with: the last one chosen.
  virtual QString lastSymbolFile() const { return lastSymbolFile_; }
  bool build(int command, bool memorySummary, bool quiet);
  bool build(int command);
  void buildActiveProject();
  bool buildAndRun();
  bool buildAndDebug();
  void cancelBuild();
  void clearAndShowBuildLog();
  void locateNext();
  void locatePrevious();
  void locateBookmark(const Bookmark &bookmark);
  void setBuildErrorCounts(int errors, int warnings, int notes);
  // The progress call of long operations (TolmWindowProgress.cpp): a text
  // opens an operation (nested ones nest), a null text reports progress,
  // done < 0 or done >= total ends the open one.
  void displayProgress(int done, int total, const char *text, const char *unit);
  void displayProgress2(int done, int total, const char *text, const char *unit, BuildLog *log);
  void displayProgress2(int done, int total, const char *text, const char *unit, BuildLog *log, bool blockInput);

public:
  // "999 ms", "1.9 s"; "2,500 bytes/sec".
  static QString progressTime(qint64 ms);
  static QString progressRate(qint64 ms, int count, const QString &unit);
  // The milliseconds clock of the progress display (tests give their own).
  static void setProgressClock(const std::function<qint64()> &clock);
  // The progress label while an operation is open, else none.
  static ProgressLabel *progressLabel();
  // The build indicator: cells 0 errors, 1 warnings, 2 notes.
  TextIconLabel *buildIndicator() const;
  static void buildErrorCounts(int &errors, int &warnings, int &notes);
  // " Building " while a build runs, " Built OK " after one without
  // diagnostics.
  void showBuildStateInIndicator(int previous, int state);
  // No build result yet (a solution was opened): the indicator is empty.
  void clearBuildIndicator();
  QLabel *newBuildIndicator(QWidget *parent);

signals:
  void fileLinesChanged(const Path &path, int line, int delta);

public:
  // SIGTERM and SIGHUP end the program as a normal quit does, without
  // questions: the layout, the session and the settings are saved first
  // (TolmWindowTermination.cpp); then the event loop ends (or `quit` runs).
  // Uninstalling restores the default actions.
  static void installTerminationSignals(TolmWindow *window, const std::function<void()> &quit = {});
  static void uninstallTerminationSignals();
  void saveForTermination();
  // The editor settings every code editor follows (TolmWindowEditorSettings.cpp):
  // the line numbers of the gutter.
  void applyEditorSettings(TolmCodeEdit *editor);
  // A "Text Editor/" setting changed: every open code editor follows.
  void editorSettingChanged(const QString &key);
  // At start-up: the recovery copies older than "Text Editor/Auto Recovery
  // Keep Time" are deleted and the code editors' shared settings read.
  void startEditorSettings();
  // The text of an editor's data tip, "expression = value" with a little
  // room each side (rich text), while the
  // session stands at a break and "Environment/Debugger/Show Data Tips" is
  // on, else empty.
  QString dataTip(const QString &file, int line, const QString &expression);
  static int lineNumberModeSetting();
  // The editor's bookmark toggle lists its line in the Bookmarks window, and
  // a bookmark deleted there clears its editor's mark (TolmWindowBookmarks.cpp).
  void connectEditorBookmarks(TolmCodeEdit *editor);
  // The numbered bookmarks and the commands within the active document.
  void connectBookmarkCommands(BookmarksWindow *bookmarks);
  // The lines of the last build's errors and warnings marked in the gutter
  // of every open editor of their files, or of one editor (TolmWindowBuildMarks.cpp).
  void markBuildResults();
  void markBuildResults(TolmCodeEdit *editor);

  // The debug session (TolmWindowDebug.cpp).  Start modes: bit 0 resets
  // the target (clear: attach), bit 1 downloads, bit 2 stops at the entry
  // point; 0 attach, 1 reset, 3 start, 7 step into, 11 run to main.
  virtual void debugStart(ProjectElement *project, const QString &configuration, int mode);
  virtual void connectTargetInterface(TargetInterface *target, bool promptOnError, ProjectElement *project,
                                      const QString &configuration);
  // The debugger of one debugged project; the simulator's and the ARM
  // targets' is the ARM debugger.  Owned by the caller.
  virtual SymbolicDebuggerInterface *createTargetDebugger(ProjectElement *project, const QString &configuration,
                                                          TargetInterface *target);
  // The target of that name ("sim" for the built-in simulator); null when
  // there is none.  The window keeps it.
  virtual TargetInterface *findTarget(const QString &name);
  virtual bool checkProjectBuilt(ProjectElement *project, const QString &configuration);
  virtual bool checkTargetProcessor(ProjectElement *project, const QString &configuration);
  virtual bool okToStopDebugging();
  LoadFileInterface *loadDebugFiles(ProjectElement *project, const QString &configuration, LoadFileList &files,
                                    QString &startAddress);
  void setStartupBreakpoints(ProjectElement *project, const QString &configuration);
  void refreshLoadFiles(LoadFileList &files);
  void downloadLoadFiles(LoadFileList &files, bool flag);
  bool verifyLoadFiles(LoadFileList &files, bool flag, bool reportSuccess, bool flag2);
  // One file from the Targets window: the target is reset for a download,
  // the file downloaded or verified, and the target let go.
  void downloadFile(LoadFileInterface *file, const QString &name);
  bool verifyFile(LoadFileInterface *file, const QString &name, bool reportSuccess, bool flag2);
  void selectLoadFileRecord(ProjectElement *project, const QString &configuration);
  void debugExecuteVerify(ProjectElement *project, const QString &configuration, bool execute);
  TargetInterface *targetInterface() const;
  // The open ELF files shared by the window's users; null once the window
  // is closing.
  ElfDwarfFiles *elfFiles() const;
  // The load-file formats of the window (ELF first); null once closing.
  LoadFileFactory *loadFileFactory() const;
  TolmProjectTargetInterfaceHelperFunctions *targetHelper() const;
  // The debugger the debug commands and windows talk to: the session's,
  // or none while nothing is debugged.
  virtual SymbolicDebuggerInterface *currentDebugger() const;
  // Makes the Project Explorer and makes it the IDE's project window.
  virtual class ProjectWindow *createProjectExplorer();
  // The debugged projects, in session order.
  int loadFileRecordCount() const;
  ProjectElement *loadFileRecordProject(int index) const;
  DebugWindowHost *debugWindowHost() const;
  // Finds the debug terminal and the target log once the dock windows are
  // made.
  void attachDebugWindows();
  // The source-code control system over the installation's providers,
  // kept as long as its owner.
  void createSourceControlSystem(QObject *owner);
  // The Targets window (null before it is made), the terminal emulator,
  // the ETM window and the import command.
  void createTargetWindows();
  // The Breakpoints window (null before the dock windows are made), its
  // commands and the session parts of the debugger windows.
  BreakpointWindow *breakpointWindow() const;
  void connectDebuggerWindows();
  // The call stack and threads windows follow the stop (or are emptied).
  void refreshCallWindows();
  // Sets the user's breakpoints in the current debugger: how many are set.
  int setUserBreakpoints();
  // Marks the entry of the breakpoint the program stopped at: one of those
  // the debugger reported hit, or, without them, the debugger's own stop.
  void markCurrentBreakpoint(const std::set<DebuggerBreakpoint *> &hit);
  // The debugger's breakpoints are gone: the entries forget them.
  void forgetUserBreakpoints();
  // A stopped session's call frames listed again under the backtrace
  // limit of the moment, and the debug windows with them.
  void applyBacktraceLimit();
  // Connects the outline, symbol browser and source navigator to the
  // editors, the active project and the loaded solution (once per window;
  // TolmWindowLanguage.cpp).
  void attachLanguageWindows();
  // The Project Explorer's source-control lines go to the output window's
  // "Version Control" pane.
  void attachSourceControlLog();
  // Brings up the output window's "Version Control" pane, made when needed.
  void showSourceControlLog();
  QString autoConnectTarget() const;
  void setAutoConnectTarget(const QString &name);
  // The place of the stop shown (the source file as found and its line).
  QString stopFile() const;
  int stopLine() const;
  // Shows where the program stopped: the source line in its editor, the
  // function in the status bar.
  void updateDebugState();
  // Shows call frame index (-1 none): its place, the variable windows for
  // it, the frame commands' states.
  void selectFrame(int index);
  // Deletes the breakpoint a run to the caret placed (at the stop that
  // follows it, or when the session ends).
  void liftRunToBreakpoint();
  // The symbol browser lists the debugger's programs during a session, and
  // lists them again at a stop after the set of programs changed
  // (TolmWindowDebugSymbols.cpp).
  void attachSymbolBrowserToDebugger();
  void noteLoadedPrograms();
  // The status bar's cycle counter (TolmWindowDebugCounter.cpp).
  void attachCycleCounter();
  void updateCycleCounter();
  // The target's interrupts to raise (TolmWindowDebugInterrupts.cpp).
  void attachInterrupts();
  void refreshInterrupts();
  void updateInterruptActions();
  // Which debugged project the debug commands work for
  // (TolmWindowDebugSwitch.cpp).
  void attachSwitchProject();
  void updateSwitchProject();
  void placeSwitchProjectMenu();
  QMenu *switchProjectMenu() const;
  TolmComboAction *switchProjectAction() const;
  // The Debug tool bar's call-stack selector, outermost frame first
  // (TolmWindowDebugWindows.cpp).
  TolmComboAction *callFrameAction() const { return callFrameSelector_; }
  void refreshCallFrameSelector();
  // Marks the stop line in the editor of its file (and no other line) while
  // the program is stopped (TolmWindowEditor.cpp).
  void showExecutionLine();
  // The solution's answers to the editors' method and include searches.
  void installEditorHooks();
  // Shows the source line (the stop line or a frame's) in its editor.
  virtual bool showSourceLine(const QString &path, int line);
  // The path of a program's source file as found here: the file itself
  // when it is there, the solution's file, the path map, the search paths,
  // else the file the user locates; empty when none is found or the path
  // is ignored.
  QString findSourceFile(const QString &path);
  // The same, with the path itself when no file is found.
  QString locateSourceFile(const QString &path);
  // True when a source file not found is ignored without asking.
  PropertyValue *missingSourceNotAsked();
  // "Environment/Build/Tool Chain Root Directory" as the default of the
  // projects' tool chain directory.
  void applyToolChainRoot();
  // Whether a debug start may connect the last connected target (it says
  // why not when it may not).
  bool autoConnectAllowed();
  void logTargetError(const QString &text);

public slots:
  void debugStartActiveClicked();
  void debugStepIntoActiveClicked();
  void debugResetActiveClicked();
  void debugAttachActiveClicked();
  void debugRunToMainClicked();
  void debugExecuteActiveClicked();
  void debugDownloadActiveClicked();
  void debugVerifyActiveClicked();
  void debugStartSelectedClicked();
  void debugStepIntoSelectedClicked();
  void debugResetSelectedClicked();
  void debugAttachSelectedClicked();
  void debugExecuteSelectedClicked();
  void debugVerifySelectedClicked();
  void debugGoClicked();
  void debugContinueClicked();
  void debugBreakClicked();
  // Steps into again at each stop while the command is on and the program
  // stops (TolmWindowDebugCommands.cpp).
  void debugAutoStepToggled(bool on);
  // The selector's item, outermost frame first, chosen.
  void callFrameSelected(int item);
  virtual void debugStopClicked();
  virtual void debugRestartClicked();
  void debugStepIntoClicked();
  void debugStepOverClicked();
  void debugStepOutClicked();
  void debugShowNextClicked();
  // The call frame shown, the caret's line run to or made the next
  // statement, source or disassembly (TolmWindowDebugCommands.cpp).
  void debugFrameUpClicked();
  void debugFrameDownClicked();
  void debugRunToClicked();
  void debugSetNextStatementClicked();
  void debugSwitchDebugModeClicked();
  void cycleCounterReset();
  void cycleCounterPause();
  void cycleCounterStart();
  quint64 cycleCount();
  void interruptPressed();
  void interruptSourceToggled(bool on);
  void switchProjectMenuAboutToShow();
  void switchProjectSelected(int index);
  void pollDebugger();
  void pollExternalDisconnection();
  // Debug Locate: the call stack from register values the user gives.
  void locateToAddress();
  // Shows the source line of a code address in an editor and the address in
  // the disassembly window; the disassembly window alone when the address has
  // no source line.  The program's state and the selected frame stay as they are.
  void locateToPC(unsigned address);
  // The Breakpoints window's New Breakpoint dialogs, from wherever the
  // focus is.
  void newSourceCodeBreakpoint();
  void newFunctionBreakpoint();
  void newDataBreakpoint();

signals:
  void preConnect();
  void onConnect();
  void onDisconnect();
  void startingDebugger(ProjectElement *project, const QString &configuration);
  void startingExecution();

public:
  // Packages and help: the registry and its downloads (made on first
  // use), the help system with its contents window and browser, and the
  // update notices of the status bar.
  DownloadManager *downloadManager();
  PackageSystem *packageSystem();
  void createHelpWindows();
  // The lines an ELF file's listing opens with: the file's ARM build
  // attributes.
  virtual void describeObjectFile(ElfFile &file, QStringList &lines);
  // The device chosen on a JTAG chain, kept by the active project.
  virtual void setJTAGDevice(int deviceType, int preIR, int postIR, int preDR, int postDR);
  void populateBrowserStrip();
  // Loads the installed packages from the packages directory setting and
  // fetches the available ones.
  void startPackageSystem();
  // Connects the project system's list of a solution's packages to the
  // check of that list (once).
  void connectSolutionPackageCheck();
  HelpSystem *helpSystem() const { return helpSystem_; }
  HelpContentsWindow *helpContentsWindow() const { return helpContents_; }
  HelpBrowser *helpBrowser() const { return helpBrowser_; }
  PackageUpdateIcon *packageUpdateIcon() const { return packageUpdateIcon_; }
  ReleaseUpdateIcon *releaseUpdateIcon() const { return releaseUpdateIcon_; }
  QString helpBrowserURL() const { return helpBrowserUrl_; }
  // How the package commands run the package manager (exec by default;
  // tests drive the wizard themselves) and choose package files.
  static void setPackageDialogRunner(const std::function<int(PackageManagerDialog &)> &runner);
  static void setPackageFileChooser(const std::function<QStringList(QWidget *, const QString &)> &chooser);

public slots:
  // The solution commands (SolutionCommands.cpp): open through the Project
  // Explorer after asking to close the loaded one, close after asking to
  // save it.
  void fileOpenSolutionClicked();
  void closeSolution();
  bool openSolution(const QString &path);
  void newProject();

  void showMessage(const QString &text);
  void showError(const QString &text);
  void showWarning(const QString &text);
  void showNote(const QString &text);
  void displayError(const QString &text);
  void updateGUI();
  // The window's caption: the solution, the product and the IDE's state.
  void updateCaption();
  void updateDebugActions();
  void exit();
  void showAllToolbars();
  void hideAllToolbars();
  // The tool strips of every dock window that has one, through each
  // window's own setting (kept across runs).
  void showDockToolbars();
  void hideDockToolbars();
  void viewFullScreenToggled(bool on);
  void exitFullScreenMode();
  // The start-up's last step before the event loop: icon size, tool-bar
  // layout, geometry and state as the last run left them; shows the window.
  void restoreWindowSettings();
  void toggleRibbon();
  void toggleStatusBar();
  void hideStatusBar();
  void showStatusBar();
  void browseIncreaseTextSize();
  void browseDecreaseTextSize();
  void setWebBrowserTextSize(int size);
  void browseLargestTextSize();
  void browseLargerTextSize();
  void browseMediumTextSize();
  void browseSmallerTextSize();
  void browseSmallestTextSize();
  void emit_invalidateDisplayWindows();
  void emit_invalidateMemoryWindows();
  void settingChanged(const QString &key);
  void cancelOperation();
  void webClearHistory();
  void reverseLayout();
  void copyStatusBarMessage();
  // The context menus of the status bar and of the help browser, from the
  // GUI description, at a global position.
  void showStatusBarMenu(const QPoint &globalPosition);
  void webBrowserContextMenuRequested(const QPoint &globalPosition);
  void toggleTargetDeviceStatusDisplay();
  void toggleBuildStatusDisplay();
  void toggleInsertOverwriteStatusDisplay();
  void toggleReadOnlyStatusDisplay();
  void toggleCaretPositionStatusDisplay();
  void toggleTimeDisplay();
  void toggleStatusBarSizeGrip();
  void handleMessage(const QString &message);
  void restart();
  void restoreDefaultWindowSettingsClicked();
  void restoreDefaultEnvironmentSettingsClicked();
  void keyboardMapClicked();
  void toolOptionsClicked();
  void findInFiles();
  void helpAboutClicked();
  void crashTestClicked();
  void setPerspective(const QString &name);
  void setPerspective();
  void activePerspectiveSelected(int index);
  void viewToggleDocks();
  void windowResetLayout();
  virtual void targetStopped();
  virtual void stopDebugging();
  void showDashboard();
  void focusWindowsWindow();
  void startRecording();
  void pauseRecording(bool on);
  void stopRecording();
  void cancelRecording();
  void playRecording();
  void linkHighlighted(const QString &link);
  void clearClipboard();
  virtual void closeAllLeft();
  virtual void closeAllRight();
  virtual void tabsSortAlphabetically();
  void showTranscript();
  void editorNextClicked();
  void editorPrevClicked();
  void runScript(const QString &path, const QString &name);
  void runScript();
  void toolbarVisibilityChanged(bool visible);

  // Package commands.
  void managePackages();
  void installPackages();
  void installPackages(const QStringList &names);
  int installMissingPackages(const QStringList &names);
  void updatePackages();
  void updatePackage(const QString &name);
  void reinstallPackages();
  void removePackages();
  void manualInstallPackages();
  void checkSolutionPackageDependencies(const QStringList &names);
  void refreshPackageDocs();
  void viewPackages();
  void packageFileInstalled(PackageSystemPackageInfo *info, const QString &file, const QString &title,
                            const QString &group);
  void packageRemoved(PackageSystemPackageInfo *info);
  // Help commands and the link dispatch of the help browser.
  void helpHelpClicked();
  void browseHome();
  void helpSyncContents();
  void helpReload();
  void focusURL(const QString &address);
  // Link dispatch (TolmWindowLinks.cpp): a link followed in the page the
  // help browser shows; commands, solutions and files open without asking
  // only from the system's own pages.
  void linkClicked(const QString &url);
  void linkClicked(const QString &url, const QStringList &words);
  void browseBack();
  void browseForward();
  void browseRefresh();
  void externalBrowserShowURL(const QString &url);
  void externalBrowserShowRedirect(const QString &topic);
  void sendMail(const QString &address, const QString &subject, const QString &body);
  void helpFAQClicked();
  void helpSuggestionClicked();
  void helpSupportClicked();
  void helpHomePageClicked();
  void downloadPackages();
  void browseOpenExternal();
  void helpSupportReportClicked();
  void openToolsDotXML();
  void openWithMenuAboutToShow();
  void openInFileEditor();
  void openInFileExplorer();
  void pageSetup();
  void printPreview();
  void print();
  void setBuildConfiguration(int index);
  void activeConfigurationMenuAboutToShow();
  void activeConfigurationSelected(int id);
  void activeProjectChanged(ProjectElement *project);
  void activeProjectMenuAboutToShow();
  void activeProjectSelected(int index);
  void activePerspectiveMenuAboutToShow();

public:
  // Whether a page is one of the system's own (the shipped help, the
  // generated package and search pages), whose links act unasked.
  bool isBuiltInPage(const QString &page) const;
  // The mailto link sendMail opens.
  static QString mailtoLink(const QString &address, const QString &subject, const QString &body);
  QString currentURL() const { return currentUrl_; }
  // Opens a file a link names (through the location opener).
  void openLinkedFile(const QString &path);
  // Dispatches a link of the IDE's own (a bookmark, a command), not of a page.
  void followInternalLink(const QString &url);
  // Shows the help's home page in the help browser when it was shown
  // without a page (from the event filter).
  void browserShown(QObject *watched);
  // Dispatches a link of a page shown outside the help browser (news,
  // dashboard feeds): commands and files open only after asking unless the
  // page is one of the system's own.
  void followLinkFromPage(const QString &url, const QString &page);
  // The support report (TolmWindowSupportReport.cpp).
  virtual void writeSupportReport(QTextStream &out);
  // A new unsaved text document named by the format's counter ("Report%1.txt").
  QWidget *showNewTextDocument(const QString &nameFormat, const QString &text);
  // The user tools file and the folders and files the menus name
  // (TolmWindowUserFiles.cpp).
  static const QString &defaultToolsText();
  // Where openInFileExplorer shows a folder (the desktop's file manager
  // unless a test records it).
  static void setFileManagerRunner(const std::function<bool(const QString &)> &runner);
  // Opens a text file in an editor.
  QWidget *openTextDocument(const QString &path);
  // The New File dialog with this product's templates, in their order.
  static QList<NewFileTemplate> newFileTemplates();
  virtual void showNewFileDialog(ProjectElement *target);
  virtual void prepareNewFileDialog(NewFileDialog *dialog);
  static void setNewFileDialogRunner(const std::function<int(NewFileDialog &)> &runner);
  // Printing (TolmWindowPrinting.cpp): the widget the commands print, and
  // how the page set-up and preview dialogs run and the printer is chosen
  // (tests answer them).
  PrintInterface *printableWidget() const;
  static void setPrintDialogRunner(const std::function<int(QDialog &)> &runner);
  static void setPrinterSetup(const std::function<bool(QPrinter &, QWidget *)> &setup);
  // The selectors (TolmWindowSelectors.cpp): the configurations of the
  // active project's solution without "Common", sorted; the projects of the
  // solution in their order.
  void createSelectors();
  QStringList buildConfigurationList() const;
  QList<ProjectElement *> solutionProjects() const;
  QComboBox *projectCombo() const { return projectCombo_; }
  QComboBox *configurationCombo() const { return configurationCombo_; }

public slots:

signals:
  void message(const QString &text);
  void invalidateDisplayWindows();
  void invalidateMemoryWindows();
  void messageHandled(const QString &message);
  void perspectiveChanged(const QString &name);
  void stoppingDebugger();

public:
  // Editors (TolmWindowEditors.cpp).  The code editors and the binary
  // editors in their opening order, and all of them by last activation.
  QList<TolmCodeEdit *> codeEditors() const;
  QList<QWidget *> binaryEditors() const;
  QList<QWidget *> editors() const;
  QList<QWidget *> editorsByActivation();
  // The editor showing a path, or null.
  QWidget *findEditor(const Path &path) const;
  TolmCodeEdit *findCodeEditByDebugPath(const Path &path) const;
  // The edit group (editors go there by default) and the group of a widget.
  WindowGroup *editGroup() const;
  static WindowGroup *groupOf(QObject *object);
  QWidget *currentGroupWidget(bool editGroup) const;
  QWidget *currentEdit(bool editGroup) const;
  TolmCodeEdit *currentCodeEdit(bool editGroup) const;
  TolmCodeEdit *newCodeEdit(QWidget *parent);
  void addEditor(QWidget *editor, WindowGroup *group);
  TolmCodeEdit *newTextDocument(const QString &nameTemplate);
  // A new untitled binary editor named name holding bytes, focused; null
  // without a binary editor.
  QWidget *newBinaryEditor(const QString &name, const QByteArray &bytes);
  // An editor's path, title and modified state (code or binary editor).
  static QString editorPath(QWidget *editor);
  static bool isEditorModified(QWidget *editor);
  // The Windows window (TolmWindowWindows.cpp): what it lists of an editor
  // (line count and size in bytes, negative when not known) and its
  // refresh when an editor's name, modified state or file changes.
  static EditorEntry windowsEditorEntry(QWidget *editor);
  void connectWindowsWindow(QWidget *editor);
  void refreshWindowsWindow();
  // How a binary editor is made: a widget with the properties "path" and
  // "modified" and the slots "load(QString)" and "save()"; without one,
  // binary files can't be opened.
  typedef std::function<QWidget *(QWidget *parent)> BinaryEditorFactory;
  static void setBinaryEditorFactory(BinaryEditorFactory factory);
  // The window-list actions the last refresh made visible.
  int listedEditorCount() const;
  // The undo (redo) drop-down's list of the current code editor.
  QWidget *undoListBox(bool redo);

  // The session file (TolmWindowSession.cpp): the windows that keep
  // per-solution state, by element name.
  void registerSessionObject(const QString &name, SessionObject *object);
  QMap<QString, SessionObject *> sessionObjects() const;
  static QString sessionFilePath(const QString &solutionPath);
  bool writeSessionFile(const QMap<QString, SessionObject *> &objects, const QString &path);
  bool readSessionFile(const QMap<QString, SessionObject *> &objects, const QString &path);
  // The names of the window properties the session file keeps.
  virtual QStringList sessionProperties() const;
  QString activeProjectName() const;
  void setActiveProjectName(const QString &name);
  QString fileDialogInitialDirectory() const;
  void setFileDialogInitialDirectory(const QString &directory);
  QString fileDialogDefaultFilter() const;
  void setFileDialogDefaultFilter(const QString &filter);
  QStringList debugSearchPath() const;
  void setDebugSearchPath(const QStringList &paths);
  QStringList debugSearchFileMap() const;
  void setDebugSearchFileMap(const QStringList &map);

public slots:
  TolmCodeEdit *openTextFile(const Path &path, int modState = 0, const QString &codec = QString(),
                             const QPixmap &icon = QPixmap(), WindowGroup *group = nullptr);
  QWidget *openBinaryFile(const Path &path, int modState = 0, const QPixmap &icon = QPixmap());
  QWidget *openFile(const Path &path, int modState = 0);
  void openFile(const Path &path, const QString &how);
  TolmCodeEdit *openFileAtLine(const Path &path, int column, int line);
  void newBlankFile();
  void pasteNewDocument();
  void goToHeader();
  void goToHeaderOpposite();
  void fileOpenFileClicked();
  void fileCloseClicked();
  void windowCloseAllClicked();
  void windowCloseFocused();
  void closeAllUneditedWindows();
  void windowSwitchPreviousClicked();
  void editorNextTabClicked();
  void editorPrevTabClicked();
  void editorDestroyed(QObject *object);
  void editorFocused();
  void editorRenamed();
  void editorSaved();
  void refreshWindowActions(QWidget *current);
  void selectEditorByIndex();
  void focusEdit(QWidget *editor);
  void updateEditInfo();
  void refreshEditors();
  // The check above over the editors of the given paths only.
  void refreshEditors(const QSet<QString> &paths);
  bool saveAll();
  void fileSaveAllClicked();
  void fileSaveAllAndExit();
  void undoMenuAboutToShow();
  void redoMenuAboutToShow();
  void undoMultiple(int index);
  void redoMultiple(int index);
  bool saveSession();
  void openLastProject();
  void projectHistoryChanged();
  // Takes the solution file New Project wrote as the loaded solution's file
  // and enters it in the projects' history.
  void enterNewProjectsSolution(const QString &path);
  void findInDocument();
  void findInProject();
  void findInSolution();
  void findTags(const QStringList &tags);
  void findFixmeTags();
  void findAttentionTags();
  void findLintTags();

signals:
  void fileSaved(const Path &path);

protected:
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dropEvent(QDropEvent *event) override;
  void changeEvent(QEvent *event) override;
  // Record the normal geometry (not while minimized, maximized or full
  // screen).
  void moveEvent(QMoveEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  EditorFields *editorFields() const;
  mutable EditorFields *editorFields_ = nullptr;
  void refreshEditorsOf(const QSet<QString> *paths);
  void updateEditorCommands(QWidget *focus);
  // The Find And Replace window, searching this window's editors and
  // solution; a request from the current editor's word or selection.
  class FindWindow *findWindow();
  bool findFromEditor(int scope);
  void fillUndoMenu(bool redo);
  void connectUndoDropDowns();
  // The drop-down commands of the tool bars, made before the bars are
  // filled; their menus, filled from the description, afterwards.
  void createDropdowns();
  void createFindLineEdit();
  void followConnectedTargetCommands();
  void applyShowContentsWhileSizing();
  // False when the page shown lacks the text.
  bool findInBrowserPage(const QString &text);
  void installDropdownMenus();
  // The View commands on the dock headings and the dock tool strips.
  void connectDockHeadingCommands();

protected:
  // Runs one build on the project system (a test records it instead).
  virtual int runProjectBuild(ProjectElement *node, const QString &configuration, int jobCount, Builder **builders,
                              Idler *idler, int flags, bool withDependencies, bool batch);
  // Runs a wired command's slot (a test records them instead).
  virtual void runWiredSlot(const char *slot);
  bool eventFilter(QObject *watched, QEvent *event) override;
  void timerEvent(QTimerEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  // Writes the window's settings; may throw.
  virtual void saveSettings();
  // The tool-bar layout, normal geometry and state into their settings.
  void saveWindowSettings();
  void applyLargeIcons();
  void applyErrorDisplayTimeout();
  void applySyncEditor();
  void applyBuildProgressDisplay();
  // The Project Explorer brought to the editor's file, when it follows it.
  void syncExplorerToEditor(QWidget *editor);

private:
  int runPackageManager(PackageManagerDialog &dialog);

  DownloadManager *downloadManager_ = nullptr;
  PackageSystem *packageSystem_ = nullptr;
  HelpSystem *helpSystem_ = nullptr;
  HelpContentsWindow *helpContents_ = nullptr;
  HelpBrowser *helpBrowser_ = nullptr;
  PackageUpdateIcon *packageUpdateIcon_ = nullptr;
  ReleaseUpdateIcon *releaseUpdateIcon_ = nullptr;
  QString helpBrowserUrl_;
  GUIBuilder *builder_;
  Actions *actions_ = nullptr;
  FluentRibbon *ribbon_ = nullptr;
  QString templatesFile_;
  bool restartRequested_ = false;
  QMap<QString, TolmDockWindow *> named_;
  QList<TolmToolBar *> toolBars_;
  FileTypeRegistry fileTypes_;
  std::unique_ptr<STAPLScriptRunner> stapl_;
  PathMap pathMap_;
  bool useMatchingRoots_ = true;
  QString lastSymbolFile_;
  QString lastMessage_;
  int state_ = NoState;
  bool closing_ = false;
  bool cancelRequested_ = false;
  TolmAction *noOpenEditors_ = nullptr;
  QAction *exitFullScreen_ = nullptr;
  QLabel *clock_ = nullptr;
  QTimer guiUpdateTimer_;
  int clockTimer_ = 0;
  int settingConnection_ = 0;
  QMap<QString, ProxyAction *> forwarders_;
  int callFrame_ = -1;
  bool autoStepping_ = false;
  TolmComboAction *callFrameSelector_ = nullptr;
  bool quickOpen_ = false;
  bool cycling_ = false;
  QStringList backList_, forwardList_;
  QString currentUrl_;
  QPointer<QToolButton> stopButton_;
  QMap<QString, WindowGroup *> sites_;
  QString perspective_;
  QMap<QString, QToolButton *> perspectiveButtons_;
  QComboBox *perspectiveCombo_ = nullptr;
  QToolButton *ribbonToggle_ = nullptr;
  QMap<QString, EnvironmentPropertyValue *> toolBarSettings_;
  QList<PropertyClass *> toolBarClasses_;
  bool restoringToolBars_ = false;
  // "Synchronize With Editor": the Project Explorer follows the editor in use.
  bool syncExplorer_ = false;
  // The geometry of the window shown normally, kept across runs.
  QRect normalRectangle_;
  // The normal geometry when the window was last maximized or made full
  // screen.
  QRect restoreRectangle_;
  bool displayEnabled_ = true;
  bool shownOnce_ = false;
  bool fontsChanged_ = false;
  bool externalGcc_ = false;
  QStringList changedSettings_;
  QMap<QString, QLabel *> statusItems_;
  QString hoveredLink_;
  QKeySequence recordShortcut_;
  std::unique_ptr<TolmScriptObject> tolmScript_;
  std::unique_ptr<BuiltinScript> builtinScript_;
  std::unique_ptr<MVSysESClass> mvsysScript_;
  std::unique_ptr<BinaryFileESClass> binaryFileScript_;
  // "ElfFile": one ELF file, shared by every script context.
  std::unique_ptr<ElfDwarfScriptObjects> elfDwarfScript_;
  std::unique_ptr<BuildESClass> buildScript_;
  std::unique_ptr<ScriptApprovalHook> consoleApproval_;
  TolmScriptSystem *scriptSystem_ = nullptr;
  BuildFields *buildFields() const;
  mutable BuildFields *build_ = nullptr;
  void fillConfigurationCombo(const QString &name);
  QComboBox *projectCombo_ = nullptr;
  QComboBox *configurationCombo_ = nullptr;
  int configurationIndex_ = 0;
  DebugFields *debugFields() const;
  mutable DebugFields *debug_ = nullptr;
  void deleteDebugFields();

public slots:
  // The project dialogs (TolmWindowProjects.cpp).
  void editProjectDependencies();
  void editBatchBuildConfigurations();
  void editProjectConfigurations();
  void viewProjectMacrosClicked();
  void addNewFileToSelection();
  void addNewFileToActiveProject();
  void addExistingFileToSelection();
  void addExistingFileToActiveProject();
  void addNewProjectToSolution();
  void findProject();
  // A chooser of the Targets window's connections, popped up over the editors.
  void findTargetConnection();
  void findBuildConfiguration();

public:
  // The "Add Existing Items" dialog: files chosen to be added to a node
  // through the Project Explorer.
  virtual void addExistingItems(ProjectElement *node);
  // How that dialog chooses files (tests answer it): parent, caption and
  // start directory to the chosen paths.
  static void setExistingItemsChooser(
      const std::function<QStringList(QWidget *, const QString &, const QString &)> &chooser);
  // The explorer learns of files saved here.
  void connectProjectExplorer();
  // Enables the project commands by the solution and the explorer's selection.
  void updateProjectCommands();
  // The Project Explorer's target commands reach the target, the build
  // check and the load files through this window.
  void connectTargetProjectExplorer(class SarnelProjectWindow *explorer);

public:
  // The quick search (TolmWindowQuickSearch.cpp): the search field of the
  // Standard tool bar; searchTolm() asks every provider below this window
  // for the field's text and shows the results in a "Search" list among
  // the editors, grouped by provider.
  QComboBox *searchField() const { return searchField_; }
  void quickSearchInto(const QString &text, HistoryManager *results);

public slots:
  void searchTolm();

private:
  void createSearchField();
  QComboBox *searchField_ = nullptr;

public slots:
  // Small commands of the current editor and group, the favourites, the
  // waypoints and removing the user data (TolmWindowCommands.cpp).
  void selectInFileExplorer();
  void copyFullPath();
  void closeOtherWindows();
  void newFile();
  void findSymbolClicked();
  void viewEditorProperties();
  void viewEnvironmentOptionsDialog(const QString &page);
  void viewWebBrowser();
  void binaryCompare();
  void addToFavorites();
  void viewProjectProperties();
  void waypointSnapPoint();
  // Records the caret's place as a waypoint, then opens the bookmark's place.
  void goToBookmarkWithSnapback(const Bookmark &bookmark);
  void waypointBack();
  void waypointForward();
  void removeAllUserDataClicked();
  // A new file comparison among the editors.
  void toolDiffClicked();

public:
  // The place the focused widget shows, as a favourite keeps it (none:
  // an empty location).
  Bookmark focusedLocation() const;
  // How binaryCompare asks for a file (a test answers instead): caption
  // -> the chosen path, empty when cancelled.
  static void setCompareFileChooser(const std::function<QString(QWidget *, const QString &)> &chooser);
  // Where removeAllUserDataClicked ends the program (quit by default).
  static void setQuitHandler(const std::function<void()> &handler);

  // Why no solution may close now: the project is being parsed or
  // searched (empty: nothing stops it); and the per-solution contents of
  // the other windows, cleared once the solution has closed
  // (TolmWindowSolutionState.cpp).
  QString closeRefusal() const;
  void clearSolutionWindows();

public slots:
  // The output pane menu ("LogMenu"): one item per pane.
  void logMenuAboutToShow();
  void logWindowSelected(int index);

  // The tool-bar menu ("ToolbarMenu"): one checked item per tool bar, then
  // Show All / Hide All Toolbars.
  void toolbarMenuAboutToShow();

protected:
  // A right click on a tool bar or dock area offers the View menu.
  QMenu *createPopupMenu() override;

private:
  void createLogMenu();
  void createToolbarMenu();
  // Closes the editors of the current group on one side of its current
  // one (-1 before it, 1 after it, in the order of its buttons).
  void closeEditorsBeside(int side);
  // The group of the window with the focus, else the edit group; the one
  // the window commands act on.
  WindowGroup *focusedOrEditGroup() const;

public:
  // The clipboard ring: what the editors cut and copy, shown by the
  // Clipboard Ring window, pasted from it and cycled by the editors
  // (TolmWindowClipboardRing.cpp).
  void attachClipboardRing(ClipboardRingWindow *view);
  ClipboardRing *clipboardRing() const { return clipboardRing_; }

public slots:
  // Edit > Clipboard > Clear Clipboard Ring.
  void clearClipboardRing();

private:
  void connectClipboardRing(TolmCodeEdit *code);
  ClipboardRing *clipboardRing_ = nullptr;
  QPointer<ClipboardRingWindow> clipboardRingView_;
};

// The crash dumps in the user's dump directory, oldest first: date, time,
// size and name.
QStringList crashDumpList();

// The dock windows of the frame, as placeholders where a window is not
// built yet.  With debuggerWindowsOnFirstUse the debugger's windows are
// made when they are first asked for: looked up by name (GUIBuilder's
// registry, dockWindow()), by one of their commands or by a perspective
// that shows them.
void createDockWindows(TolmWindow *window);
void createDockWindows(TolmWindow *window, bool debuggerWindowsOnFirstUse);
// The window registered under a name, made now when it was left for its
// first use; null when there is none.
TolmDockWindow *makeDockWindowOnFirstUse(TolmWindow *window, const QString &registeredName);
// The windows left for their first use that a perspective shows, made.
void makeDockWindowsShownIn(TolmWindow *window, const QString &perspective);
