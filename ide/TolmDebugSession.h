#pragma once
// The debug session of the main window: the connected target, the records
// of the projects being debugged (one per executable project, with its
// debugger and load files), the two timers, the debug terminal and the
// host that the debugger windows see.  TolmWindowDebug.cpp carries it out.

#include "DebugWindowHost.h"
#include "LoadFileList.h"
#include "ProjectLoadFileList.h"
#include "TargetIOServerHelperFunctions.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class ThreadsWindow;
class ProjectElement;

// Gives the Threads window the threads script and thread maximum of the
// project being debugged (TolmWindowDebugWindows.cpp).
void giveThreadsScript(ThreadsWindow *threads, ProjectElement *project, const QString &configuration);

class ARMElfDwarfFiles;
class DebugObjectEvaluator;
class DebugScriptObjectClass;
class DebuggerBreakpoint;
class QAction;
class QLabel;
class QActionGroup;
class QMenu;
class TolmComboAction;
class ElfDwarfLoadFileFactory;
class ElfDwarfFile;
class ProjectElement;
class SymbolicDebuggerInterface;
class TargetInterface;
class TargetInterfaceFactory;
class TolmProjectTargetInterfaceHelperFunctions;
class TolmWindow;
class TargetIOServerWindow;
class BuildLog;

// One project being debugged.
struct LoadFileRecord
{
  ProjectElement *project = nullptr;
  QString configuration;
  std::unique_ptr<SymbolicDebuggerInterface> debugger;
  // Empty, a symbol, "0x" and hexadecimal digits, or "0xffffffff" for none.
  QString startAddress;
  LoadFileList loadFiles;
};

// What the debugger windows see of the main window.
class TolmDebugWindowHost : public DebugWindowHost
{
  Q_OBJECT
public:
  explicit TolmDebugWindowHost(TolmWindow *window);
  bool isTargetConnected() const override;
  int state() const override;
  SymbolicDebuggerInterface *currentDebugger() const override;
  int currentCallFrame() const override;
  void openTextInNewEditor(const QString &namePattern, const QStringList &lines) override;
  void showError(const QString &text) override;
  void emitOnConnect() { emit onConnect(); }
  void emitOnDisconnect() { emit onDisconnect(); }
  void emitStartingDebugger(ProjectElement *p, const QString &c) { emit startingDebugger(p, c); }
  void emitStoppingDebugger() { emit stoppingDebugger(); }
  void emitStartingExecution() { emit startingExecution(); }
  void emitInvalidateDisplayWindows() { emit invalidateDisplayWindows(); }
  void emitInvalidateMemoryWindows() { emit invalidateMemoryWindows(); }

private:
  TolmWindow *window;
};

struct DebugFields : public ProjectLoadFileList, public TargetIOServerHelperFunctions
{
  explicit DebugFields(TolmWindow *window);
  ~DebugFields() override;

  // ProjectLoadFileList.
  bool loadAddress(uint32_t &address) override;
  LoadFileFactory *factory() override;
  LoadFileInterface *loadProjectFile(const Path &path, const QString &type, ProjectElement *project,
                                     const QString &configuration) override;
  // The shared ELF file of a path opened with the loading choices of the
  // project and configuration (the plain choices without them); HException
  // when it cannot be read.  Given back with files->close.
  ElfDwarfFile *openProjectElf(const Path &path, ProjectElement *project, const QString &configuration);
  // TargetIOServerHelperFunctions.
  void reportError(const QString &message, bool target) override;
  void programExited() override;
  void inputWanted() override;
  void outputWritten() override;
  void breakRequested(int value) override;
  void loadSymbols(const QString &path, unsigned address, const QString &expression) override;
  void unloadSymbols(const QString &path) override;
  // After symbols were loaded or unloaded: breakpoints and symbol browser.
  void refreshAfterSymbolChange();

  TolmWindow *window;
  std::unique_ptr<ARMElfDwarfFiles> files;
  std::unique_ptr<ElfDwarfLoadFileFactory> loadFileFactory;
  std::unique_ptr<TolmProjectTargetInterfaceHelperFunctions> helper;
  std::unique_ptr<TargetInterfaceFactory> targetFactory;
  // The scripts' "Debug" object: its evaluate asks the current debugger.
  std::unique_ptr<DebugObjectEvaluator> debugEvaluator;
  std::unique_ptr<DebugScriptObjectClass> debugScriptClass;
  // Targets made by name, kept until the window goes.
  std::vector<std::unique_ptr<TargetInterface>> madeTargets;
  TargetInterface *target = nullptr;
  std::vector<std::unique_ptr<LoadFileRecord>> records;
  LoadFileRecord *current = nullptr;
  // The program's command line (argv) given at the start, again on restart.
  QStringList programArguments;
  QTimer debugTimer;
  QTimer disconnectionTimer;
  QString autoConnectTarget;
  // The target last connected in this run, named by the disconnected label.
  QString lastTarget;
  unsigned autoConnectCapabilities = 0;
  bool showTerminalOnOutput = false;
  bool showTerminalOnInput = false;
  bool pollingDisconnection = false;
  bool exited = false;
  // The program reported its exit status through the debug I/O server; the
  // next stop ends the session with it.
  bool exitReported = false;
  int exitStatus = 0;
  // The debug I/O server was set up for this window's terminal.
  bool servesIO = false;
  // A session was begun on the records and not ended yet: a later stop (a
  // disconnect after the session) leaves a target that was left running
  // alone.
  bool sessionLive = false;
  TolmDebugWindowHost *host = nullptr;
  QPointer<TargetIOServerWindow> terminalWindow;
  QPointer<BuildLog> targetLog;
  // Where each stop is appended for tests of the running program (the
  // MORVALEN_DEBUG_STOP_LOG file), empty for none.
  QString stopLogFile;
  // The breakpoint of a run to the caret, and the debugger it was set in.
  DebuggerBreakpoint *runToBreakpoint = nullptr;
  SymbolicDebuggerInterface *runToDebugger = nullptr;
  // The debugger's programs the symbol browser last listed.
  QStringList listedPrograms;
  // The cycle counter: its label and actions, the target's count at the
  // last reset (moved on by each pause), the count shown while paused and
  // the target's count when it was paused.
  QLabel *cycleLabel = nullptr;
  QAction *cyclePause = nullptr, *cycleStart = nullptr, *cycleReset = nullptr;
  uint64_t cycleBaseline = 0, cyclePaused = 0, cycleAtPause = 0;
  // The interrupts: the submenu, its raise command, one entry per source
  // (its index in the data) and the index chosen, -1 for none.
  QMenu *interruptMenu = nullptr;
  QAction *raiseInterrupt = nullptr;
  // The "Switch Project" submenu and the "Active Debug Project" combo box.
  QMenu *switchProjectMenu = nullptr;
  TolmComboAction *switchProjectAction = nullptr;
  QActionGroup *interruptGroup = nullptr;
  QList<QAction *> interruptActions;
  int selectedInterrupt = -1;
};

// Ends the session of every record (the debuggers unload their symbols and
// end, the load files are released); the connection stays.
void endDebugSession(TolmWindow *window, DebugFields *fields);
// The ELF load files' patterns the executable extensions setting gives.
QString elfExecutablePatterns();
// The symbol browser gives back the file it keeps before the shared files
// go.
void releaseSymbolBrowserFile(TolmWindow *window);

// The debugger window for a dock entry (locals, globals, autos, the watch
// windows, the immediate window), null for the others.
class TolmDockWindow;
TolmDockWindow *createDebuggerWindow(TolmWindow *window, const QString &objectName, const QString &actionName);
// The windows that control and look into a session (breakpoints, call
// stack, threads, disassembly, trace, profile, registers, memory, frame
// buffer, calculator pad), each with its part of the session file; null for
// the others.
TolmDockWindow *createSessionControlWindow(TolmWindow *window, const QString &objectName, const QString &actionName);
// A watch window's part of the session file ("Watch<number>"), and its lines
// following the edits of the source.
class WatchWindow;
void registerWatchSession(TolmWindow *window, WatchWindow *watch, int number);

// How Debug Locate runs its dialog (exec by default; a test answers it).
class QDialog;
void setDebugLocateRunner(std::function<int(QDialog &)> runner);

// How the verify difference dialog runs after a failed verify (exec by
// default, also for null; a test answers it).
void setVerifyDifferenceRunner(std::function<int(QDialog &)> runner);

// How the debug search paths dialog runs (exec by default; a test answers
// it), and the file the import command imports (empty: the file dialog).
void setDebugSearchPathRunner(std::function<int(QDialog &)> runner);
// The file the "Locate" dialog of a missing source file answers (null:
// the file dialog; empty: cancelled).
class QWidget;
void setSourceFileChooser(
  std::function<QString(QWidget *parent, const QString &caption, const QString &directory, const QString &filter)>
    chooser);
void setImportProjectFileChooser(std::function<QString()> chooser);
// Shows the status bar's context menus in tests (null: exec).
class QPoint;
void setStatusMenuRunner(std::function<void(QMenu *, const QPoint &)> runner);
// How the Open From Solution dialog runs (exec by default; a test fills
// and answers it).
void setProjectOpenRunner(std::function<int(QDialog &)> runner);
