// The main window's debug session: connecting a target, starting a session
// in one of its modes, loading and downloading, polling the running
// program, showing where it stopped, the run-control commands, stopping
// and restarting.
#include "TolmWindow.h"
#include <QPointer>
#include <QSignalBlocker>
#include "TolmComboAction.h"
#include "Actions.h"

#include "CallStackExtent.h"
#include "CallsWindow.h"

#include "ARMDebugger.h"
#include "ARMElfDwarfFiles.h"
#include "ARMProjectSystem.h"
#include "ElfDwarfFile.h"
#include "ARMTargetInterface.h"
#include "ARMAdapterTargetInterfaceFactory.h"
#include "AutosWindow.h"
#include "DebugLocateDialog.h"
#include "GlobalsWindow.h"
#include "ImmediateWindow.h"
#include "LocalsWindow.h"
#include "VariableWindow.h"
#include "WatchWindow.h"
#include "Bookmark.h"
#include "BuildLog.h"
#include "Builder.h"
#include "Idler.h"
#include "PropertyValueGroupClass.h"
#include "DebuggerBreakpoint.h"
#include "DebuggerBreakpointFailure.h"
#include "DebugObjectEvaluator.h"
#include "DebugScriptObjectClass.h"
#include "ElfDwarfLoadFileFactory.h"
#include "LoadFileDisassemblyCodeEdit.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "EvaluationContext.h"
#include "ExpressionValue.h"
#include "ParserException.h"
#include "Frame.h"
#include "GUIBuilder.h"
#include "ScriptWindow.h"
#include "JavaScriptConsole.h"
#include "HException.h"
#include "LoadAddressDialog.h"
#include "LoadFileInterface.h"
#include "OutputWindow.h"
#include "ProjectElement.h"
#include "ProjectSystem.h"
#include "MemoryMap.h"
#include "StandardProjectSystem.h"
#include "SarnelWindowARMDebugger.h"
#include "SymbolicDebuggerInterface.h"
#include "SymbolsWindow.h"
#include "ConciseBuilder.h"
#include "BuildLogEvents.h"
#include "SystemMacros.h"
#include "TargetIOServer.h"
#include "TargetIOServerTerminalModel.h"
#include "TargetIOServerWindow.h"
#include "TargetInterface.h"
#include "ThreadsWindow.h"
#include "TargetWindow.h"
#include "TolmAction.h"
#include "TolmCodeEdit.h"
#include "TolmDebugSession.h"
#include "TolmDialog.h"
#include "TolmDockWindow.h"
#include "DisassemblyCodeEdit.h"
#include "DisassemblyWindow.h"
#include "TraceWindow.h"
#include "TolmMessageBox.h"
#include "TolmProjectTargetInterfaceHelperFunctions.h"
#include "LoadFileSections.h"
#include "TargetInterfacePropertyValue.h"
#include "TargetMemoryInterface.h"
#include "VerifyDiffDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>

namespace {

// Null when no object has this name or the object is not a QAction, so callers test the result
// before using it.
QAction *command(const char *name) { return qobject_cast<QAction *>(GUIBuilder::findObject(QString::fromLatin1(name))); }

bool debugSetting(const char *key, bool fallback)
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *v = settings ? settings->option(QString::fromLatin1(key)) : nullptr;
  // An option that exists but holds empty text counts as not set and gives the fallback, just as a
  // missing one does.
  return v && !v->valueText().isEmpty() ? v->toBool() : fallback;
}

// With "Show Transcript On Load" the target's log is shown as a load
// starts (emptied first when asked).
void showTargetTranscript(OutputWindow *output, BuildLog *targetLog, bool clear)
{
  if (!debugSetting("Debugging/Show Transcript On Load", false))
    return;
  // debugStart asks for the clearing so that each session begins with an empty log;
  // debugExecuteVerify does not, and its output follows what is already there.
  if (clear && targetLog)
    targetLog->clear();
  if (output) {
    output->showLog(QStringLiteral("&Target"));
    output->showWindow();
  }
}

QString projectValue(ProjectElement *project, const char *name, const QString &configuration, bool expand = true)
{
  ProjectSystem *ps = ProjectSystem::instance();
  if (!ps || !project)
    return QString();
  const QString key = QString::fromLatin1(name);
  // Expansion replaces the macros in the value. Callers that compare with a fixed word such as Yes
  // or No often pass false and read the value as it is stored.
  return expand ? ps->expandedPropertyValue(project, key, configuration) : ps->propertyValue(project, key, configuration);
}

// The installation directory: the parent of the program's bin.
QString installDirectory()
{
  const QString macro = SystemMacros::instance() ? SystemMacros::instance()->systemMacro(QStringLiteral("TolmDir"))
                                                 : QString();
  if (!macro.isEmpty())
    return macro;
  // The path is not tidied: for a program in /opt/x/bin the result is /opt/x/bin/.., which names
  // the parent directory all the same.
  return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral(".."));
}

// Ties the wait cursor to a scope, so that early returns and exceptions restore it too. Qt stacks
// override cursors, so one BusyCursor inside another is fine as long as each is destroyed once.
class BusyCursor
{
public:
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

// The start, attach, symbol and end operations of a debugger: the ARM
// debugger's own, else the interface's general ones.
bool startDebugger(SymbolicDebuggerInterface *d, const QString &startAddress, bool stopAtEntry)
{
  // Only the ARM debugger takes the start address and can report failure. The general interface is
  // told just whether to stop at the entry, and the result is then true in any case.
  if (auto *arm = dynamic_cast<ARMDebugger *>(d))
    return arm->start(startAddress, stopAtEntry);
  d->start(stopAtEntry ? 1 : 0);
  return true;
}

void loadDebuggerSymbols(SymbolicDebuggerInterface *d, const QString &path, int32_t offset)
{
  // The offset reaches the debugger only through this cast; the general loadSymbols has no
  // parameter for it and loads the symbols at their own addresses.
  if (auto *arm = dynamic_cast<SarnelARMDebugger *>(d))
    arm->loadSymbols(path, true, offset);
  else
    d->loadSymbols(path, true);
}

void endDebuggerSession(SymbolicDebuggerInterface *d, bool leaveRunning)
{
  // Leaving the target running is an ARM debugger choice; any other debugger is reset whatever the
  // flag says.
  if (auto *arm = dynamic_cast<ARMDebugger *>(d))
    arm->endSession(leaveRunning ? 1 : 0);
  else
    d->reset();
}

} // namespace

// ---- The host of the debugger windows -------------------------------------------------

TolmDebugWindowHost::TolmDebugWindowHost(TolmWindow *window) : DebugWindowHost(window), window(window) {}

bool TolmDebugWindowHost::isTargetConnected() const { return window->isTargetConnected(); }

int TolmDebugWindowHost::state() const
{
  const int s = window->state();
  // The debugger windows see NoState as Idle, so they need not tell a window without a state from
  // one without a session.
  return s == TolmWindow::NoState ? Idle : s;
}

SymbolicDebuggerInterface *TolmDebugWindowHost::currentDebugger() const { return window->currentDebugger(); }

int TolmDebugWindowHost::currentCallFrame() const
{
  const int frame = window->currentCallFrame();
  // While stopped, a missing choice of frame counts as frame 0, the innermost. In other states the
  // negative number is passed on, so that the windows can tell there is no frame.
  return frame < 0 && window->state() == TolmWindow::Stopped ? 0 : frame;
}

void TolmDebugWindowHost::openTextInNewEditor(const QString &namePattern, const QStringList &lines)
{
  // A new untitled editor holding the lines, one per editor line.
  if (TolmCodeEdit *editor = window->newTextDocument(namePattern)) {
    editor->setText(lines.join(QLatin1Char('\n')));
    editor->documentStart();
  }
}

void TolmDebugWindowHost::showError(const QString &text) { window->showError(text); }

// ---- The session's fields -------------------------------------------------------------

// The ELF load files' patterns from the executable extensions setting:
// "*." and each extension, joined by ";".
QString elfExecutablePatterns()
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *value =
      settings ? settings->option(QStringLiteral("ElfDwarf/Environment/Executable File Extensions")) : nullptr;
  // The built-in list is used only when the option itself is missing. A stored "elf; axf" becomes
  // "*.elf;*.axf", with the blanks trimmed and empty parts dropped; a stored empty text gives no
  // patterns.
  const QString extensions = value ? value->valueText() : QStringLiteral("elf;axf;out");
  QStringList patterns;
  for (const QString &e : extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts))
    patterns << QStringLiteral("*.") + e.trimmed();
  return patterns.join(QLatin1Char(';'));
}

// The load-file factory and the helper both keep working on the object that files owns, so files
// has to be initialised before them and has to outlive them. The base class starts without a
// project system; loadDebugFiles and debugExecuteVerify hand it one before they load.
DebugFields::DebugFields(TolmWindow *window)
  : ProjectLoadFileList(nullptr), window(window), files(std::make_unique<ARMElfDwarfFiles>()),
    loadFileFactory(std::make_unique<ElfDwarfLoadFileFactory>(files.get(), elfExecutablePatterns())),
    helper(std::make_unique<TolmProjectTargetInterfaceHelperFunctions>(files.get())),
    autoConnectTarget(QStringLiteral("sim"))
{
  targetFactory = std::make_unique<ARMAdapterTargetInterfaceFactory>(helper.get());
  // The debugger is fetched through a callback at each use rather than stored, because the current
  // one changes with the load file record and is null without a session.
  helper->setDebuggerSource([window] { return window->currentDebugger(); });
  debugEvaluator = std::make_unique<DebugObjectEvaluator>([window] { return window->currentDebugger(); });
  debugScriptClass = std::make_unique<DebugScriptObjectClass>(debugEvaluator.get());
  // The target log is attached later, by attachDebugWindows. Until then plain messages are
  // dropped, while errors still reach showError. The flag 0x2000000 marks a log line as an error.
  helper->setLogSink([this, window](const QString &text, bool error) {
    if (BuildLog *log = targetLog ? targetLog.data() : nullptr)
      log->addMessage(text, error ? 0x2000000 : 0);
    // An error of the target or the debugger is told where the user looks.
    if (error)
      window->showError(text);
  });
  debugTimer.setObjectName(QStringLiteral("sarnel-debug-timer"));
  disconnectionTimer.setObjectName(QStringLiteral("external-disconnect-timer"));
  // Empty unless the environment variable is set, and then targetStopped writes no stop log.
  stopLogFile = qEnvironmentVariable("MORVALEN_DEBUG_STOP_LOG");
}

namespace {
// Where the debug I/O server points once the window that set it up is
// gone: nowhere, rather than at a deleted terminal.
class NoIOHost : public TargetIOServerHelperFunctions
{
public:
  void reportError(const QString &, bool) override {}
  void programExited() override {}
  void inputWanted() override {}
  void outputWritten() override {}
  void breakRequested(int) override {}
  void loadSymbols(const QString &, unsigned, const QString &) override {}
  void unloadSymbols(const QString &) override {}
};
} // namespace

DebugFields::~DebugFields()
{
  // Set only when attachDebugWindows made this object the server's host. The replacements are
  // static, so they outlive this object and the server is not left with pointers to a deleted host
  // or terminal.
  if (servesIO) {
    static NoIOHost nobody;
    static TargetIOServerTerminalModel nowhere;
    initTargetIOServer(&nobody, &nowhere);
  }
  debugTimer.stop();
  disconnectionTimer.stop();
  // The teardown goes from the user to the used: each debugger before the load files it was
  // working with, then the records, then the connection, and last the target objects made by
  // findTarget. An exception from disconnect() is swallowed, because one leaving a destructor
  // would end the program.
  for (auto &record : records) {
    if (record->debugger)
      record->debugger.reset();
    releaseLoadFiles(record->loadFiles);
  }
  records.clear();
  if (target && target->isConnected()) {
    try {
      target->disconnect();
    } catch (...) {
    }
  }
  madeTargets.clear();
}

bool DebugFields::loadAddress(uint32_t &address) { return LoadAddressDialog::ask(window, address); }

LoadFileFactory *DebugFields::factory() { return loadFileFactory.get(); }

// A project's ELF file is opened with the project's loader choices: the
// offset it was loaded at (addresses at or above the limit stay), the DWARF
// sections to ignore, and sections or programs ("Detect": sections for an
// .axf file).
LoadFileInterface *DebugFields::loadProjectFile(const Path &path, const QString &type, ProjectElement *project,
                                                const QString &configuration)
{
  // The project's loader choices apply to ELF files opened for a known project and configuration
  // under the ARM project system. Everything else takes the base class's general path.
  if (type != QLatin1String("elf") || !project || configuration.isEmpty() ||
      !dynamic_cast<ARMProjectSystem *>(ProjectSystem::instance()))
    return loadFile(path, type);
  // Tested here so that a missing file is reported as missing; otherwise the failed open would be
  // reported as an unknown file type.
  if (!QFileInfo::exists(path.toString()))
    throw HException(path.fileName() + " does not exist.");
  return openProjectElf(path, project, configuration);
}

ElfDwarfFile *DebugFields::openProjectElf(const Path &path, ProjectElement *project, const QString &configuration)
{
  if (!project || configuration.isEmpty() || !dynamic_cast<ARMProjectSystem *>(ProjectSystem::instance())) {
    // Without a project the file is opened with no offset, with both DWARF sections in use, and by
    // sections; the arguments have the same order as in the call at the end of this method.
    ElfDwarfFile *file = files->open(path, true, 0, false, false, true);
    if (!file)
      throw HException("Cannot load unknown load file type " + path.fileName());
    return file;
  }
  // Reads a numeric property. Base 0 follows the C prefixes, so "0x100" is 256 and "256" is the
  // same number. An empty text gives 0 with given set to false, which keeps "not set" apart from
  // an explicit 0; other text that does not parse is an error.
  const auto number = [&](const char *name, bool &given) {
    const QString text = projectValue(project, name, configuration).trimmed();
    bool ok = false;
    const uint32_t value = text.toUInt(&ok, 0);
    if (!text.isEmpty() && !ok)
      throw HException(QStringLiteral("bad %1 \"%2\"").arg(QString::fromLatin1(name), text));
    given = !text.isEmpty();
    return ok ? value : 0u;
  };
  bool given = false;
  const uint32_t offset = number("debug_load_file_offset", given);
  const uint32_t limit = number("debug_load_file_limit", given);
  const bool ignoreAranges = projectValue(project, "debug_ignore_debug_aranges", configuration) == QLatin1String("Yes");
  const bool ignoreFrame = projectValue(project, "debug_ignore_debug_frame", configuration) == QLatin1String("Yes");
  const QString sections = projectValue(project, "debug_load_sections", configuration);
  // An explicit Yes wins, and an empty value counts as Detect. Under Detect the suffix decides
  // without regard to case: app.AXF is opened by sections, app.elf by programs, and so is anything
  // under No.
  const bool bySections = sections == QLatin1String("Yes") ||
                          ((sections.isEmpty() || sections == QLatin1String("Detect")) &&
                           QFileInfo(path.toString()).suffix().compare(QLatin1String("axf"), Qt::CaseInsensitive) == 0);
  // The file made for an offset moves its addresses below the limit (all
  // of them without one); its symbols for the debugger move alike.
  if (offset != 0)
    files->setSymbolLimit(path, given ? limit : 0);
  // The offset is parsed as unsigned and passed on as signed, so 0xfffff000 becomes -4096 and
  // moves the addresses down.
  ElfDwarfFile *file = files->open(path, true, int32_t(offset), ignoreAranges, ignoreFrame, bySections);
  if (!file)
    throw HException("Cannot load unknown load file type " + path.fileName());
  return file;
}

void DebugFields::reportError(const QString &message, bool)
{
  // Errors that arrive outside a session are ignored. Within one, the program is asked to stop
  // before the message box appears, because the box waits for the user.
  const int s = window->state();
  if (s != TolmWindow::Running && s != TolmWindow::Stopped)
    return;
  if (SymbolicDebuggerInterface *d = window->currentDebugger())
    d->stop();
  window->showError(message);
  TolmMessageBox::run(TolmMessageBox::Critical, window, QCoreApplication::applicationName(),
                      QStringLiteral("Target server error"), message, TolmDialog::Ok | TolmDialog::DefaultButton);
}

void DebugFields::programExited() { exited = true; }

void DebugFields::inputWanted()
{
  // Works once per session: debugStart sets the flag and the first request for input clears it,
  // whether or not the window had to be shown. A terminal the user hides afterwards is not brought
  // up again by later input.
  if (showTerminalOnInput && terminalWindow && !terminalWindow->isVisible())
    terminalWindow->showWindow();
  showTerminalOnInput = false;
}

void DebugFields::outputWritten()
{
  // The same single use as for input, but with a flag of its own, so the first output and the
  // first request for input can each bring up the terminal.
  if (showTerminalOnOutput && terminalWindow && !terminalWindow->isVisible())
    terminalWindow->showWindow();
  showTerminalOnOutput = false;
}

void DebugFields::breakRequested(int value)
{
  const int s = window->state();
  if (s != TolmWindow::Running && s != TolmWindow::Stopped)
    return;
  // The session does not end here. The status is noted and the debugger is asked to stop;
  // pollDebugger then finds the flag at its next reported stop and ends the session from there.
  // The flag is set before stop(), so that poll cannot miss it.
  exitReported = true;
  exitStatus = value;
  if (SymbolicDebuggerInterface *d = window->currentDebugger())
    d->stop();
}

void DebugFields::loadSymbols(const QString &path, unsigned address, const QString &expression)
{
  SymbolicDebuggerInterface *d = window->currentDebugger();
  if (!d)
    return;
  ProjectSystem *ps = ProjectSystem::instance();
  // Macros can be expanded only with a project system and a project selected in the helper;
  // without either the path is used as it was given.
  const QString expanded =
    ps && helper->projectNode() ? ps->expandMacros(helper->projectNode(), path, helper->configurationName()) : path;
  loadDebuggerSymbols(d, expanded, int32_t(address));
  if (expression.isEmpty())
    return;
  try {
    EvaluationContext context;
    DebuggerBreakpoint *b = d->setExpressionBreakpoint(context, expression, d->defaultBreakpointAccess(), 0, true, 0,
                                                       QStringLiteral("Stop"), QString());
    // The one breakpoint is made both the startup completion and the initial breakpoint.
    // pollDebugger compares the two: because they are equal here, reaching it is shown to the user
    // as a stop instead of being passed over with go().
    d->setStartupCompletionBreakpoint(b);
    d->setInitialBreakpoint(b);
  } catch (const DebuggerBreakpointFailure &failure) {
    // A breakpoint that cannot be set is reported, but the symbols stay loaded and the refresh
    // still follows.
    window->displayError(QStringLiteral("failed to set debug_load breakpoint at ") +
                         QString::fromStdString(failure.message));
  }
  refreshAfterSymbolChange();
}

void DebugFields::refreshAfterSymbolChange()
{
  // The user's breakpoints are set anew in what the debugger now holds,
  // and the symbol browser lists it.
  window->setUserBreakpoints();
  if (SymbolsWindow *symbols = window->findChild<SymbolsWindow *>())
    symbols->invalidate();
}

void DebugFields::unloadSymbols(const QString &path)
{
  SymbolicDebuggerInterface *d = window->currentDebugger();
  if (!d)
    return;
  ProjectSystem *ps = ProjectSystem::instance();
  d->unloadSymbols(ps && helper->projectNode() ? ps->expandMacros(helper->projectNode(), path, helper->configurationName())
                                               : path);
  // The breakpoints that were set in those symbols go with them.
  d->deleteBreakpoint(nullptr);
  // The window drops its own record of the breakpoints just deleted before the refresh sets the
  // user's breakpoints again in the symbols that remain.
  window->forgetUserBreakpoints();
  refreshAfterSymbolChange();
}

// ---- The window's side ----------------------------------------------------------------

DebugFields *TolmWindow::debugFields() const
{
  // The session's fields are made at the first request, even from a const method, so calling this
  // is enough to create them. Methods that must not do so, such as targetInterface and
  // currentDebugger, test debug_ themselves.
  if (!debug_) {
    auto *self = const_cast<TolmWindow *>(this);
    debug_ = new DebugFields(self);
    debug_->host = new TolmDebugWindowHost(self);
    // The timers are only connected here. The debug timer is started when a program is set
    // running, the disconnection timer when a target is connected.
    connect(&debug_->debugTimer, &QTimer::timeout, self, &TolmWindow::pollDebugger);
    connect(&debug_->disconnectionTimer, &QTimer::timeout, self, &TolmWindow::pollExternalDisconnection);
    TolmDebugWindowHost *host = debug_->host;
    // The debugger windows listen to the host and not to the main window, so each of the window's
    // session signals is passed on through it.
    connect(self, &TolmWindow::onConnect, host, &TolmDebugWindowHost::emitOnConnect);
    connect(self, &TolmWindow::onDisconnect, host, &TolmDebugWindowHost::emitOnDisconnect);
    connect(self, &TolmWindow::startingDebugger, host, &TolmDebugWindowHost::emitStartingDebugger);
    connect(self, &TolmWindow::stoppingDebugger, host, &TolmDebugWindowHost::emitStoppingDebugger);
    connect(self, &TolmWindow::startingExecution, host, &TolmDebugWindowHost::emitStartingExecution);
    connect(self, &TolmWindow::invalidateDisplayWindows, host, &TolmDebugWindowHost::emitInvalidateDisplayWindows);
    connect(self, &TolmWindow::invalidateMemoryWindows, host, &TolmDebugWindowHost::emitInvalidateMemoryWindows);
  }
  return debug_;
}

void TolmWindow::attachDebugWindows()
{
  DebugFields *f = debugFields();
  for (BuildLog *log : findChildren<BuildLog *>())
    if (log->objectName() == QLatin1String("#Target_Log"))
      f->targetLog = log;
  f->terminalWindow = findChild<TargetIOServerWindow *>();
  if (f->terminalWindow) {
    f->terminalWindow->setOutputHook([f] { f->outputWritten(); });
    // From here on the I/O server calls this session's fields and writes to this terminal.
    // servesIO records that, and the destructor uses it to point the server elsewhere.
    initTargetIOServer(f, f->terminalWindow->terminal());
    f->servesIO = true;
  }
  attachSymbolBrowserToDebugger();
  attachCycleCounter();
  attachInterrupts();
  attachSwitchProject();
  // The selector is created once; a later call leaves the existing one and its registration alone.
  if (!callFrameSelector_) {
    callFrameSelector_ = new TolmComboAction(tr("Select Active Call Frame"), Actions::image(QStringLiteral("DebugCallFrame")),
                                             tr("Call &Frame"), QKeySequence(), this, QStringLiteral("DebugCallFrame"));
    callFrameSelector_->setToolTip(tr("Select Active Call Frame"));
    callFrameSelector_->setStretch(0);
    callFrameSelector_->setMinimumWidth(180);
    connect(callFrameSelector_, &TolmComboAction::activated, this, &TolmWindow::callFrameSelected);
    GUIBuilder::registerObject(callFrameSelector_);
    refreshCallFrameSelector();
  }
}

void TolmWindow::deleteDebugFields()
{
  // The Targets window's targets were made over the session's helpers: they
  // go first, a connected one after its debuggers and disconnected.
  if (auto *targets = qobject_cast<TargetWindow *>(named_.value(QStringLiteral("TargetWindow")))) {
    if (debug_ && debug_->target && targets->itemOf(debug_->target)) {
      for (auto &record : debug_->records)
        record->debugger.reset();
      try {
        if (debug_->target->isConnected())
          debug_->target->disconnect();
      } catch (...) {
      }
      // Cleared because deleting the Targets window takes this target with it; the destructor of
      // the session's fields would otherwise ask a deleted object whether it is connected.
      debug_->target = nullptr;
    }
    // The name is taken out of the table before the window is deleted, so a lookup during the
    // deletion cannot return it.
    named_.remove(QStringLiteral("TargetWindow"));
    delete targets;
  }
  releaseSymbolBrowserFile(this);
  // The load-file listings lose their formats with the session's.
  LoadFileDisassemblyCodeEdit::setLoadFileFactory(nullptr);
  delete debug_;
  debug_ = nullptr;
}

DebugWindowHost *TolmWindow::debugWindowHost() const { return debugFields()->host; }

TargetInterface *TolmWindow::targetInterface() const { return debug_ ? debug_->target : nullptr; }

LoadFileFactory *TolmWindow::loadFileFactory() const
{
  // Once the window is closing and the fields are gone, the answer is null. Calling debugFields()
  // here would build a new session in the middle of the shutdown.
  if (!debug_ && closing_)
    return nullptr;
  return debugFields()->loadFileFactory.get();
}

ElfDwarfFiles *TolmWindow::elfFiles() const
{
  if (!debug_ && closing_)
    return nullptr;
  return debugFields()->files.get();
}

TolmProjectTargetInterfaceHelperFunctions *TolmWindow::targetHelper() const { return debugFields()->helper.get(); }

SymbolicDebuggerInterface *TolmWindow::currentDebugger() const
{
  return debug_ && debug_->current ? debug_->current->debugger.get() : nullptr;
}

int TolmWindow::loadFileRecordCount() const { return debug_ ? int(debug_->records.size()) : 0; }

ProjectElement *TolmWindow::loadFileRecordProject(int index) const
{
  // An index outside the records gives null, so callers can step through without checking the
  // bounds first.
  return debug_ && index >= 0 && index < int(debug_->records.size()) ? debug_->records[size_t(index)]->project
                                                                     : nullptr;
}

QString TolmWindow::autoConnectTarget() const
{
  TargetInterface *t = targetInterface();
  // A connected target's own name goes before the remembered one. With neither a connection nor an
  // earlier choice, the name is the "sim" set by the constructor.
  return t ? t->interfaceName() : debugFields()->autoConnectTarget;
}

void TolmWindow::setAutoConnectTarget(const QString &name)
{
  debugFields()->autoConnectTarget = name;
  // With a null target this call is a plain disconnect: choosing another target drops the present
  // connection and does not yet make the new one. As true is passed, a running session is stopped
  // only after the user agrees.
  if (targetInterface())
    connectTargetInterface(nullptr, true, nullptr, QString());
}

// ---- Capability predicates ----------------------------------------------------------------

namespace {
unsigned capabilityFlags(const TolmWindow *w, bool remembered, bool &known)
{
  TargetInterface *t = w->targetInterface();
  known = true;
  if (t)
    return t->flags();
  known = remembered;
  return 0;
}
} // namespace

bool TolmWindow::isTargetConnected() const
{
  TargetInterface *t = targetInterface();
  return t && t->isConnected();
}

// This asks whether there is a target to connect to, not whether one is connected: a remembered
// name is enough.
bool TolmWindow::hasTargetConnection() const { return !debugFields()->autoConnectTarget.isEmpty(); }

// Each predicate uses the connected target's flags, else those remembered from the last successful
// connection. With no target and no remembered flags it answers whether a target name is known, so
// the commands can be used before the first connection. Flags of 0x24 mean debug and load but not
// verify; 0x20008 does not allow verify either, because 0x20000 overrules 0x8.
#define CAPABILITY(name, test)                                                                                         \
  bool TolmWindow::name const                                                                                          \
  {                                                                                                                    \
    TargetInterface *t = targetInterface();                                                                            \
    const unsigned f = t ? t->flags() : (debug_ ? debug_->autoConnectCapabilities : 0);                                \
    if (!t && !(debug_ && debug_->autoConnectCapabilities))                                                            \
      return hasTargetConnection();                                                                                    \
    return test;                                                                                                       \
  }
CAPABILITY(targetCanDebug(), (f & 0x20) != 0)
CAPABILITY(targetAvailable(), (f & 0x400) != 0)
CAPABILITY(targetCanExecute(), (f & 0x40) != 0)
CAPABILITY(targetCanLoad(), (f & 0x4) != 0)
CAPABILITY(targetCanVerify(), (f & 0x8) != 0 && (f & 0x20000) == 0)
#undef CAPABILITY

bool TolmWindow::targetCanAccessMemory(int, int) const
{
  TargetInterface *t = targetInterface();
  // Both low bits are needed, so flags of 0x1 alone do not count. Remembered flags are no help
  // here: memory can be accessed only through a target that is present.
  return t && (t->flags() & 0x3) == 0x3;
}

bool TolmWindow::targetCanRestart() const { return targetInterface() != nullptr; }

bool TolmWindow::isActiveProjectDebuggable() const
{
  ProjectSystem *ps = ProjectSystem::instance();
  ProjectElement *p = activeProject();
  return ps && p && ps->isExecutableProject(p, buildConfiguration());
}

bool TolmWindow::isSelectionDebuggable() const
{
  ProjectSystem *ps = ProjectSystem::instance();
  ProjectElement *node = currentElement();
  ProjectElement *p = node ? ProjectSystem::projectOf(node) : nullptr;
  return ps && p && ps->isExecutableProject(p, buildConfiguration());
}

int TolmWindow::frameCount() const
{
  // The frames the call stack window lists: Frame Up ends where the list
  // does (at main unless the frames past it are shown).
  SymbolicDebuggerInterface *d = currentDebugger();
  if (!d || state() != Stopped)
    return 0;
  auto *calls = qobject_cast<CallsWindow *>(GUIBuilder::findObject(QStringLiteral("$ide_calls_window")));
  // If the calls window does not exist, the count is made as though frames past main were hidden.
  return CallStackExtent::frameCount(d, calls && calls->showsFramesPastMain());
}

// ---- Connecting ---------------------------------------------------------------------------

TargetInterface *TolmWindow::findTarget(const QString &name)
{
  DebugFields *f = debugFields();
  // The user's targets first, by their names in the Targets window.
  if (auto *targets = qobject_cast<TargetWindow *>(dockWindow(QStringLiteral("TargetWindow"))))
    if (TargetInterface *listed = targets->findTargetByName(name))
      return listed;
  // Targets made by an earlier call are searched before the factory is asked, so one name keeps
  // giving the same object, along with its connection.
  for (auto &t : f->madeTargets)
    if (t->interfaceName() == name)
      return t.get();
  QString className = name;
  if (!f->targetFactory)
    return nullptr;
  TargetInterface *made = f->targetFactory->create(name.toUtf8().constData());
  if (!made) {
    // The name may be a short one: if the factory cannot make a target from it directly, it is
    // turned into a type name and tried once more. A null type name ends the search with null.
    className = f->targetFactory->typeNameForShortName(name);
    if (!className.isNull())
      made = f->targetFactory->create(className.toUtf8().constData());
  }
  if (!made)
    return nullptr;
  // Targets made here belong to this list and live until the session's fields are destroyed. Those
  // found in the Targets window belong to that window and are not added.
  f->madeTargets.emplace_back(made);
  return made;
}

SymbolicDebuggerInterface *TolmWindow::createTargetDebugger(ProjectElement *project, const QString &configuration,
                                                            TargetInterface *target)
{
  auto *arm = dynamic_cast<ARMTargetInterface *>(target);
  // Any target that is not an ARM one gives null. The record is still made without a debugger, and
  // debugStart reports it when the session is about to start.
  if (!arm)
    return nullptr;
  DebugFields *f = debugFields();
  // Has to come before the debugger is created, because the architecture, core type and byte order
  // passed to its constructor are read from the helper's current project.
  f->helper->setProject(project, configuration);
  SarnelWindowARMDebugger::Host host;
  host.locateSourceFile = [this](const QString &path) { return locateSourceFile(path); };
  host.reportError = [this](const QString &text) { showError(text); };
  // The callbacks run later, when the debugger needs an answer, and they read the helper's project
  // at that moment. That is why selectLoadFileRecord has to be called whenever another record
  // becomes current.
  host.memoryMapFile = [f]() -> QString {
    ProjectSystem *ps = ProjectSystem::instance();
    QString path;
    if (ps && f->helper->projectNode() && ps->memoryMapFile(f->helper->projectNode(), f->helper->configurationName(), path))
      return path;
    return QString();
  };
  host.registerDefinitions = [f]() -> XMLElement * {
    auto *ps = dynamic_cast<StandardProjectSystem *>(ProjectSystem::instance());
    ProjectElement *node = f->helper->projectNode();
    MemoryMap *map = ps && node ? ps->registerDefinitions(node, f->helper->configurationName()) : nullptr;
    return map ? dynamic_cast<XMLElement *>(map->root) : nullptr;
  };
  // The threads window of this main window answers from its script.
  QPointer<TolmWindow> self(this);
  // Both thread callbacks look the threads window up on each call. Without it, or once the main
  // window is gone, they answer 0 and an empty name.
  host.threadLocalStorageBase = [self]() -> int64_t {
    ThreadsWindow *threads = self ? self->findChild<ThreadsWindow *>() : nullptr;
    return threads ? int64_t(threads->threadLocalStorageBase()) : 0;
  };
  host.nameForAddress = [self](uint32_t value) -> QString {
    ThreadsWindow *threads = self ? self->findChild<ThreadsWindow *>() : nullptr;
    return threads ? threads->nameForAddress(value) : QString();
  };
  host.installDirectory = installDirectory();
  auto *d = new SarnelWindowARMDebugger(f->files.get(), arm, static_cast<TargetIOServerHelperFunctions *>(f),
                                        f->helper->architecture(), f->helper->coreType(), f->helper->isBigEndian(),
                                        std::move(host));
  // Breakpoints on functions stop past the prologue, where the variables
  // of the function are in place.
  d->setFunctionBreakpointsPastPrologue(true);
  return d;
}

void TolmWindow::logTargetError(const QString &text)
{
  DebugFields *f = debugFields();
  if (OutputWindow *output = outputWindow()) {
    output->showLog(QStringLiteral("&Target"));
    output->showWindow();
  }
  // If no target log has been attached the text goes to showError, so the error is not lost.
  if (f->targetLog)
    f->targetLog->addMessage(text, 0x2000000);
  else
    showError(text);
}

void TolmWindow::selectLoadFileRecord(ProjectElement *project, const QString &configuration)
{
  DebugFields *f = debugFields();
  // Moves the helper to the record's project, from which the target and the debugger take their
  // properties. It leaves f->current alone; loops over the records set that first and then call
  // this, and the two have to stay in step.
  f->helper->setProject(project, configuration);
  updateCycleCounter();
  refreshInterrupts();
}

void TolmWindow::connectTargetInterface(TargetInterface *target, bool promptOnError, ProjectElement *project,
                                        const QString &configuration)
{
  BusyCursor busy;
  DebugFields *f = debugFields();
  if (f->target) {
    // The flag chooses between two ways of giving up a running session. With false it is stopped
    // without a question and a failure while stopping is ignored, since the connection goes
    // anyway. With true the user is asked, and a refusal leaves everything as it is.
    if (!promptOnError) {
      f->debugTimer.stop();
      try {
        if (f->current)
          stopDebugging();
      } catch (const HException &) {
      }
    } else if (!okToStopDebugging()) {
      return;
    }
    // Close the old connection and its records.
    f->disconnectionTimer.stop();
    // The records belong to the old connection. Their load files are released before they are
    // destroyed, and f->current, which points into them, is cleared with them.
    for (auto &record : f->records)
      f->releaseLoadFiles(record->loadFiles);
    f->records.clear();
    f->current = nullptr;
    TargetInterface *old = f->target;
    // Cleared before disconnect(), so that whatever runs during it already finds no target. The
    // object itself stays alive, which lets the message below name it and lets debugStart connect
    // the very same target again.
    f->target = nullptr;
    try {
      if (old->isConnected())
        old->disconnect();
    } catch (const HException &e) {
      logTargetError(QString::fromUtf8(e.text()));
    }
    emit onDisconnect();
    showMessage(QStringLiteral("Disconnected target interface \"%1\"").arg(old->interfaceName()));
  }
  if (target) {
    f->target = target;
    emit preConnect();
    // The helper is given the project before the connection is prepared, so that what the target
    // asks of it while connecting concerns the right project.
    selectLoadFileRecord(project, configuration);
    f->helper->beginGroup(QStringLiteral("Connecting \"%1\"").arg(target->interfaceName()), false, false, false);
    try {
      target->prepareConnection();
      target->connect(target->selectedConnection(), debugSetting("Target/Identify", false));
      f->autoConnectTarget = target->interfaceName();
      f->lastTarget = target->interfaceName();
      // Remembered so that the capability predicates keep their answers after a disconnect.
      f->autoConnectCapabilities = target->flags();
      // Looks once a second whether the target has gone away by itself; see
      // pollExternalDisconnection.
      f->disconnectionTimer.start(1000);
      showMessage(QStringLiteral("Connected target interface \"%1\"").arg(target->interfaceName()));
    } catch (const HException &e) {
      // After a failure the rest of the method takes its path for no target: no records are made,
      // onConnect is not sent, and the status shows the last target that did connect. The error is
      // always logged, and a box appears only if promptOnError is set.
      f->target = nullptr;
      const QString text = QString::fromUtf8(e.text());
      logTargetError(text);
      if (promptOnError)
        displayError(text);
    }
    if (f->target) {
      // One record for the project, and, when asked, one for each
      // executable project it depends on.
      ProjectSystem *ps = ProjectSystem::instance();
      QList<ProjectElement *> projects;
      if (project)
        projects << project;
      // The project itself was put in first, so its record becomes the current one below. The test
      // with contains gives a project reached twice a single record.
      if (ps && project &&
          projectValue(project, "debug_dependent_projects", configuration, false) == QLatin1String("Yes"))
        for (ProjectElement *p : ps->projectDependencies(project, configuration))
          if (p && ps->isExecutableProject(p, configuration) && !projects.contains(p))
            projects << p;
      for (ProjectElement *p : projects) {
        auto record = std::make_unique<LoadFileRecord>();
        record->project = p;
        record->configuration = configuration;
        record->debugger.reset(createTargetDebugger(p, configuration, f->target));
        f->records.push_back(std::move(record));
      }
      // A plain pointer to a record owned by the list. The records are allocated one by one, so
      // the pointer stays good while the list grows, but not once the list is cleared.
      f->current = f->records.empty() ? nullptr : f->records.front().get();
      // The console starts a new context that sees the connected target's
      // script object.
      if (auto *scripts = findChild<ScriptWindow *>())
        if (JavaScriptConsole *console = scripts->javaScriptConsole())
          console->deleteContext();
      emit onConnect();
    }
  }
  // Each connection counts from 0.
  f->cycleBaseline = f->cyclePaused = 0;
  // The counter runs from the moment of connection: pausing makes sense whenever there is a
  // target, while starting has to wait until it has been paused.
  if (f->cyclePause)
    f->cyclePause->setEnabled(f->target != nullptr);
  if (f->cycleStart)
    f->cycleStart->setEnabled(false);
  updateCycleCounter();
  refreshInterrupts();
  if (QLabel *label = statusItem(QStringLiteral("Show Target"))) {
    // " <device> on <target> ", or " Disconnected (<last target>)".
    QString text;
    // A target "sim" with the device type "X" reads " X on sim "; without a device type it is "
    // sim ", and after disconnecting " Disconnected (sim)".
    if (f->target)
      text = f->target->deviceType().isEmpty()
               ? QStringLiteral(" %1 ").arg(f->target->interfaceName())
               : QStringLiteral(" %1 on %2 ").arg(f->target->deviceType(), f->target->interfaceName());
    else
      text = f->lastTarget.isEmpty() ? QStringLiteral(" Disconnected ")
                                     : QStringLiteral(" Disconnected (%1)").arg(f->lastTarget);
    label->setText(text);
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(label->text()) + 16);
  }
  updateDebugActions();
}

// ---- Checks before a session ------------------------------------------------------------

bool TolmWindow::checkProjectBuilt(ProjectElement *project, const QString &configuration)
{
  ProjectSystem *ps = ProjectSystem::instance();
  if (!ps || !project)
    return false;
  // A project excluded from the build in the configuration never gets its
  // program made there: there is nothing to load, and a build cannot help.
  if (projectValue(project, "build_exclude_from_build", configuration, false) != QLatin1String("No")) {
    TolmMessageBox::run(TolmMessageBox::Critical, this, QStringLiteral("Project System"),
                        QStringLiteral("Project excluded from build"),
                        QStringLiteral("The project '%1' is excluded from build in configuration '%2', so it has "
                                       "no program to load.\n\nChoose a configuration that builds the project.")
                          .arg(ProjectSystem::nodeName(project), configuration),
                        TolmDialog::Ok | TolmDialog::DefaultButton | TolmDialog::EscapeButton);
    return false;
  }
  BuildLog *log = buildLog();
  // After a build of its own (Build and Debug) the check goes on in its log.
  if (!keepsLog())
    clearAndShowBuildLog();
  // The wish to keep the log holds for one check: it is read just above and cleared here, so the
  // next check starts with an empty log unless it is set again.
  setKeepLog(false);
  if (log) {
    if (log->listView())
      log->listView()->repaint();
    // The check below blocks the event loop, so the emptied log is painted now. User input is left
    // out, so that no other command can start in the middle of the check.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    log->setIdle(true);
    log->beginGroup(QStringLiteral("Checking project status"), 0x2100);
  }
  // The build engine's own up-to-date checks (the dependency lists of the
  // compiles too) on a builder that runs and writes nothing: the result
  // says whether a build would do anything.
  int result;
  {
    BusyCursor busy;
    // Errors the check meets (a file it cannot read) reach the log under
    // the check's group; its progress and status lines do not.
    ConciseBuilder checker(-1, nullptr);
    checker.runsEveryCommand = true;
    checker.showsOnly = true;
    Idler idler;
    // A single job slot holds the checking builder, and the same flags go to it and to the build
    // run. Disabling unity builds adds 0x400, so that the check looks at the same steps as a real
    // build with that setting.
    Builder *jobSlots[1] = {&checker};
    int flags = 0x40 | 0x8;
    if (debugSetting("Environment/Build/Disable Unity Build", false))
      flags |= 0x400;
    checker.buildFlags = flags;
    result = runProjectBuild(project, configuration, 1, jobSlots, &idler, flags, true, false);
    // The trial run goes through the same project system as a real build. Both marks are cleared,
    // so that nothing it left there is taken for a failed or cancelled build.
    ps->buildFailed = false;
    ps->terminateRequested = false;
  }
  processBuildLogEvents(false);
  if (log)
    log->setIdle(false);
  // Only 0 means that there is nothing to build. Any other result, including one from an error
  // during the check, is treated as out of date.
  if (result == 0) {
    if (log)
      log->endGroup(QStringLiteral("Project up to date"));
    return true;
  }
  if (log)
    log->endGroup(QStringLiteral("Project out of date"));
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *buildFirst =
    settings ? settings->option(QStringLiteral("Environment/Build/Build Before Debug")) : nullptr;
  const int answer =
    TolmMessageBox::run(TolmMessageBox::Question, this, QStringLiteral("Project System"),
                        QStringLiteral("Project out of date"),
                        QStringLiteral("The project '%1' is out of date and needs to be built.\n\n"
                                       "Build the project before debugging?")
                          .arg(ProjectSystem::nodeName(project)),
                        TolmDialog::Yes | TolmDialog::DefaultButton | TolmDialog::AnswerIfTrue, TolmDialog::No,
                        TolmDialog::Cancel | TolmDialog::EscapeButton, buildFirst) &
    0xff;
  // There are three ways on from the question: No debugs the program as it stands, Cancel or
  // Escape gives up the start, and Yes builds, with the outcome of the build deciding.
  if (answer == (TolmDialog::No & 0xff))
    return true;
  if (answer != (TolmDialog::Yes & 0xff))
    return false;
  // The build goes on under the check in the same log.
  setKeepLog(true);
  return runBuild(QStringLiteral("Building"), project, false, false, false, true, true, false, true);
}

bool TolmWindow::checkTargetProcessor(ProjectElement *project, const QString &configuration)
{
  auto *ps = qobject_cast<StandardProjectSystem *>(ProjectSystem::instance());
  TargetInterface *target = debugFields()->target;
  // Whatever is needed for the comparison may be missing: without a standard project system, a
  // project, a target or a Target property group the check passes. It also passes when the setting
  // is off.
  if (!ps || !project || !target || !debugSetting("Target/Enable Processor Check", true))
    return true;
  PropertyValueGroupClass *group = ps->propertyGroup(project, configuration, QStringLiteral("Target"));
  if (!group)
    return true;
  const QString processor = ps->propertyValue(project, group, configuration);
  if (target->isCompatibleProcessor(processor))
    return true;
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *check = settings ? settings->option(QStringLiteral("Target/Enable Processor Check")) : nullptr;
  const QString device = target->deviceType().isEmpty() ? target->interfaceName() : target->deviceType();
  const int answer =
    TolmMessageBox::run(TolmMessageBox::Warning, this, QStringLiteral("Target System"),
                        QStringLiteral("Target processor mismatch"),
                        QStringLiteral("The project '%1' is built for the processor '%2', but the target is a '%3'.\n\n"
                                       "Do you want to continue and download anyway?")
                          .arg(ProjectSystem::nodeName(project), processor, device),
                        TolmDialog::Yes,
                        TolmDialog::No | TolmDialog::DefaultButton | TolmDialog::EscapeButton | TolmDialog::AnswerIfFalse,
                        0, check);
  // Only a clear Yes lets the download go on; No is the default and also the answer for Escape.
  return (answer & 0xff) == TolmDialog::Yes;
}

bool TolmWindow::okToStopDebugging()
{
  // True means that the caller may go on. Without a session that is at once; otherwise a yes also
  // stops the session here, so the caller does not have to. With the confirmation switched off the
  // session is stopped without a question.
  if (state() != Running && state() != Stopped)
    return true;
  if (debugSetting("Environment/Build/Confirm Debugger Stop", true) &&
      TolmMessageBox::run(TolmMessageBox::Warning, this, QStringLiteral("Debugger"), QStringLiteral("Stop debugging?"),
                          QStringLiteral("This operation needs to stop the debugger.  Stop the debugger?"),
                          TolmDialog::Yes | TolmDialog::DefaultButton,
                          TolmDialog::Cancel | TolmDialog::EscapeButton) != TolmDialog::Yes)
    return false;
  debugStopClicked();
  return true;
}

// ---- Loading ------------------------------------------------------------------------------

LoadFileInterface *TolmWindow::loadDebugFiles(ProjectElement *project, const QString &configuration,
                                              LoadFileList &files, QString &startAddress)
{
  DebugFields *f = debugFields();
  // Set before each load, because the solution's project system may be another one than at the
  // last load.
  f->setProjectSystem(ProjectSystem::instance());
  LoadFileInterface *main = f->loadProjectFiles(project, configuration, files);
  SymbolicDebuggerInterface *d = currentDebugger();
  for (int i = 0; d && i < files.count(); ++i) {
    const LoadFileList::Entry &entry = files.at(i);
    if (entry.file && entry.file->hasSymbols()) {
      // Each file with symbols is loaded at the offset it was opened with, which keeps the symbols
      // in line with the moved addresses. The project's separate symbols file is used only when
      // the first file has none, as with a program that holds nothing but data.
      loadDebuggerSymbols(d, entry.path, entry.file->loadOffset());
    } else if (i == 0) {
      const QString symbols = projectValue(project, "external_debug_symbols_file_name", configuration);
      if (!symbols.isEmpty()) {
        uint32_t address = 0;
        ProjectLoadFileList::parseAddress(
          projectValue(project, "external_debug_symbols_load_address", configuration), address);
        loadDebuggerSymbols(d, symbols, int32_t(address));
      }
    }
  }
  const QString entry = projectValue(project, "debug_entry_point_symbol", configuration);
  // The order matters: switching off the start from the entry point goes before a named symbol,
  // and that before the file's own entry point. An entry point of 32768 is passed as "0x8000";
  // with none of these the address is empty and the choice is left to the debugger.
  if (projectValue(project, "debug_start_from_entry_point_symbol", configuration, false) == QLatin1String("No"))
    startAddress = QStringLiteral("0xffffffff");
  else if (!entry.isEmpty())
    startAddress = entry;
  else if (main && main->hasEntryPoint())
    startAddress = QStringLiteral("0x") + QString::number(main->entryPoint(), 16);
  else
    startAddress.clear();
  return main;
}

void TolmWindow::setStartupBreakpoints(ProjectElement *project, const QString &configuration)
{
  SymbolicDebuggerInterface *d = currentDebugger();
  if (!d)
    return;
  EvaluationContext context;
  DebuggerBreakpoint *completion = nullptr;
  // The completion point marks where the startup code is done, the initial breakpoint where the
  // user first sees the program stop. A failure to set either is reported and the session goes on
  // without it.
  const QString completionText = projectValue(project, "debug_startup_completion_point", configuration);
  if (!completionText.isEmpty()) {
    try {
      completion = d->setExpressionBreakpoint(context, completionText, d->defaultBreakpointAccess(), 0, true, 0,
                                              QStringLiteral("Stop"), QString());
      d->setStartupCompletionBreakpoint(completion);
    } catch (const DebuggerBreakpointFailure &failure) {
      displayError(QStringLiteral("Failed to set startup completion breakpoint: ") +
                   QString::fromStdString(failure.message));
    }
  }
  // With no completion point, or one that could not be set, there is no hit for pollDebugger to
  // wait for, so the debugger is told straight away that the startup is complete.
  if (!completion)
    if (auto *arm = dynamic_cast<ARMDebugger *>(d))
      arm->startupCompleted();
  const QString initialText = projectValue(project, "debug_initial_breakpoint", configuration);
  QString option = projectValue(project, "debug_initial_breakpoint_set_option", configuration);
  if (option.isEmpty())
    option = QStringLiteral("Always");
  // The trace window's Enabled choice holds from the session's start on.
  for (TraceWindow *trace : findChildren<TraceWindow *>())
    trace->applyTraceEnabled();
  DebuggerBreakpoint *initial = nullptr;
  if (!initialText.isEmpty() && option != QLatin1String("Never")) {
    // If both settings name the same expression, one breakpoint serves as both instead of two at
    // the same address. pollDebugger then sees that it is also the initial one and stops there.
    if (completion && initialText == completionText) {
      initial = completion;
    } else {
      try {
        initial = d->setExpressionBreakpoint(context, initialText, d->defaultBreakpointAccess(), 0, true, 0,
                                             QStringLiteral("Stop"), QString());
      } catch (const DebuggerBreakpointFailure &failure) {
        displayError(QStringLiteral("Failed to set initial breakpoint: ") + QString::fromStdString(failure.message));
      }
    }
  }
  // The user's breakpoints are set first, because their number decides the next step. With "Only
  // With No Breakpoints Set" and two of them set, the initial breakpoint is deleted again, unless
  // it is also the completion breakpoint, which is still needed.
  const int userBreakpoints = setUserBreakpoints();
  if (initial) {
    if (option == QLatin1String("Always") ||
        (option == QLatin1String("Only With No Breakpoints Set") && userBreakpoints == 0))
      d->setInitialBreakpoint(initial);
    else if (initial != completion)
      d->deleteBreakpoint(initial);
  }
}

// Before a download every section drops what was changed in it, so the
// bytes are the file's own again.  The section lists stay as they are: a
// file's sections are read once, and reading them again here would append
// each section a second time (downloaded and verified twice).
void TolmWindow::refreshLoadFiles(LoadFileList &files)
{
  // Entries without a file are skipped.
  for (const LoadFileList::Entry &entry : files.list())
    if (entry.file)
      entry.file->discardAllModifiedData();
}

void TolmWindow::downloadLoadFiles(LoadFileList &files, bool flag)
{
  TargetInterface *t = targetInterface();
  if (!t)
    throw HException("Target is not connected");
  // Sorting and the overlap test come before the first erase, so files that cannot be loaded
  // together leave the target's memory untouched.
  files.sortByAddress();
  if (files.hasOverlaps())
    throw HException("cannot download multiple load files because they overlap");
  t->beginMemoryProgramming();
  try {
    if (t->eraseAllBeforeDownload()) {
      t->eraseAll();
    } else {
      // All files are erased before the first is written. Memory such as flash is erased in whole
      // blocks, so erasing for the second file after writing the first could take away bytes just
      // written in a block they share.
      for (const LoadFileList::Entry &entry : files.list()) {
        const QByteArray name = entry.path.toLocal8Bit();
        t->eraseLoadFile(entry.file, name.constData(), flag, true);
      }
    }
    for (const LoadFileList::Entry &entry : files.list()) {
      const QByteArray name = entry.path.toLocal8Bit();
      t->download(entry.file, name.constData(), flag, true);
    }
    t->endDownload();
    // Needs both the target's verify flag and the setting, which is off by default. The
    // verification opens its own pair of begin and end calls inside this one.
    if ((t->flags() & 0x8) && debugSetting("Target/Enable Load Verification", false))
      verifyLoadFiles(files, flag, false, true);
  } catch (...) {
    // Programming mode is ended on the failing path too, and the error is then passed on unchanged
    // to the caller, which reports it.
    t->endMemoryProgramming();
    throw;
  }
  t->endMemoryProgramming();
}

namespace {
// The way the comparison dialog is run can be replaced, for example by a function that answers
// without showing it.
std::function<int(QDialog &)> verifyDifferenceRunner = [](QDialog &dialog) { return dialog.exec(); };
} // namespace

void setVerifyDifferenceRunner(std::function<int(QDialog &)> runner)
{
  // An empty runner brings back the ordinary exec(), so the stored function can always be called.
  verifyDifferenceRunner = runner ? std::move(runner) : [](QDialog &dialog) { return dialog.exec(); };
}

bool TolmWindow::verifyLoadFiles(LoadFileList &files, bool flag, bool reportSuccess, bool flag2)
{
  TargetInterface *t = targetInterface();
  if (!t)
    throw HException("Target is not connected");
  bool ok = true;
  t->beginMemoryProgramming();
  try {
    for (const LoadFileList::Entry &entry : files.list()) {
      const QByteArray name = entry.path.toLocal8Bit();
      // The check goes on only while files match. The first one that differs leads to the question
      // and then to the break below, so later files are not compared, and the result is false
      // whether or not the user looks at the differences.
      if (t->verify(entry.file, name.constData(), flag, flag2))
        continue;
      ok = false;
      const int answer =
        TolmMessageBox::run(TolmMessageBox::Question, this, QStringLiteral("Target System"),
                            QStringLiteral("Verifier has found errors"),
                            QStringLiteral("Do you want to compare the differences?"),
                            TolmDialog::Yes | TolmDialog::DefaultButton, TolmDialog::No | TolmDialog::EscapeButton);
      // The connection is tested again because the question waits for the user, and the target may
      // have been lost in the meantime.
      if (answer == TolmDialog::Yes && t->isConnected()) {
        // The file's ranges read back from the target, beside the file.
        LoadFileSections readBack;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
          t->upload(entry.file, name.constData(), &readBack);
        } catch (...) {
          QApplication::restoreOverrideCursor();
          // The wait cursor is restored before the error leaves; on the normal path it is restored
          // before the dialog opens, so that it does not lie over the dialog.
          throw;
        }
        QApplication::restoreOverrideCursor();
        const QString title = t->deviceTypePropertyValue()
                                ? t->deviceTypePropertyValue()->valueText() + QStringLiteral(" - ") + t->interfaceName()
                                : t->interfaceName();
        TargetMemoryInterface *memory = t->memory();
        // Two hex digits for each byte of the target's word: a 4-byte word gives 8. Without a
        // memory interface 8 is assumed.
        VerifyDiffDialog dialog(entry.path, entry.file->sections().list(), title, readBack.list(),
                                memory ? 2 * memory->wordSizeInBytes() : 8);
        verifyDifferenceRunner(dialog);
      }
      break;
    }
  } catch (...) {
    t->endMemoryProgramming();
    throw;
  }
  t->endMemoryProgramming();
  if (reportSuccess && ok)
    TolmMessageBox::run(TolmMessageBox::Information, this, QStringLiteral("Target System"),
                        QStringLiteral("Verify complete"), QStringLiteral("Verifier has found no errors."),
                        TolmDialog::Ok | TolmDialog::DefaultButton);
  return ok;
}

// ---- Starting a session -------------------------------------------------------------------

namespace {
// The name of the first load file whose contents the target does not hold
// (compared quietly, as Verify does); empty when it holds them all.
QString programNotOnTarget(TargetInterface *t, LoadFileList &files)
{
  // With nothing to compare, nothing counts as missing, so a project without load files does not
  // stop a reset.
  if (!t || files.list().empty())
    return QString();
  QString missing;
  t->beginMemoryProgramming();
  try {
    for (const LoadFileList::Entry &entry : files.list()) {
      const QByteArray name = entry.path.toLocal8Bit();
      if (entry.file && !t->verify(entry.file, name.constData(), false, false)) {
        missing = QFileInfo(entry.path).fileName();
        // One file that differs is enough to refuse the start, so its name is kept and the rest
        // are not read.
        break;
      }
    }
  } catch (...) {
    t->endMemoryProgramming();
    throw;
  }
  t->endMemoryProgramming();
  return missing;
}
} // namespace

bool TolmWindow::autoConnectAllowed()
{
  // The last connected target is connected for the session only when the
  // user lets it be; otherwise the session needs a target connected first.
  if (debugSetting("Target/Auto Connect", true))
    return true;
  showError(QStringLiteral("No target is connected: connect a target in the Targets window to start debugging"));
  return false;
}

void TolmWindow::debugStart(ProjectElement *project, const QString &configuration, int mode)
{
  DebugFields *f = debugFields();
  ProjectSystem *ps = ProjectSystem::instance();
  // The mode is a set of bits: 2 downloads, 4 stops at the entry, and with neither 1 nor 2 the
  // session attaches. So 3 resets and downloads, 7 does the same and stops at the entry, 1 resets
  // what the target already holds, and 0 attaches.
  const bool download = (mode & 2) != 0;
  const bool attach = (mode & 3) == 0;
  if (!project)
    return;
  // Thrown before the log, the connection or the state has been touched; runStart turns it into a
  // message.
  if (download && (!ps || ps->outputFileName(project, configuration, true).isEmpty()))
    throw HException("No executable to load");
  // The build check comes before connecting, so a refused or failed build leaves the target alone.
  if (!checkProjectBuilt(project, configuration))
    return;
  // The connection's records are those of the project it was made for: a
  // start of another project (or of one of another solution, after the
  // records' solution was closed) connects again and makes its own.
  const bool recorded = std::any_of(f->records.begin(), f->records.end(), [&](const auto &record) {
    return record->project == project && record->configuration == configuration;
  });
  // There are three cases: a connection made for this project and configuration is used as it is,
  // a connection made for another is made again with the same target, and without one the
  // remembered target is looked up and connected if the settings allow it.
  if (isTargetConnected() && recorded)
    selectLoadFileRecord(project, configuration);
  else if (isTargetConnected() || autoConnectAllowed())
    connectTargetInterface(isTargetConnected() ? f->target : findTarget(f->autoConnectTarget), true, project,
                           configuration);
  // The reason was already shown while connecting, so there is nothing more to report.
  if (!isTargetConnected())
    return;
  TargetInterface *t = f->target;
  if (BuildLog *log = buildLog())
    log->setIdle(true);
  setPerspective(QStringLiteral("Debug"));
  const QString directory = projectValue(project, "debug_working_directory", configuration);
  // This changes the current directory of the whole process, not just of the session, and stopping
  // does not put it back.
  if (!directory.isEmpty())
    QDir::setCurrent(directory);
  f->exited = false;
  // An exit noted during the last session would otherwise end this one at its first stop.
  f->exitReported = false;
  try {
    BusyCursor busy;
    emit startingDebugger(project, configuration);
    // The session counts from 0.
    f->cycleBaseline = f->cyclePaused = 0;
    if (f->cyclePause && f->cycleStart) {
      f->cyclePause->setEnabled(true);
      f->cycleStart->setEnabled(false);
    }
    // The state is Running from here, before anything is loaded: reportError and breakRequested
    // ignore what reaches them outside a session.
    setState(Running);
    updateInterruptActions();
    if (download)
      showTargetTranscript(outputWindow(), f->targetLog.data(), true);
    for (auto &record : f->records) {
      // The loading and breakpoint methods called below work on currentDebugger(), so each record
      // has to be made current, and the helper moved to its project, before its turn.
      f->current = record.get();
      selectLoadFileRecord(record->project, record->configuration);
      if (!checkTargetProcessor(record->project, record->configuration)) {
        stopDebugging();
        return;
      }
      if (attach)
        t->attach();
      else
        t->reset(true, download);
      // The files of the record's last session are released before the list is filled again, so
      // that nothing stays in it twice.
      f->releaseLoadFiles(record->loadFiles);
      loadDebugFiles(record->project, configuration, record->loadFiles, record->startAddress);
      // A reset without a download runs what the target holds: when that is
      // not the program (nothing was downloaded), it would run empty
      // memory.  Refuse, and say what to download.
      if (!attach && !download) {
        // The session is stopped before the message is shown, so no half-started session stands
        // behind the box while it waits.
        const QString missing = programNotOnTarget(t, record->loadFiles);
        if (!missing.isEmpty()) {
          stopDebugging();
          TolmMessageBox::run(TolmMessageBox::Warning, this, QStringLiteral("Target System"),
                              QStringLiteral("The program is not on the target"),
                              QStringLiteral("The target does not hold %1, so a reset has nothing to run. "
                                             "Download it first with Debug > Target > Download, or start "
                                             "it with Debug > Start (F5), which downloads it.")
                                .arg(missing),
                              TolmDialog::Ok);
          return;
        }
      }
      // These breakpoints belong to a program that starts from its beginning. One that is attached
      // to is already past that point, so none are set for it.
      if (!attach)
        setStartupBreakpoints(record->project, record->configuration);
      if (download) {
        showStopButton();
        try {
          refreshLoadFiles(record->loadFiles);
          downloadLoadFiles(record->loadFiles, true);
        } catch (...) {
          // The Stop button is there only during the download and goes on the failing path too.
          // The error then reaches the handler at the end, which closes the session.
          removeStopButton();
          throw;
        }
        removeStopButton();
        // The core starts from its own reset state (on M-profile cores the
        // stack pointer of the vector table just written).
        if (dynamic_cast<ARMTargetInterface *>(t))
          t->reset(true, false);
      }
    }
    if (auto *arm = dynamic_cast<ARMTargetInterface *>(t))
      arm->setRunsWhilePolled(true);
    // From here on endDebugSession also ends the debuggers themselves; an error before this point
    // only drops the breakpoints, symbols and files. The programs start in a second loop, so none
    // of them runs before all of them have been loaded.
    f->sessionLive = true;
    for (auto &record : f->records) {
      f->current = record.get();
      selectLoadFileRecord(record->project, record->configuration);
      t->debugBegin();
      if (!record->debugger)
        throw HException("The target cannot debug this project");
      // Attaching uses neither the start address nor the entry stop; those go to startDebugger for
      // a program started from a reset.
      if (attach)
        record->debugger->attach();
      else
        startDebugger(record->debugger.get(), record->startAddress, (mode & 4) != 0);
    }
    // The loop ended on the last record. The first, that of the project being started, is made
    // current again, and the helper follows it.
    f->current = f->records.empty() ? nullptr : f->records.front().get();
    if (f->current)
      selectLoadFileRecord(f->current->project, f->current->configuration);
    f->showTerminalOnOutput = f->showTerminalOnInput = true;
    QStringList arguments;
    // Arguments are separated by spaces alone, without quoting: "-v  in.txt" gives the two
    // arguments -v and in.txt, as the empty piece between the spaces is dropped. They are kept for
    // debugRestartClicked.
    for (const QString &a : projectValue(project, "debug_command_arguments", configuration).split(QLatin1Char(' ')))
      if (!a.isEmpty())
        arguments << a;
    f->programArguments = arguments;
    if (targetIOServer())
      resetTargetIOServer(arguments);
    if (debugSetting("Debugging/Hide Transcript On Successful Load", false))
      if (OutputWindow *output = outputWindow())
        output->hideWindow();
    if (debugSetting("Environment/Clear Debug Terminal On Run", true) && f->terminalWindow)
      f->terminalWindow->clear();
    // The user's breakpoints once more, now that every program is loaded.
    setUserBreakpoints();
    // Started last, when everything is loaded and running; from here pollDebugger drives the
    // session.
    f->debugTimer.start(1);
  } catch (const HException &e) {
    const QString text = QString::fromUtf8(e.text());
    try {
      // The session is closed before the message appears. A further error while closing is
      // dropped, so the user sees the one that caused the failure.
      debugStopClicked();
    } catch (const HException &) {
    }
    displayError(text);
  }
}

// ---- Polling ------------------------------------------------------------------------------

void TolmWindow::pollDebugger()
{
  DebugFields *f = debugFields();
  SymbolicDebuggerInterface *d = currentDebugger();
  if (!d)
    return;
  try {
    // Called at every tick of the timer and usually ends here, because the program is still
    // running.
    if (!d->poll())
      return;
    const std::set<DebuggerBreakpoint *> hit = d->refreshTargetState();
    if (f->exitReported) {
      // The program has ended: nothing is left to debug.
      const QString text = QStringLiteral("The program exited with status %1").arg(f->exitStatus);
      f->exitReported = false;
      if (BuildLog *log = f->targetLog.data())
        log->addMessage(text, 0);
      // The exit is handled before any breakpoint is looked at. The session is stopped first and
      // the message shown afterwards, so that it is not replaced by what stopping displays.
      debugStopClicked();
      showMessage(text);
      return;
    }
    DebuggerBreakpoint *completion = d->startupCompletionBreakpoint();
    // The startup's end is passed over only if it was the sole breakpoint hit and is not also the
    // initial one. If a user's breakpoint at the same address was hit with it, the set holds two
    // entries and the stop is shown. Worked out before the removal below, while the debugger still
    // knows its startup breakpoints.
    const bool onlyCompletion = completion && hit.size() == 1 && hit.count(completion) &&
                                completion != d->initialBreakpoint();
    if (!hit.empty())
      d->removeStartupBreakpoints(hit);
    if (onlyCompletion) {
      if (auto *arm = dynamic_cast<ARMDebugger *>(d))
        arm->startupCompleted();
      // Software breakpoints work from here on.
      setUserBreakpoints();
      // The timer was not stopped, so polling simply goes on after the program is resumed.
      d->go();
      return;
    }
    // The entry of the stop is found before the breakpoints are set again
    // (setting them may replace the debugger's breakpoints).
    markCurrentBreakpoint(hit);
    liftRunToBreakpoint();
    setUserBreakpoints();
    // There is nothing to poll while the program stands; resume() starts the timer again.
    f->debugTimer.stop();
    targetStopped();
  } catch (const HException &e) {
    const HException copy = e;
    // An error while polling is taken as a loss of the target: the connection is dropped without a
    // question. The error is logged afterwards, so that its text follows the disconnect's own
    // messages.
    connectTargetInterface(nullptr, false, nullptr, QString());
    logTargetError(QString::fromUtf8(copy.text()));
    throw copy;
  }
}

void TolmWindow::pollExternalDisconnection()
{
  DebugFields *f = debugFields();
  // The mark keeps a second timeout from asking the target again while the first question is still
  // being answered.
  if (f->pollingDisconnection || !f->target)
    return;
  f->pollingDisconnection = true;
  bool lost = false;
  try {
    lost = !f->target->isConnected() || f->target->isConnectionLost();
  } catch (const HException &) {
    // A target that cannot even answer the question counts as lost.
    lost = true;
  }
  f->pollingDisconnection = false;
  if (!lost)
    return;
  // The connection and its records go first, without asking, and then the user is told why.
  connectTargetInterface(nullptr, false, nullptr, QString());
  logTargetError(QStringLiteral("Target connection has been lost"));
}

// ---- Stopping -----------------------------------------------------------------------------

void TolmWindow::debugStopClicked()
{
  DebugFields *f = debugFields();
  f->debugTimer.stop();
  // With automatic disconnection the whole connection is closed, which also stops the session;
  // otherwise only the session ends, and the connection and its records stay ready for the next
  // start.
  if (debugSetting("Target/Auto Disconnect", false))
    connectTargetInterface(nullptr, false, nullptr, QString());
  else
    stopDebugging();
}

void TolmWindow::debugRestartClicked()
{
  DebugFields *f = debugFields();
  TargetInterface *t = f->target;
  if (!t)
    return;
  // A restart works with the files already loaded and the start address already found. It does not
  // check the build and does not download again. Polling pauses while the target is being reset.
  f->debugTimer.stop();
  f->exitReported = false;
  try {
    BusyCursor busy;
    for (auto &record : f->records) {
      f->current = record.get();
      selectLoadFileRecord(record->project, record->configuration);
      // First every record's target is stopped and reset, and only then are programs started, so
      // that no reset hits a program that has just begun.
      if (!t->isStopped())
        t->stop();
      t->reset(true, false);
    }
    for (auto &record : f->records) {
      f->current = record.get();
      selectLoadFileRecord(record->project, record->configuration);
      // The startup breakpoints are set anew, because pollDebugger has those that were hit
      // removed.
      setStartupBreakpoints(record->project, record->configuration);
      // Stopping at the entry is not repeated, even if the session was first started with step
      // into.
      if (record->debugger)
        startDebugger(record->debugger.get(), record->startAddress, false);
    }
    f->current = f->records.empty() ? nullptr : f->records.front().get();
    if (f->current)
      selectLoadFileRecord(f->current->project, f->current->configuration);
    // The program starts again with the command line of the first start.
    if (targetIOServer())
      resetTargetIOServer(f->programArguments);
    if (debugSetting("Environment/Clear Debug Terminal On Run", true) && f->terminalWindow)
      f->terminalWindow->clear();
    setState(Running);
    emit startingExecution();
    f->debugTimer.start(1);
  } catch (const HException &e) {
    displayError(QString::fromUtf8(e.text()));
  }
}

// Ends the session of every record: called by stopDebugging.
void endDebugSession(TolmWindow *window, DebugFields *f)
{
  if (!f)
    return;
  f->debugTimer.stop();
  // Every breakpoint of the session goes below, the run-to one with them.
  f->runToBreakpoint = nullptr;
  f->runToDebugger = nullptr;
  TargetInterface *t = f->target;
  const bool live = f->sessionLive;
  // Read and cleared together, so a second call does not end the debuggers again.
  f->sessionLive = false;
  for (auto &record : f->records) {
    f->current = record.get();
    window->selectLoadFileRecord(record->project, record->configuration);
    if (record->debugger) {
      try {
        // The debugger outlives the session: its breakpoints go with the
        // session, and the Breakpoints window sets them again at the next.
        record->debugger->deleteBreakpoint(nullptr);
        record->debugger->unloadSymbols(QString());
        // The setting to leave the target running is read for each record, so one program may go
        // on running while another is ended.
        if (live)
          endDebuggerSession(record->debugger.get(), projectValue(record->project, "debug_leave_target_running",
                                                                  record->configuration, false) == QLatin1String("Yes"));
      } catch (const HException &) {
      }
    }
    f->releaseLoadFiles(record->loadFiles);
    if (t)
      t->debugEnd();
  }
  if (auto *arm = dynamic_cast<ARMTargetInterface *>(t))
    arm->setRunsWhilePolled(false);
  // The records outlive the session. As long as the target stays connected, the next start of the
  // same project finds and uses them.
  f->current = f->records.empty() ? nullptr : f->records.front().get();
  window->forgetUserBreakpoints();
}

// ---- Download or verify without debugging ----------------------------------------------

void TolmWindow::debugExecuteVerify(ProjectElement *project, const QString &configuration, bool execute)
{
  DebugFields *f = debugFields();
  if (!project || !checkProjectBuilt(project, configuration))
    return;
  if (isTargetConnected())
    selectLoadFileRecord(project, configuration);
  else if (autoConnectAllowed())
    connectTargetInterface(findTarget(f->autoConnectTarget), true, project, configuration);
  if (!isTargetConnected())
    return;
  TargetInterface *t = f->target;
  showTargetTranscript(outputWindow(), f->targetLog.data(), false);
  try {
    BusyCursor busy;
    for (auto &record : f->records) {
      f->current = record.get();
      selectLoadFileRecord(record->project, record->configuration);
      if (!checkTargetProcessor(record->project, record->configuration))
        return;
      t->reset(true, true);
      // The files go into a list of their own and not into the record, because no session keeps
      // them; both the normal and the failing path below release it.
      LoadFileList list;
      f->setProjectSystem(ProjectSystem::instance());
      LoadFileInterface *main = f->loadProjectFiles(record->project, configuration, list);
      record->startAddress =
        main && main->hasEntryPoint() ? QStringLiteral("0x") + QString::number(main->entryPoint(), 16) : QString();
      try {
        if (execute)
          downloadLoadFiles(list, false);
        else
          verifyLoadFiles(list, false, true, false);
      } catch (...) {
        f->releaseLoadFiles(list);
        throw;
      }
      f->releaseLoadFiles(list);
      // The questions asked while verifying leave time for the target to be lost, and with it the
      // records being walked here. Leaving at once avoids going on to the next one.
      if (!isTargetConnected() || !main)
        return;
    }
    f->current = f->records.empty() ? nullptr : f->records.front().get();
    if (debugSetting("Debugging/Hide Transcript On Successful Load", false))
      if (OutputWindow *output = outputWindow())
        output->hideWindow();
    if (execute) {
      // The reset without a download makes the core start from what was just written, and go()
      // lets it run. No debugger is started and the debug timer stays off, so the program runs
      // unobserved.
      t->reset(true, false);
      t->go();
    }
  } catch (const HException &e) {
    displayError(QString::fromUtf8(e.text()));
  }
  // Also reached after an error was reported above, so a failed download does not keep the target
  // connected against the setting.
  if (debugSetting("Target/Auto Disconnect", false))
    connectTargetInterface(nullptr, false, nullptr, QString());
}

// ---- Where the program stopped ------------------------------------------------------------

namespace {
struct StopPlace
{
  QString file;
  int line = 0;
};
// The place of the last stop is kept per window in one table. Asking for a window not seen before
// adds an empty place, so stopFile() gives an empty text and stopLine() gives 0.
StopPlace &stopPlace(const TolmWindow *w)
{
  static QMap<const TolmWindow *, StopPlace> places;
  return places[w];
}
} // namespace

QString TolmWindow::stopFile() const { return stopPlace(this).file; }
int TolmWindow::stopLine() const { return stopPlace(this).line; }

bool TolmWindow::showSourceLine(const QString &path, int line)
{
  // False tells updateDebugState to bring up the disassembly instead. Lines count from 1 here, so
  // 0 means that the place has no line.
  if (path.isEmpty() || line <= 0 || !QFileInfo::exists(path))
    return false;
  locateBookmark(Bookmark(path, line));
  return true;
}

void TolmWindow::updateDebugState()
{
  SymbolicDebuggerInterface *d = currentDebugger();
  StopPlace &place = stopPlace(this);
  // Emptied first, so that without a debugger or a frame no execution line from an earlier stop is
  // left standing.
  place = StopPlace();
  refreshCallWindows();
  if (!d || d->frameCount() <= 0) {
    showExecutionLine();
    return;
  }
  const int index = qBound(0, currentCallFrame(), d->frameCount() - 1);
  QString function, returnType, file;
  int line = 0;
  uint32_t pc = 0, sp = 0;
  // Fills in the frame's function, file, line, program counter and stack pointer. The file is the
  // path recorded in the symbols; locateSourceFile turns it into one to open here.
  d->describeFrame(d->frame(index), function, returnType, file, line, pc, sp);
  place.file = locateSourceFile(file);
  place.line = line;
  QString text = d->stopReasonText();
  if (!function.isEmpty())
    text += QStringLiteral(" in ") + function;
  if (!file.isEmpty() && line > 0)
    text += QStringLiteral(" at ") + QFileInfo(file).fileName() + QStringLiteral(":") + QString::number(line);
  // The disassembly window shows the frame's address; it takes the focus
  // back when it had it, and is shown and focused when there is no source
  // to show (a library built elsewhere, a file no longer on the disk).
  auto *listing = qobject_cast<DisassemblyWindow *>(GUIBuilder::findObject(QStringLiteral("$ide_disassembly_window")));
  // The focus is looked up before the source line is shown, since that may move it into an editor
  // and the listing would no longer seem to have had it.
  QWidget *focus = QApplication::focusWidget();
  const bool listingFocused =
    listing && listing->isVisible() && focus && (focus == listing->view() || listing->view()->isAncestorOf(focus));
  const bool sourceShown = showSourceLine(place.file, place.line);
  showExecutionLine();
  if (listing) {
    listing->showAddress(listing->view(), pc, true);
    if (!sourceShown || listingFocused) {
      listing->showWindow();
      listing->focusWindow();
      listing->view()->setFocus();
    }
  }
  showMessage(text);
}

void TolmWindow::targetStopped()
{
  if (state() != Running && state() != Stopped)
    setPerspective(QStringLiteral("Debug"));
  // The state has to be Stopped before anything is refreshed: frameCount(), for one, answers 0 in
  // any other state.
  setState(Stopped);
  updateCycleCounter();
  updateInterruptActions();
  // A stop shows the innermost frame.
  setCurrentCallFrame(0);
  updateDebugActions();
  noteLoadedPrograms();
  // The autos windows learn of the stop before updateDebugState and the invalidation that follows
  // make the windows fetch their values again.
  for (AutosWindow *autos : findChildren<AutosWindow *>())
    autos->noteStop();
  updateDebugState();
  emit_invalidateDisplayWindows();
  emit_invalidateMemoryWindows();
  DebugFields *f = debugFields();
  // Only with a log file named in the environment. Each stop adds a line such as "stop
  // pc=0x08000134 file=/w/main.c line=42", with the address padded to 8 hex digits; without a
  // frame it is 0.
  if (!f->stopLogFile.isEmpty()) {
    QFile log(f->stopLogFile);
    if (log.open(QIODevice::Append | QIODevice::Text)) {
      SymbolicDebuggerInterface *d = currentDebugger();
      uint32_t pc = 0;
      if (d && d->frameCount() > 0) {
        QString fn, rt, file;
        int line = 0;
        uint32_t sp = 0;
        d->describeFrame(d->frame(0), fn, rt, file, line, pc, sp);
      }
      log.write(QStringLiteral("stop pc=0x%1 file=%2 line=%3\n")
                  .arg(pc, 8, 16, QLatin1Char('0'))
                  .arg(stopFile())
                  .arg(stopLine())
                  .toUtf8());
      // What the variable windows that are shown list now.
      for (VariableWindow *w : findChildren<VariableWindow *>())
        if (w->isVisible())
          for (const QString &line : w->textLines())
            log.write((w->caption() + QStringLiteral(": ") + line + QLatin1Char('\n')).toUtf8());
    }
  }
}

// ---- The commands -------------------------------------------------------------------------

namespace {
void runStart(TolmWindow *w, ProjectElement *project, int mode)
{
  // A missing project, such as with nothing selected, does nothing. The errors debugStart throws
  // before its own handler begins are caught below and shown.
  if (!project)
    return;
  try {
    w->debugStart(project, w->buildConfiguration(), mode);
  } catch (const HException &e) {
    w->displayError(QString::fromUtf8(e.text()));
  }
}

ProjectElement *selectedProject(TolmWindow *w)
{
  ProjectElement *node = w->currentElement();
  return node ? ProjectSystem::projectOf(node) : nullptr;
}
} // namespace

// These commands differ only in the project, active or selected, and in the mode number, whose
// bits debugStart takes apart.
void TolmWindow::debugStartActiveClicked() { runStart(this, activeProject(), 3); }
void TolmWindow::debugStepIntoActiveClicked() { runStart(this, activeProject(), 7); }
void TolmWindow::debugResetActiveClicked() { runStart(this, activeProject(), 1); }
void TolmWindow::debugAttachActiveClicked() { runStart(this, activeProject(), 0); }
void TolmWindow::debugRunToMainClicked() { runStart(this, activeProject(), 11); }
void TolmWindow::debugStartSelectedClicked() { runStart(this, selectedProject(this), 3); }
void TolmWindow::debugStepIntoSelectedClicked() { runStart(this, selectedProject(this), 7); }
void TolmWindow::debugResetSelectedClicked() { runStart(this, selectedProject(this), 1); }
void TolmWindow::debugAttachSelectedClicked() { runStart(this, selectedProject(this), 0); }
void TolmWindow::debugExecuteActiveClicked() { debugExecuteVerify(activeProject(), buildConfiguration(), true); }
// Download and execute make the same call, so after the download the program is also reset and set
// running.
void TolmWindow::debugDownloadActiveClicked() { debugExecuteVerify(activeProject(), buildConfiguration(), true); }
void TolmWindow::debugVerifyActiveClicked() { debugExecuteVerify(activeProject(), buildConfiguration(), false); }
void TolmWindow::debugExecuteSelectedClicked() { debugExecuteVerify(selectedProject(this), buildConfiguration(), true); }
void TolmWindow::debugVerifySelectedClicked() { debugExecuteVerify(selectedProject(this), buildConfiguration(), false); }

void TolmWindow::debugGoClicked()
{
  QAction *start = command("Debug.StartActive");
  if (state() == Idle || state() == NoState) {
    // Without a session this command starts one, but only while the start command is itself
    // enabled; if no such action is registered it starts as well.
    if (!start || start->isEnabled())
      debugStartActiveClicked();
    return;
  }
  debugContinueClicked();
}

namespace {
// Resumes the program with one of the debugger's run operations.
void resume(TolmWindow *w, DebugFields *f, const std::function<void(SymbolicDebuggerInterface *)> &run)
{
  SymbolicDebuggerInterface *d = w->currentDebugger();
  // The run commands share this test: a program that is running or not there is left alone, so
  // pressing a step key twice quickly does no harm.
  if (!d || w->state() != TolmWindow::Stopped)
    return;
  w->setState(TolmWindow::Running);
  w->statusBar()->clearMessage();
  try {
    run(d);
  } catch (const DebuggerBreakpointFailure &failure) {
    w->displayError(QString::fromStdString(failure.message));
    // The state became Running before the operation, and it is put back if the breakpoint needed
    // for it could not be set. The timer is then not started, because the program has not moved.
    w->setState(TolmWindow::Stopped);
    return;
  }
  f->debugTimer.start(1);
}
} // namespace

void TolmWindow::debugContinueClicked()
{
  emit startingExecution();
  resume(this, debugFields(), [](SymbolicDebuggerInterface *d) { d->go(); });
}

void TolmWindow::debugBreakClicked()
{
  if (state() == Running)
    if (SymbolicDebuggerInterface *d = currentDebugger())
      d->stop();
  // Clearing the mark and unchecking the action both end the loop in debugAutoStepToggled.
  setAutoStepping(false);
  if (QAction *autoStep = command("Debug.AutoStep"))
    autoStep->setChecked(false);
}

void TolmWindow::debugAutoStepToggled(bool on)
{
  // Switching off does nothing here, because the loop of the first call sees the unchecked action
  // and ends itself. The second test keeps another loop from starting inside the event processing
  // of the first.
  if (!on || autoStepping_)
    return;
  // The loop lets events run, and these may close the window or delete the action. The guarded
  // pointers are tested before each further use.
  QPointer<TolmWindow> self(this);
  QPointer<QAction> autoStep = command("Debug.AutoStep");
  autoStepping_ = true;
  auto going = [&] {
    return self && autoStep && autoStep->isChecked() && autoStepping_ && (state() == Running || state() == Stopped);
  };
  while (going()) {
    if (state() == Stopped) {
      debugStepIntoClicked();
      // A step the debugger refused leaves the program where it was.
      if (self && state() == Stopped)
        break;
    }
    // Events keep running while the program does, so that the debug timer can report the stop and
    // the user can switch stepping off. The next step begins once the state is no longer Running.
    while (self && state() == Running && autoStepping_)
      QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 3000);
  }
  if (!self)
    return;
  autoStepping_ = false;
  if (autoStep) {
    // Unchecking would send the toggled signal again; the blocker keeps it from coming back here.
    const QSignalBlocker block(autoStep.data());
    autoStep->setChecked(false);
  }
  setState(state());
  updateDebugActions();
  updateGUI();
}

namespace {
// A step with the disassembly listing focused goes one instruction; any
// other goes one source line.
bool stepsByInstruction(const TolmWindow *window)
{
  auto *listing = window->findChild<DisassemblyWindow *>();
  QWidget *focus = QApplication::focusWidget();
  return listing && listing->isVisible() && focus &&
         (focus == listing->view() || listing->view()->isAncestorOf(focus));
}
} // namespace

void TolmWindow::debugStepIntoClicked()
{
  // Without a session, stepping in starts the active project and stops it at its entry.
  if (state() == Idle || state() == NoState) {
    debugStepIntoActiveClicked();
    return;
  }
  const bool instruction = stepsByInstruction(this);
  // The choice is made from the focus before the program is resumed and is captured by value. Only
  // the ARM debugger can step by instruction; any other goes by source line.
  resume(this, debugFields(), [instruction](SymbolicDebuggerInterface *d) {
    if (auto *arm = dynamic_cast<ARMDebugger *>(d))
      arm->stepInto(instruction);
    else
      d->stepInto();
  });
}

void TolmWindow::debugStepOverClicked()
{
  // Without a session, stepping over starts the active project through the run to main command
  // instead of stopping at the entry.
  if (state() == Idle || state() == NoState) {
    debugRunToMainClicked();
    return;
  }
  const bool instruction = stepsByInstruction(this);
  resume(this, debugFields(), [instruction](SymbolicDebuggerInterface *d) {
    if (auto *arm = dynamic_cast<ARMDebugger *>(d))
      arm->stepOver(instruction);
    else
      d->stepOver();
  });
}

void TolmWindow::debugStepOutClicked()
{
  resume(this, debugFields(), [](SymbolicDebuggerInterface *d) {
    // Frame 0 is the function itself and frame 1 its caller, so normally the caller's frame is
    // given. With a single frame that one is used, and with none the debugger gets null.
    if (d->frameCount() > 1)
      d->stepOut(d->frame(1));
    else
      d->stepOut(d->frameCount() > 0 ? d->frame(0) : nullptr);
  });
}

void TolmWindow::debugShowNextClicked()
{
  // Returns to the innermost frame after the user has looked at others, and shows its source again
  // without moving the program.
  setCurrentCallFrame(0);
  updateDebugState();
  emit_invalidateDisplayWindows();
}

// ---- The debugger windows ---------------------------------------------------------------------

TolmDockWindow *createDebuggerWindow(TolmWindow *window, const QString &objectName, const QString &actionName)
{
  // Asking for the host creates the session's fields if need be, so a debugger window can be
  // opened before any target is connected.
  DebugWindowHost *host = window->debugWindowHost();
  if (objectName == QLatin1String("$ide_locals_window"))
    return new LocalsWindow(host, window);
  if (objectName == QLatin1String("$ide_globals_window"))
    return new GlobalsWindow(host, window);
  if (objectName == QLatin1String("$ide_autos_window")) {
    auto *autos = new AutosWindow(host, window);
    // The line of the stop (the editor's current line after a stop).
    autos->setLineSource([window]() -> QString {
      // The file is read again on each call, up to the line of the stop, counted from 1. The text
      // keeps its line end; a file that cannot be opened or is too short gives an empty string.
      QFile file(window->stopFile());
      if (window->stopLine() <= 0 || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
      for (int line = 1; !file.atEnd(); ++line) {
        const QByteArray text = file.readLine();
        if (line == window->stopLine())
          return QString::fromUtf8(text);
      }
      return QString();
    });
    return autos;
  }
  if (objectName == QLatin1String("$ide_watch_window")) {
    // The window's number is the sixth character of the action's name: "Watch2" gives 2. A missing
    // character or one that is not a digit gives 0, which is raised to 1.
    const int number = qMax(1, actionName.mid(5, 1).toInt());
    auto *watch = new WatchWindow(host, window, number);
    registerWatchSession(window, watch, number);
    return watch;
  }
  if (objectName == QLatin1String("$ide_immediate_window"))
    return new DebugImmediateWindow(host, window);
  return createSessionControlWindow(window, objectName, actionName);
}

// ---- Debug Locate -------------------------------------------------------------------------------

namespace {
std::function<int(QDialog &)> locateRunner = [](QDialog &dialog) { return dialog.exec(); };
} // namespace

// The runner is stored as it is and called without a test, so it must not be empty.
void setDebugLocateRunner(std::function<int(QDialog &)> runner) { locateRunner = std::move(runner); }

void TolmWindow::locateToAddress()
{
  SymbolicDebuggerInterface *d = currentDebugger();
  if (!d)
    return;
  DebugLocateDialog dialog(d, this);
  if (locateRunner(dialog) != QDialog::Accepted)
    return;
  // The frames are read again for the place chosen in the dialog before the innermost one is
  // selected and shown.
  d->refreshFrames();
  setCurrentCallFrame(0);
  updateDebugState();
  emit_invalidateDisplayWindows();
}

// ---- Load and unload symbols ----------------------------------------------------------

namespace {
// The program file chosen in a dialog that starts in the active project's
// directory; empty when cancelled.
QString chooseSymbolFile(TolmWindow *window, const QString &name)
{
  QString start;
  if (ProjectSystem *ps = ProjectSystem::instance())
    if (ProjectElement *project = window->activeProject())
      start = ps->projectDirectory(project);
  // With a name, the dialog starts on that file in the project's directory; without a project the
  // name alone is used.
  if (!name.isEmpty())
    start = start.isEmpty() ? name : QDir(start).filePath(name);
  QFileDialog dialog(window, QStringLiteral("Load Symbols"), start);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return QString();
  return dialog.selectedFiles().constFirst();
}
} // namespace

void TolmWindow::debugLoadSymbols()
{
  SymbolicDebuggerInterface *d = currentDebugger();
  if (!d)
    return;
  // Only the file name of the last choice is offered, and it is looked for in the active project's
  // directory, not where it was found before.
  const QString file = chooseSymbolFile(this, QFileInfo(lastSymbolFile()).fileName());
  if (file.isEmpty())
    return;
  lastSymbolFile_ = file;
  bool ok = false;
  const QString text = QInputDialog::getText(this, QStringLiteral("Load Symbols"), QStringLiteral("Enter Load Address"),
                                             QLineEdit::Normal, QString(), &ok);
  // Cancel leaves here with nothing loaded, though the chosen file is already remembered for the
  // next time. An empty text that was accepted goes on with the address 0.
  if (!ok)
    return;
  // The address is a debug expression of the current frame; none is 0.
  uint64_t address = 0;
  if (!text.trimmed().isEmpty()) {
    try {
      EvaluationContext context;
      if (d->frameCount() > 0)
        context.frame = d->frame(qBound(0, currentCallFrame(), d->frameCount() - 1));
      ExpressionValue value;
      // Since it is evaluated as an expression, "0x8000 + 0x100" loads at 0x8100. A result that is
      // not an integer is refused and nothing is loaded.
      if (!d->evaluate(context, text, value) || !value.isInteger()) {
        showError(QStringLiteral("The load address \"%1\" is not a number").arg(text));
        return;
      }
      address = value.toRawBits();
    } catch (const ParserException &e) {
      showError(e.message());
      return;
    }
  }
  // The low 32 bits of the address are passed on as a signed offset, so 0xfffff000 arrives as
  // -4096.
  loadDebuggerSymbols(d, file, int32_t(uint32_t(address)));
  debugFields()->refreshAfterSymbolChange();
}

void TolmWindow::debugUnLoadSymbols()
{
  SymbolicDebuggerInterface *d = currentDebugger();
  if (!d)
    return;
  const QString file = chooseSymbolFile(this, QFileInfo(lastSymbolFile()).fileName());
  if (file.isEmpty())
    return;
  d->unloadSymbols(file);
  // The user's breakpoints are set again, now without the unloaded symbols, and the symbol browser
  // is brought up to date.
  debugFields()->refreshAfterSymbolChange();
}
