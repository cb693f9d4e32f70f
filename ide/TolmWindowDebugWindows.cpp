// The debugger windows of the main window that control and look into a
// session: breakpoints, call stack, threads, disassembly, trace, execution
// profile, the four registers and memory windows, the frame buffer and the
// calculator pad.  Each is made once with the other dock windows, keeps its
// state in the session file under its own element, and is told by the debug
// session what it needs (the user's breakpoints at each start and stop).

#include "TolmWindow.h"
#include <QHash>
#include <QComboBox>
#include "CallStackModel.h"
#include "TolmLineEdit.h"
#include "TolmComboAction.h"

#include "Bookmark.h"
#include "BreakpointWindow.h"
#include "CalcpadWindow.h"
#include "CallsWindow.h"
#include "DisassemblyCodeEdit2.h"
#include "DisassemblyWindow.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "ExecutionCountWindow.h"
#include "FrameBufferWindow.h"
#include "GUIBuilder.h"
#include "MemoryWindow.h"
#include "PendingChangesWindow.h"
#include "ProjectSystem.h"
#include "RegistersWindow.h"
#include "SessionObject.h"
#include "SymbolicDebuggerInterface.h"
#include "ThreadsWindow.h"
#include "TolmAction.h"
#include "TolmCodeEdit.h"
#include "TolmDebugSession.h"
#include "TraceWindow.h"
#include "VariableView.h"
#include "WatchWindow.h"

#include "WindowSession.h"

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QPointer>

#include <functional>

namespace {

// The editors' margins and Breakpoint Toggle command over the Breakpoints
// window's list (line numbers from 1; the editor's states are the list's).
class EditorBreakpointList : public QObject, public EditorBreakpoints
{
public:
  // Making the object is enough to put it in use: it registers itself as the list all editors ask,
  // and its QObject parent, the window, deletes it. The destructor does not touch list_, since by
  // the time a parent deletes its children its own members are already gone.
  explicit EditorBreakpointList(BreakpointWindow *window) : QObject(window), list_(window->model())
  {
    TolmCodeEdit::setBreakpoints(this);
  }
  ~EditorBreakpointList() override
  {
    // Unregisters only itself. If another list has been registered since, that one stays in place.
    if (TolmCodeEdit::breakpoints() == this)
      TolmCodeEdit::setBreakpoints(nullptr);
  }
  int breakpointState(const QString &path, int line, bool *trace) override
  {
    // The list reports the trace flag through a reference, while an editor may pass null when it
    // does not want it, so a local variable stands between the two.
    bool traced = false;
    const int state = list_->breakpointState(Path(path), line, traced);
    if (trace)
      *trace = traced;
    return state;
  }
  void setBreakpointState(const QString &path, int line, int state) override
  {
    // State 1 removes the breakpoint, and 2 and 3 go to the list as they are. Any other number is
    // ignored, so an unexpected value never reaches the cast to BreakpointState.
    if (state == 1)
      list_->setBreakpoint(Path(path), line, BreakpointDeleted);
    else if (state >= 2 && state <= 3)
      list_->setBreakpoint(Path(path), line, BreakpointState(state));
  }

private:
  BreakpointList *list_;
};

// The number in an action name such as "Memory3Window" (1 when none).
int windowNumber(const QString &actionName, const QString &prefix)
{
  // Reads the one character after the prefix: "Memory3Window" gives "3" and so 3, while
  // "MemoryWindow" gives "W", which toInt() turns into 0 and the next line into 1. Only one digit
  // is read, so numbers stay within 1 to 9.
  const int n = actionName.mid(prefix.size(), 1).toInt();
  return n < 1 ? 1 : n;
}

void openAt(TolmWindow *window, const Path &file, int line)
{
  // A position without a file is dropped here, so the signals connected to this function may pass
  // an empty path.
  if (!file.toString().isEmpty())
    window->locateBookmark(Bookmark(file.toString(), line));
}

} // namespace

// The project's threads script for the Threads window: the first file of
// type "Threads Script" below the project (depth first, not excluded from
// the build), else the first node named "threads.js", else the project's
// "debug_threads_script"; with the project's "debug_threads_max".
void giveThreadsScript(ThreadsWindow *threads, ProjectElement *project, const QString &configuration)
{
  // Run at each start of a session, so edits to the project count from the next start on. The
  // three sources are tried in turn and the first that yields a script wins; the path may still be
  // empty at the end and is handed over all the same.
  ProjectSystem *ps = ProjectSystem::instance();
  if (!ps || !project)
    return;
  QString path;
  // A std::function rather than auto, because the lambda has to name itself to recurse. It writes
  // its result to path by reference, and a true result unwinds every level at once, so later
  // matches cannot overwrite the first.
  std::function<bool(ProjectElement *)> below = [&](ProjectElement *node) {
    for (ProjectElement *child = ProjectSystem::firstChild(node); child; child = ProjectSystem::nextSibling(child)) {
      // All three tests apply to the node itself. A node that fails one of them is still searched
      // below, so a script nested under it can be found.
      if (ProjectSystem::isFile(child) && ps->fileType(child, configuration) == QLatin1String("Threads Script") &&
          !ps->isExcludedFromBuild(child, configuration)) {
        path = ps->path(child, configuration).absFilePath();
        return true;
      }
      if (below(child))
        return true;
    }
    return false;
  };
  // The fallbacks run only when no typed file was found. The node found by name is taken as it is,
  // without a look at its type or at whether the build excludes it.
  if (!below(project)) {
    if (ProjectElement *named = ps->findNode(project, QStringLiteral("threads.js")))
      path = ps->path(named, configuration).absFilePath();
    else {
      path = ps->expandedPropertyValue(project, QStringLiteral("debug_threads_script"), configuration);
      // A relative setting counts from the project's directory, not from the current one. The test
      // for empty matters, as QDir::filePath() would turn an empty name into the directory itself.
      if (!path.isEmpty() && QFileInfo(path).isRelative())
        path = QDir(ps->projectDirectory(project)).filePath(path);
    }
  }
  // A setting of "40" gives 40. An empty one or one that is not a number leaves ok false, and 0 or
  // a negative number fails the second test, so these all give 25.
  bool ok = false;
  const int most = ps->propertyValue(project, QStringLiteral("debug_threads_max"), configuration).toInt(&ok);
  threads->setProjectScript(ProjectSystem::nodeName(project), path, ok && most > 0 ? most : 25);
}

// Picks the window by objectName, connects its signals to the main window and ties its state to a
// session element where it has one. actionName matters only to the memory and registers windows,
// which share one objectName among their numbered copies. A name that is not handled here gives
// null.
TolmDockWindow *createSessionControlWindow(TolmWindow *window, const QString &objectName, const QString &actionName)
{
  DebugWindowHost *host = window->debugWindowHost();
  if (objectName == QLatin1String("$ide_breakpoint_window")) {
    auto *breakpoints = new BreakpointWindow(host, window);
    // The project and configuration are looked up each time the window asks, so a change of either
    // is followed without telling the window. Without an active project the answer is an empty
    // name.
    breakpoints->setExecutableProvider([window]() -> QString {
      ProjectSystem *ps = ProjectSystem::instance();
      ProjectElement *project = window->activeProject();
      return ps && project ? ps->outputFileName(project, window->buildConfiguration(), true) : QString();
    });
    QObject::connect(breakpoints, &BreakpointWindow::openSourceFile, window,
                     [window](const Path &file, int line) { openAt(window, file, line); });
    // The pointer is not kept on purpose: the constructor registers the object with the editors
    // and makes the window its owner.
    new EditorBreakpointList(breakpoints);
    // An entry that changes repaints its line in the editors of its file.
    QObject::connect(breakpoints->model(), &BreakpointList::sourceBreakpointStateChanged, window,
                     [window](const Path &file, int line) {
                       // The editors are searched for at each signal, so files opened later are
                       // covered. An empty file means every editor. An editor drops its states as
                       // a whole, which is why the line goes unused.
                       for (TolmCodeEdit *code : window->findChildren<TolmCodeEdit *>())
                         if (file.toString().isEmpty() || Path(code->filePath()) == file)
                           code->forgetBreakpointStates();
                       Q_UNUSED(line);
                     });
    // The functions given here capture the bare window pointer, so they may run only while that
    // window exists. The name is the element in the session file: changing it would orphan state
    // that is already saved.
    new WindowSession(
      window, breakpoints, QStringLiteral("Breakpoints"),
      [breakpoints](QDomDocument &d, QDomElement &e, const QString &dir) { breakpoints->save(d, e, dir); },
      [breakpoints](const QDomElement &e, const QString &dir) { breakpoints->restore(e, dir); },
      [breakpoints] { breakpoints->model()->removeAll(); });
    return breakpoints;
  }
  if (objectName == QLatin1String("$ide_calls_window")) {
    auto *calls = new CallsWindow(host, window);
    QObject::connect(calls, &CallsWindow::openSourceFile, window,
                     [window](const Path &file, int line) { openAt(window, file, line); });
    // The frame is set first, so that whatever the next two calls cause to be redrawn reads the
    // new index and not the one before.
    QObject::connect(calls, &CallsWindow::frameSelected, window, [window](int index) {
      window->setCurrentCallFrame(index);
      window->updateDebugState();
      window->emit_invalidateDisplayWindows();
    });
    // Toggle Breakpoint of its context menu sets a breakpoint in the
    // Breakpoints window's list.
    if (auto *breakpoints = qobject_cast<BreakpointWindow *>(window->madeDockWindow(QStringLiteral("Breakpoints"))))
      calls->setBreakpointList(breakpoints->model());
    // Whether the frames past main are listed is kept with the solution's
    // other window state; a solution without it lists them up to main.
    new WindowSession(
      window, calls, QStringLiteral("CallsWindow"),
      [calls](QDomDocument &, QDomElement &e, const QString &) {
        // Written as 1 or 0 and read back with toInt(). A missing attribute reads as an empty
        // string, hence 0, hence false, which is the same as the reset below.
        e.setAttribute(QStringLiteral("showFramesPastMain"), calls->showsFramesPastMain() ? 1 : 0);
      },
      [calls](const QDomElement &e, const QString &) {
        calls->setShowFramesPastMain(e.attribute(QStringLiteral("showFramesPastMain")).toInt() != 0);
      },
      [calls] { calls->setShowFramesPastMain(false); });
    return calls;
  }
  if (objectName == QLatin1String("$ide_threads_window")) {
    auto *threads = new ThreadsWindow(host, window);
    // After the window's own start: the session's project gives its script.
    QObject::connect(host, &DebugWindowHost::startingDebugger, threads,
                     [threads](ProjectElement *project, const QString &configuration) {
                       // Qt runs the slots of a signal in the order they were connected, so this
                       // comes after anything the constructor connected. With threads as the
                       // context object, the connection ends when that window is deleted.
                       giveThreadsScript(threads, project, configuration);
                     });
    QObject::connect(threads, &ThreadsWindow::errorReported, window,
                     [window](const QString &message) { window->displayError(message); });
    // The signal carries no line, so the file opens at its first one.
    QObject::connect(threads, &ThreadsWindow::openTextFile, window,
                     [window](const QString &path) { window->locateBookmark(Bookmark(path, 1)); });
    // Another set of frames makes the selected index meaningless: it could name a different
    // function or lie past the end. Selection therefore goes back to frame 0 before the other
    // windows are refreshed.
    QObject::connect(threads, &ThreadsWindow::framesChanged, window, [window] {
      window->setCurrentCallFrame(0);
      window->updateDebugState();
      window->emit_invalidateDisplayWindows();
    });
    return threads;
  }
  if (objectName == QLatin1String("$ide_disassembly_window")) {
    auto *listing = new DisassemblyWindow(host, window);
    // Its margin shows and sets breakpoints by address.
    if (auto *breakpoints = qobject_cast<BreakpointWindow *>(window->madeDockWindow(QStringLiteral("Breakpoints"))))
      listing->setBreakpointList(breakpoints->model());
    return listing;
  }
  if (objectName == QLatin1String("$ide_trace_window")) {
    auto *trace = new TraceWindow(host, window);
    // The window only reports an address. locateToPC() decides whether the source, the disassembly
    // listing or both show it, and the execution profile below relies on it in the same way.
    QObject::connect(trace, &TraceWindow::locateAddress, window, &TolmWindow::locateToPC);
    new WindowSession(
      window, trace, QStringLiteral("TraceWindow"),
      [trace](QDomDocument &d, QDomElement &e, const QString &) { trace->save(d, e); },
      [trace](const QDomElement &e, const QString &) { trace->restore(e); });
    return trace;
  }
  if (objectName == QLatin1String("$ide_execution_count_window")) {
    auto *counts = new ExecutionCountWindow(host, window);
    QObject::connect(counts, &ExecutionCountWindow::locateAddress, window, &TolmWindow::locateToPC);
    return counts;
  }
  if (objectName == QLatin1String("$ide_frame_buffer_window")) {
    auto *frame = new FrameBufferWindow(host, window);
    new WindowSession(
      window, frame, QStringLiteral("FrameBufferWindow"),
      [frame](QDomDocument &d, QDomElement &e, const QString &) { frame->saveSession(d, e); },
      [frame](const QDomElement &e, const QString &) { frame->restoreSession(e); });
    return frame;
  }
  if (objectName == QLatin1String("$ide_memory_window")) {
    // For "Memory3Window" n is 3, the title is "Memory &3", with the digit as its mnemonic, and
    // the session element is "Memory3". The number keeps the windows' saved states apart.
    const int n = windowNumber(actionName, QStringLiteral("Memory"));
    auto *memory = new MemoryWindow(host, QStringLiteral("Memory &%1").arg(n), window, actionName);
    new WindowSession(
      window, memory, QStringLiteral("Memory%1").arg(n),
      [memory](QDomDocument &d, QDomElement &e, const QString &) { memory->saveSession(d, e); },
      [memory](const QDomElement &e, const QString &) { memory->restoreSession(e); },
      [memory] { memory->resetSession(); });
    return memory;
  }
  if (objectName == QLatin1String("$ide_register_window")) {
    // Numbered as the memory windows are, but note the spelling: the title says "Registers" while
    // the session element is "Register1", "Register2" and so on. The element's name must stay as
    // it is for saved sessions to be found.
    const int n = windowNumber(actionName, QStringLiteral("Registers"));
    auto *registers = new RegistersWindow(host, QStringLiteral("Registers &%1").arg(n), window, actionName);
    new WindowSession(
      window, registers, QStringLiteral("Register%1").arg(n),
      [registers](QDomDocument &d, QDomElement &e, const QString &) { registers->saveSession(d, e); },
      [registers](const QDomElement &e, const QString &) { registers->restoreSession(e); },
      [registers] { registers->resetSession(); });
    return registers;
  }
  // This window and the calculator pad are made without the debug host, and nothing is connected
  // or registered for them here.
  if (objectName == QLatin1String("$ide_pending_changes"))
    return new PendingChangesWindow(window);
  if (objectName == QLatin1String("$ide_calcpad_window"))
    return new CalcpadWindow(window, QStringLiteral("$ide_calcpad_window"));
  return nullptr;
}

// Ties one watch window to the session element of its number, so each window needs a number of its
// own. Mind that saveSession() takes the element before the document, the reverse of the lambda's
// own parameters.
void registerWatchSession(TolmWindow *window, WatchWindow *watch, int number)
{
  new WindowSession(
    window, watch, QStringLiteral("Watch%1").arg(number),
    [watch](QDomDocument &d, QDomElement &e, const QString &dir) { watch->saveSession(e, d, dir); },
    [watch](const QDomElement &e, const QString &dir) { watch->restoreSession(e, dir); });
  // Watches keep their lines as the source is edited, as breakpoints do.
  QObject::connect(window, &TolmWindow::fileLinesChanged, watch, [watch](const Path &file, int line, int delta) {
    watch->editorLinesChanged(file.toString(), line, delta);
  });
}

BreakpointWindow *TolmWindow::breakpointWindow() const
{
  // Null when there is no such dock window or it is of another class. Each caller tests for that,
  // so the commands below simply do nothing then.
  return qobject_cast<BreakpointWindow *>(dockWindow(QStringLiteral("Breakpoints")));
}

// Passes on the result of the list's setBreakpoints(), or 0 when there is no Breakpoints window.
// The rows are refreshed afterwards, so that they show the state the list has after the attempt.
int TolmWindow::setUserBreakpoints()
{
  BreakpointWindow *breakpoints = breakpointWindow();
  if (!breakpoints)
    return 0;
  const int set = breakpoints->model()->setBreakpoints();
  breakpoints->refreshRows();
  return set;
}

void TolmWindow::markCurrentBreakpoint(const std::set<DebuggerBreakpoint *> &hit)
{
  if (BreakpointWindow *breakpoints = breakpointWindow()) {
    breakpoints->model()->showCurrentBreakpoint(hit);
    breakpoints->refreshRows();
  }
}

// Reads the frames of a stopped session again and keeps the selection as near as it can. If frame
// 12 was selected and 10 frames remain, frame 9 becomes current. With no frames left, qMax() keeps
// the upper bound at 0 instead of -1, so the bounds given to qBound() never cross.
void TolmWindow::applyBacktraceLimit()
{
  SymbolicDebuggerInterface *d = currentDebugger();
  if (!d || state() != Stopped)
    return;
  const int frame = currentCallFrame();
  d->refreshFrames();
  setCurrentCallFrame(qBound(0, frame, qMax(0, d->frameCount() - 1)));
  updateDebugState();
  emit_invalidateDisplayWindows();
}

void TolmWindow::forgetUserBreakpoints()
{
  if (BreakpointWindow *breakpoints = breakpointWindow()) {
    EnvironmentSettings *settings = EnvironmentSettings::instance();
    EnvironmentPropertyValue *clear =
      settings ? settings->option(QStringLiteral("Environment/Debugger/Clear Disassembly Breakpoint")) : nullptr;
    // Passes true only if the option exists, has some text and reads as true. Missing settings, a
    // missing option and an empty value all count as off.
    breakpoints->model()->forgetDebuggerBreakpoints(clear && !clear->valueText().isEmpty() && clear->toBool());
    breakpoints->refreshRows();
  }
}

// Joins the windows that were made separately, so the Breakpoints window must exist first: without
// it nothing below is installed, the memory and watch handlers included. The connections are plain
// ones, so a second call would make every command run twice.
void TolmWindow::connectDebuggerWindows()
{
  BreakpointWindow *breakpoints = breakpointWindow();
  if (!breakpoints)
    return;
  connect(this, &TolmWindow::fileLinesChanged, breakpoints->model(), &BreakpointList::editorLinesChanged);
  // The call stack and the disassembly listing made before: as they are
  // made later, they take the list then.
  if (auto *calls = findChild<CallsWindow *>())
    calls->setBreakpointList(breakpoints->model());
  if (auto *listing = findChild<DisassemblyWindow *>())
    listing->setBreakpointList(breakpoints->model());
  // The listings of opened files show and set breakpoints by address, under
  // the listing's name.
  QPointer<BreakpointList> model(breakpoints->model());
  // These functions are kept in a shared place and may outlive the window, hence the QPointer,
  // copied into each of them. Once the list is gone the state reads as 1, the number that stands
  // for no breakpoint in the editors' list as well.
  DisassemblyCodeEdit2::addressBreakpoints().state = [model](const QString &expression, bool *trace) {
    bool traced = false;
    const int state = model ? int(model->expressionBreakpointState(expression, traced)) : 1;
    if (trace)
      *trace = traced;
    return state;
  };
  DisassemblyCodeEdit2::addressBreakpoints().set = [model](const QString &file, int line, const QString &expression,
                                                          int state) {
    if (model)
      model->setBreakpoint(Path(file), line, expression, BreakpointState(state));
  };
  // The editors are listed anew at each change, so listings opened later are repainted too. Other
  // kinds of editor fail the cast and are passed over.
  connect(breakpoints->model(), &BreakpointList::changed, this, [this] {
    for (QWidget *editor : editors())
      if (auto *listing = qobject_cast<DisassemblyCodeEdit2 *>(editor))
        listing->update();
  });
  // The Breakpoints window's own commands.
  static const struct
  {
    const char *command;
    // This pointer type takes only methods without arguments or result. A row with a null slot is
    // connected through the lambda at the end of the loop instead.
    void (BreakpointWindow::*slot)();
  } rows[] = {
    {"BreakpointDeleteAll", &BreakpointWindow::deleteAllBreakpoints},
    {"BreakpointEnableAll", &BreakpointWindow::enableAllBreakpoints},
    {"BreakpointDisableAll", &BreakpointWindow::disableAllBreakpoints},
    {"BreakpointEnableGroup", &BreakpointWindow::enableBreakpointGroup},
    {"BreakpointDisableGroup", &BreakpointWindow::disableBreakpointGroup},
    {"BreakpointGoToNext", &BreakpointWindow::nextBreakpoint},
    {"BreakpointGoToPrev", &BreakpointWindow::previousBreakpoint},
    {"BreakpointNewGroup", nullptr},
    {"BreakpointDeleteGroup", &BreakpointWindow::deleteBreakpointGroup},
    {"BreakpointProperties", &BreakpointWindow::breakpointProperties},
  };
  for (const auto &row : rows) {
    // Commands are found by their object name, so they must be registered before this runs. One
    // that is not found is skipped without a message.
    auto *action = qobject_cast<QAction *>(GUIBuilder::findObject(QString::fromLatin1(row.command)));
    if (!action)
      continue;
    if (row.slot)
      connect(action, &QAction::triggered, breakpoints, row.slot);
    else
      connect(action, &QAction::triggered, breakpoints, [breakpoints] { breakpoints->newBreakpointGroup(); });
  }
  // Locate Memory of the variable and registers windows: the most recently
  // used memory window, else the first one, shows the bytes.
  QPointer<TolmWindow> self(this);
  // Decided at each use, not once, so it follows the user from one memory window to another. It
  // can still give null, when this window is gone or there is no "Memory1", and both handlers
  // below test for that.
  auto memoryToShow = [self]() -> MemoryWindow * {
    if (!self)
      return nullptr;
    if (MemoryWindow *memory = MemoryWindow::mostRecent())
      return memory;
    return qobject_cast<MemoryWindow *>(self->dockWindow(QStringLiteral("Memory1")));
  };
  // Variables give their address and size as text, registers give them as numbers, so the two
  // handlers call different overloads of update().
  VariableView::setMemoryLocator([memoryToShow](const QString &address, const QString &size) {
    if (MemoryWindow *memory = memoryToShow()) {
      memory->showWindow();
      memory->update(address, size);
    }
  });
  RegistersWindow::setLocateMemoryHandler([memoryToShow](uint32_t address, uint32_t size) {
    if (MemoryWindow *memory = memoryToShow()) {
      memory->update(unsigned(address), unsigned(size));
      memory->showWindow();
    }
  });
  // Add To Watch of the registers windows: the active watch window, else
  // the first one, watches the register under its name.
  RegistersWindow::setAddToWatchHandler([self](const QString &expression, const QString &name) {
    // The handler is static and can be called after this window is gone, so self is tested before
    // it is used.
    if (!self)
      return;
    WatchWindow *watch = WatchWindow::activeWatchWindow();
    if (!watch)
      watch = qobject_cast<WatchWindow *>(self->dockWindow(QStringLiteral("Watch1")));
    if (!watch)
      return;
    // The name goes before the expression here, the other way round from the handler's own
    // parameters.
    watch->addWatch(QString(), 0, name, expression);
    watch->showWindow();
  });
  // Export To Binary Editor of the memory windows.
  MemoryWindow::setBinaryEditorOpener([self](const QString &name, const QByteArray &bytes) {
    if (self)
      self->newBinaryEditor(name, bytes);
  });
}

// Shows the address in the source where a line is known, and moves the disassembly listing to it
// if there is one. The listing comes to the front only when the source could not be shown or the
// user was already working in it.
void TolmWindow::locateToPC(unsigned address)
{
  SymbolicDebuggerInterface *d = currentDebugger();
  if (!d)
    return;
  QString program, file;
  const int line = d->lineOfAddress(address, program, file);
  auto *listing = qobject_cast<DisassemblyWindow *>(GUIBuilder::findObject(QStringLiteral("$ide_disassembly_window")));
  // Read before the source is shown, because showing it can move the focus to an editor and the
  // user's place in the listing would be lost.
  QWidget *focus = QApplication::focusWidget();
  const bool listingFocused =
    listing && listing->isVisible() && focus && (focus == listing->view() || listing->view()->isAncestorOf(focus));
  // A line of 0 or less means that the address has no source, and showSourceLine() is then not
  // called at all.
  const bool sourceShown = line > 0 && showSourceLine(locateSourceFile(file), line);
  if (!listing)
    return;
  // Done even when the source is shown and the listing stays in the background, so that it is at
  // the right place when the user turns to it.
  listing->showAddress(listing->view(), address, false);
  if (!sourceShown || listingFocused) {
    listing->showWindow();
    listing->focusWindow();
    listing->view()->setFocus();
  }
}

void TolmWindow::newSourceCodeBreakpoint()
{
  if (BreakpointWindow *breakpoints = breakpointWindow())
    breakpoints->newSourceCodeBreakpoint();
}

void TolmWindow::newFunctionBreakpoint()
{
  if (BreakpointWindow *breakpoints = breakpointWindow())
    breakpoints->newFunctionBreakpoint();
}

void TolmWindow::newDataBreakpoint()
{
  if (BreakpointWindow *breakpoints = breakpointWindow())
    breakpoints->newDataBreakpoint();
}

void TolmWindow::refreshCallWindows()
{
  SymbolicDebuggerInterface *d = currentDebugger();
  // True only for a stopped session with at least one frame. A running or ended session and an
  // empty stack all take the clearing path.
  const bool frames = state() == Stopped && d && d->frameCount() > 0;
  refreshCallFrameSelector();
  // A call stack not made yet has nothing to clear.
  auto *calls = frames ? qobject_cast<CallsWindow *>(GUIBuilder::findObject(QStringLiteral("$ide_calls_window")))
                       : findChild<CallsWindow *>();
  if (calls) {
    // The rows are built before one of them is selected. Since frames is true, frameCount() is at
    // least 1 and the upper bound is never negative.
    if (frames) {
      calls->updateDisplay();
      calls->selectFrame(qBound(0, currentCallFrame(), d->frameCount() - 1));
    } else {
      calls->clear();
    }
  }
  for (ThreadsWindow *threads : findChildren<ThreadsWindow *>())
    threads->invalidate();
}

// Lists the frames from the highest index down to 0, so an item and its frame add up to n - 1:
// with 5 frames, item 0 is frame 4 and item 4 is frame 0. callFrameSelected() undoes the same sum,
// so a change of order has to be made in both.
void TolmWindow::refreshCallFrameSelector()
{
  TolmComboAction *selector = callFrameSelector_;
  if (!selector)
    return;
  selector->clear();
  SymbolicDebuggerInterface *d = currentDebugger();
  const int n = state() == Stopped && d ? d->frameCount() : 0;
  QString message;
  if (n > 0) {
    // The texts the call stack window gives its function column.
    CallStackModel::Settings settings;
    if (auto *calls = qobject_cast<CallsWindow *>(GUIBuilder::findObject(QStringLiteral("$ide_calls_window"))))
      settings = calls->settings();
    // Set on a copy, so the call stack window keeps its own choice. The selector lists every
    // frame, so it needs texts for those the window may be hiding too.
    settings.pastMain = true;
    // Keyed by frame index and not by row position, because the rows need not match the frames one
    // to one.
    QHash<int, QString> texts;
    for (const CallStackRow &row : CallStackModel::build(d, 0, settings))
      texts.insert(row.frameIndex, CallStackModel::text(row, CallStackModel::Function, d, settings));
    for (int i = n - 1; i >= 0; --i) {
      // A frame without a function name (the call stack window's row says
      // "(Unknown function)") is named by its address.
      QString function, returnType, file;
      int line = 0;
      uint32_t pc = 0, sp = 0;
      d->describeFrame(d->frame(i), function, returnType, file, line, pc, sp);
      QString text;
      // A named frame that has no row falls back to its plain name, so "main" is shown as
      // "main()".
      if (function.isEmpty())
        text = tr("Unknown function at ") + d->codeAddressText(pc);
      else
        text = texts.value(i, function + QStringLiteral("()"));
      selector->insertItem(text);
    }
    // With 5 frames and frame 1 current, this selects item 5 - 1 - 1 = 3. An index out of range is
    // first brought into 0 to n - 1.
    selector->setCurrentItem(n - qBound(0, currentCallFrame(), n - 1) - 1);
  } else {
    message = state() == Stopped ? tr("No calls") : state() == Running ? tr("Running...") : tr("Not debugging");
  }
  // The message is still empty when there are frames, so the same two steps also clear what an
  // earlier state left behind.
  selector->setBadge(message);
  for (QComboBox *box : selector->comboBoxes())
    box->setPlaceholderText(message);
}

void TolmWindow::callFrameSelected(int item)
{
  SymbolicDebuggerInterface *d = currentDebugger();
  if (!d || state() != Stopped)
    return;
  // The count is taken anew, since the frames may have changed after the list was filled. An item
  // outside it, such as the -1 of an empty selection, is ignored. With 5 frames, item 3 gives
  // frame 5 - 3 - 1 = 1.
  const int n = d->frameCount();
  if (item < 0 || item >= n)
    return;
  selectFrame(n - item - 1);
}

