// The debug road against a fake target and fake debuggers: the call order
// of each start mode, three records with the dependent projects, the
// overlap check before any erase, the verify question, a lost connection,
// the debug actions by the target's capabilities, and a moved source tree
// found through a path-map rule.
#include "ARMProjectSystem.h"
#include "ARMSarnelEnvironmentSettings.h"
#include "BuildLog.h"
#include "EnvironmentPropertyValue.h"
#include "GUIBuilder.h"
#include "IdeTestFixture.h"
#include "LoadFileInterface.h"
#include "ProjectElement.h"
#include "PropertyValueGroupClass.h"
#include "SymbolicDebuggerInterface.h"
#include "SystemMacros.h"
#include "TargetInterface.h"
#include "TolmMessageBox.h"
#include "TolmProjectTargetInterfaceHelperFunctions.h"
#include "JavaScriptConsole.h"
#include "ScriptWindow.h"
#include "TolmWindow.h"
#include "TolmComboAction.h"
#include "TolmLineEdit.h"

#include <QAction>
#include <QMenu>
#include <QRegularExpression>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A target that records what is done to it; its capability flags are the
// test's.
class FakeTarget : public TargetInterface
{
public:
  // The flags go straight to the base class, so each test chooses the target's capabilities at
  // construction. The log is taken by reference: target and debuggers write into the same list,
  // and the order of calls between them can be compared. The list must outlive the target.
  FakeTarget(unsigned flags, TargetInterfaceHelperFunctions *helper, QStringList &log)
    : TargetInterface(flags, "Fake", helper), log(log)
  {
  }
  void connect(const QString &, bool) override
  {
    log << "connect";
    connected = true;
  }
  void disconnect() override
  {
    log << "disconnect";
    connected = false;
  }
  bool isConnected() override { return connected; }
  // The processors the target runs code of; empty: every one.
  bool isCompatibleProcessor(const QString &processor) override
  {
    // An empty list accepts any processor, so the processor check finds no mismatch unless a test
    // fills the list.
    return processors.isEmpty() || processors.contains(processor);
  }
  QStringList processors;
  bool isStopped() override { return true; }
  TargetMemoryInterface *flashMemory() override { return nullptr; }
  TargetMemoryInterface *memory() override { return nullptr; }
  // Booleans are written as digits, halted before download: reset(true, false) logs "reset 1 0", a
  // reset without a download to follow.
  void reset(bool halted, bool download) override { log << QStringLiteral("reset %1 %2").arg(halted).arg(download); }
  void go() override { log << "target go"; }
  void resumeWith(int, int) override {}
  int attach() override
  {
    log << "attach";
    return 0;
  }
  void step(int, int) override {}
  void stop() override { log << "target stop"; }
  void prepareToVerify(bool) override {}
  bool eraseAllBeforeDownload() override { return false; }
  void eraseLoadFile(LoadFileInterface *, const char *name, bool, bool) override
  {
    // Only the file's name is logged, so the expected lists do not depend on the temporary
    // directory: a path ending in "/app.hex" gives "erase app.hex". download() and verify() do the
    // same.
    log << "erase " + QFileInfo(QString::fromLocal8Bit(name)).fileName();
  }
  void download(LoadFileInterface *, const char *name, bool, bool) override
  {
    log << "download " + QFileInfo(QString::fromLocal8Bit(name)).fileName();
  }
  bool verify(LoadFileInterface *, const char *name, bool, bool) override
  {
    log << "verify " + QFileInfo(QString::fromLocal8Bit(name)).fileName();
    // The call is logged before the result is given, so a failing verify leaves its entry too.
    // Setting the flag to false plays a mismatch.
    return verifies;
  }
  int debugBegin() override
  {
    log << "debugBegin";
    return 0;
  }
  int debugEnd() override
  {
    log << "debugEnd";
    return 0;
  }
  // This flag is separate from connected: when a test sets it, isConnected() still answers true,
  // and only this method tells of the loss.
  bool isConnectionLost() override { return lost; }

  // A reference to the fixture's log_, which is declared before target_ there and so is destroyed
  // after it.
  QStringList &log;
  bool connected = false;
  bool verifies = true;
  bool lost = false;
};

// A debugger that records its calls under its project's name.
class FakeDebugger : public SymbolicDebuggerInterface
{
public:
  // The name becomes the prefix of each entry, which keeps the debuggers of several projects apart
  // in the shared log. The log must outlive the debugger.
  FakeDebugger(const QString &name, QStringList &log) : name(name), log(log) {}
  void attach() override { log << name + " attach"; }
  // Logged as "end" rather than "reset", so it cannot be confused with the target's own reset
  // entries. It is the first call expected when a session is stopped.
  void reset() override { log << name + " end"; }
  void deleteBreakpoint(DebuggerBreakpoint *) override {}
  int frameCount() override { return 0; }
  Frame * frame(int index) override { return nullptr; }
  bool functionAt(uint32_t address, QString &name, uint32_t &start) override { return false; }
  bool dataSymbolAt(uint32_t address, QString &name, uint32_t &start) override { return false; }
  bool setPC(uint32_t address, int frameIndex) override { return false; }
  bool describeFrame(Frame *frame, QString &function, QString &returnType, QString &sourceFile, int &line, uint32_t &pc, uint32_t &sp) override { return false; }
  bool setPCToLine(const QString &sourceFile, int line, int frameIndex) override { return false; }
  QStringList loadedFiles() override { return {}; }
  QStringList sourceFiles(const QString &programFile) override { return {}; }
  void linesWithCode(const QString &programFile, const QString &sourceFile, std::vector<int> &lines) override {}
  QStringList symbolNames(const QString &programFile, bool functionsOnly) override { return {}; }
  ObjectFileInterface * symbolInformation(const QString &programFile) override { return nullptr; }
  DebuggerBreakpoint *setLineBreakpoint(const QString &programFile, const QString &sourceFile, int line, int ignoreCount, bool useHardware, int reserved, const QString &action, const QString &hardwareBreakpoint) override { return nullptr; }
  // The result must not be null, so the address of a member stands in for a breakpoint. It is a
  // token only: nothing may dereference it, and every breakpoint of one debugger gets the same
  // pointer. deleteBreakpoint() can therefore ignore its argument.
  DebuggerBreakpoint *setExpressionBreakpoint(const EvaluationContext &, const QString &expression, const QString &, int, bool, int, const QString &, const QString &) override { log << name + " break " + expression; return reinterpret_cast<DebuggerBreakpoint *>(&breakpointToken); }
  bool lineAddressOnTarget(const QString &programFile, const QString &sourceFile, int line, uint32_t &value) override { return false; }
  int accessSize(int argument) override { return 0; }
  QString codeAddressText(uint32_t address) override { return QString(); }
  QString dataAddressText(uint32_t address) override { return QString(); }
  uint32_t addressOfLine(const QString &programFile, const QString &sourceFile, int line) override { return 0; }
  int lineOfAddress(uint32_t address, QString &programFile, QString &sourceFile) override { return 0; }
  std::set<DebuggerBreakpoint *> refreshTargetState() override { return {}; }
  QString stopReasonText() override { return QString(); }
  int targetState() override { return 0; }
  int targetFlags() override { return 0; }
  // The mode is appended without a space: start(0) of app logs "app start0", a normal run, and
  // start(1) logs "app start1", the stop at the entry point.
  void start(int mode) override { log << name + " start" + QString::number(mode); }
  void go() override { log << name + " go"; }
  void stop() override {}
  void stepInto() override {}
  void stepOver() override {}
  void stepOut(Frame *frame) override {}
  // Answers 1 once a test sets stopped and 0 before that. This is how a test makes a program
  // appear stopped without any target activity.
  int poll() override { return stopped ? 1 : 0; }
  void globals(Frame *frame, VariableListBuilder *builder) override {}
  void locals(Frame *frame, VariableListBuilder *builder) override {}
  void autos(Frame *frame, VariableListBuilder *builder) override {}
  int registerNumber(const QString &name) override { return 0; }
  QString registerName(int number) override { return QString(); }
  uint64_t readRegister(Frame *frame, uint32_t location, int size, bool isRegisterNumber) override { return 0; }
  void writeRegister(Frame *frame, uint32_t location, int size, uint64_t value, bool isRegisterNumber) override {}
  bool evaluateInto(const EvaluationContext &context, const QString &name, const QString &expression, VariableListBuilder *builder) override { return false; }
  bool evaluate(const EvaluationContext &context, const QString &expression, ExpressionValue &value) override { return false; }
  void assignExpression(const EvaluationContext &context, const QString &expression, const ExpressionValue &value) override {}
  QStringList memorySpaces() override { return {}; }
  uint32_t readableLength(const QString &space, uint32_t address) override { return 0; }
  void readMemory(const QString &space, uint32_t address, uint32_t length, int width, bool sized, MemoryDump *receiver) override {}
  void writeValue(const QString &space, uint32_t address, uint64_t value, int width, bool sized) override {}
  uint32_t readBytes(const QString &space, uint32_t address, uint32_t length, unsigned char *buffer) override { return 0; }
  uint32_t writeBytes(const QString &space, uint32_t address, uint32_t length, const unsigned char *bytes) override { return 0; }
  // Symbol loads are logged as well, so one that crept into a start sequence would break the exact
  // comparisons. The hex files used here expect none.
  bool loadSymbols(const QString &path, bool) override { log << name + " symbols " + QFileInfo(path).fileName(); return true; }
  void unloadSymbols(const QString &path) override {}
  QStringList exceptionGroups() override { return {}; }
  QStringList exceptionNames(const QString &group) override { return {}; }
  bool isExceptionEnabled(const QString &name) override { return false; }
  void enableException(const QString &name, bool enabled) override {}
  QStringList locateRegisterNames() override { return {}; }
  void refreshFrames() override {}
  void setFrameRegisters(const std::vector<uint32_t> &registers) override {}
  void setFramePC(uint32_t address) override {}
  QString disassembleOne(uint32_t address, int &size, bool &hasTarget, uint32_t &target) override { return QString(); }
  void readTargetMemory(uint32_t address, uint32_t length, unsigned char *buffer) override {}
  bool lineStartingAt(uint32_t address, QString &sourceFile, int &line) override { return false; }
  QString symbolAt(uint32_t address) override { return QString(); }
  bool hostShowLabels() override { return false; }
  bool hostShowSource() override { return false; }
  void hostReportError(const QString &text) override {}
  QString hostLocateSourceFile(const QString &path) override { return QString(); }
  QString hostSourceLine(const QString &path, int line) override { return QString(); }
  int hostMaximumBacktraceCalls() override { return 0; }
  // The tests also read this through the window's current debugger to see which project is being
  // debugged.
  QString name;
  QStringList &log;
  bool stopped = false;
  // Exists for its address alone; its value is never read.
  int breakpointToken = 0;
};

// The main window with its ways to the outside replaced: debuggers are fakes, any target name
// leads to the one fake target, and no project needs building. The start, load and stop sequences
// under test remain those of TolmWindow. Both pointers are borrowed from the fixture, which sets
// them before a session starts.
class RoadWindow : public TolmWindow
{
public:
  using TolmWindow::TolmWindow;
  SymbolicDebuggerInterface *createTargetDebugger(ProjectElement *project, const QString &, TargetInterface *) override
  {
    // The log pointer is dereferenced unchecked, so it must be set before the first session. As
    // this is the only place that makes debuggers here, the tests can cast the current debugger to
    // FakeDebugger.
    return new FakeDebugger(project->attribute("Name"), *log);
  }
  TargetInterface *findTarget(const QString &) override { return target; }
  // The programs are ready-made hex files, so a start goes on without a build or a question about
  // one.
  bool checkProjectBuilt(ProjectElement *, const QString &) override { return true; }
  QStringList *log = nullptr;
  TargetInterface *target = nullptr;
};

// An Intel hex file of 16 bytes at the address.
QByteArray ihex(uint16_t address)
{
  QByteArray bytes;
  // The record header: 16 data bytes, the address with its high byte first, and type 0 for data.
  // Address 0x0100 gives the bytes 10 01 00 00.
  bytes.append(char(16)).append(char(address >> 8)).append(char(address & 0xFF)).append(char(0));
  for (int i = 0; i < 16; ++i)
    bytes.append(char(i));
  // The checksum makes all bytes of the record add up to 0 modulo 256. At address 0 the header
  // gives 0x10 and the data 0 to 15 give 0x78, together 0x88, so the checksum is 0x78. The cast to
  // uint8_t keeps a negative char from being added with its sign.
  unsigned sum = 0;
  for (char c : bytes)
    sum += uint8_t(c);
  // The outer mask matters when the low byte of the sum is 0: 0x100 - 0 would not fit a byte, and
  // the mask turns it into 0.
  bytes.append(char((0x100 - (sum & 0xFF)) & 0xFF));
  // The bytes are written as upper-case hex digits after the colon, followed by the fixed
  // end-of-file record. One data record is enough for 16 bytes.
  return ":" + bytes.toHex().toUpper() + "\n:00000001FF\n";
}

// Builds a solution of three externally built programs in memory, a window with fake debuggers and
// one fake target, all writing to log_. A test changes settings, starts a session and compares
// what take() returns with the expected calls. Teardown runs against the order of creation,
// because the target depends on the window's helper.
class DebugRoad : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    // Every message box is answered No and its text kept, title first, so a test can tell both
    // that a question was asked and that none was. Tests needing other answers install their own
    // answerer.
    ASSERT_NO_FATAL_FAILURE(setUpIde(recordingAnswerer(questions, ": ", [] { return int(TolmDialog::No); })));
    system_ = std::make_unique<ARMProjectSystem>(QString(), QStringList{QString()}, false);
    auto *solution = new ProjectElement("solution");
    ProjectSystem::setName(solution, "Road");
    solution->setPath(Path(root_.filePath("road.kqp")));
    system_->setSolution(solution);
    system_->newConfiguration(solution, "Debug");
    // The files start at 0x000, 0x100 and 0x200 and hold 16 bytes each, so the three programs
    // never overlap. The overlap test has to add a file of its own to get a clash.
    uint16_t address = 0;
    for (const char *name : {"app", "first", "second"}) {
      auto *p = new ProjectElement("project");
      ProjectSystem::setName(p, name);
      ProjectSystem::appendChild(solution, p);
      const QString file = root_.filePath(QString::fromLatin1(name) + ".hex");
      QFile f(file);
      EXPECT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(ihex(address));
      address += 0x100;
      // For this project type the program is the file named by the next property, so no compiler
      // is needed.
      system_->setLocalValue(p, "project_type", "Common", "Externally Built Executable");
      system_->setLocalValue(p, "external_build_file_name", "Common", file);
      // This setting is the source of the "break main" entries in the expected calls.
      system_->setLocalValue(p, "debug_initial_breakpoint", "Common", "main");
      // The order of creation fixes the indices the tests use: 0 is app, 1 is first and 2 is
      // second.
      projects_ << p;
    }
    // Indexing comes after the tree and its properties are complete. Tests that change
    // dependencies or files call it again before they start.
    system_->reindex();
    auto *road = new RoadWindow(&builder_, QString());
    // The log is set before anything can ask the window for a debugger.
    road->log = &log_;
    window_ = road;
    createDockWindows(window_);
    window_->loadGUIConfiguration();
    window_->makeConnections();
    // The target needs the window's helper, so it is made after the window. The bits allow loading
    // (0x4), verifying (0x8), debugging (0x20), executing (0x40) and attaching (0x400), as the
    // capability test shows one by one; 0x3 is the pair that locating memory needs.
    target_ = std::make_unique<FakeTarget>(0x4 | 0x8 | 0x20 | 0x40 | 0x400 | 0x3, window_->targetHelper(), log_);
    road->target = target_.get();
    window_->setActiveProject(projects_[0]);
    window_->setBuildConfiguration("Debug");
  }

  // The order is fixed: the window lets go of the target, the target is destroyed while the
  // window's helper still exists, then the window goes, and the project system it worked on goes
  // after it.
  void TearDown() override
  {
    // A target gives its properties back to the window's helper.
    if (window_->targetInterface())
      window_->connectTargetInterface(nullptr, false, nullptr, QString());
    target_.reset();
    delete window_;
    window_ = nullptr;
    system_.reset();
    restoreIde();
  }

  // Returns the calls made since the last take() and empties the log. Calling it without using the
  // result drops whatever the preparation has logged.
  QStringList take()
  {
    QStringList l = log_;
    log_.clear();
    return l;
  }

  std::unique_ptr<ARMProjectSystem> system_;
  QStringList questions, log_;
  std::unique_ptr<FakeTarget> target_;
  QList<ProjectElement *> projects_;
};

// The rows share one window and target, so their order matters. Stopping a session leaves the
// target connected, which is why only the first row expects "connect"; moving another row to the
// front would break both lists.
TEST_F(DebugRoad, EachStartModeCallsTheTargetAndTheDebuggerInItsOrder)
{
  const struct
  {
    int mode;
    QStringList calls;
  } rows[] = {
    // Attach: no reset, no download, no start-up breakpoints.
    {0, {"connect", "attach", "debugBegin", "app attach"}},
    // Reset: what is in memory is debugged, once a quiet verify has found
    // the program there.
    {1, {"reset 1 0", "verify app.hex", "app break main", "debugBegin", "app start0"}},
    // Start: reset for the download, erase, download and verify (the
    // target verifies and the setting asks for it), start.
    {3, {"reset 1 1", "app break main", "erase app.hex", "download app.hex", "verify app.hex", "debugBegin",
         "app start0"}},
    // Step into: as start, stopping at the entry point.
    {7, {"reset 1 1", "app break main", "erase app.hex", "download app.hex", "verify app.hex", "debugBegin",
         "app start1"}},
  };
  for (const auto &row : rows) {
    // Drops anything logged before this row, so that the comparison sees the calls of this start
    // alone.
    take();
    window_->debugStart(projects_[0], "Debug", row.mode);
    const QStringList calls = take();
    EXPECT_EQ(calls, row.calls) << "mode " << row.mode << ": " << calls.join(", ").toStdString();
    EXPECT_EQ(window_->state(), TolmWindow::Running) << row.mode;
    window_->debugStopClicked();
    EXPECT_EQ(window_->state(), TolmWindow::Idle);
    // The debugger ends before the target does, and there is no "disconnect": the next row goes on
    // with the same connection.
    const QStringList stop = take();
    EXPECT_EQ(stop, (QStringList{"app end", "debugEnd"})) << stop.join(", ").toStdString();
  }
  // The verify that is part of a start stays silent when it succeeds. The separate verify command
  // reports its success in a message.
  EXPECT_TRUE(questions.isEmpty()) << questions.join("; ").toStdString();
}

TEST_F(DebugRoad, DependentProjectsGetThreeRecordsLoadedAndStartedInOrder)
{
  // Both settings are needed: this one asks for the dependent projects to be debugged too, and the
  // next names them, separated by semicolons. Their order there is the order of the records after
  // the active project's.
  system_->setLocalValue(projects_[0], "debug_dependent_projects", "Common", "Yes");
  system_->setLocalValue(projects_[0], "project_dependencies", "Common", "first;second");
  system_->reindex();
  window_->debugStart(projects_[0], "Debug", 3);
  // Record 0 is the active project itself, so two dependent projects make three records.
  EXPECT_EQ(window_->loadFileRecordCount(), 3);
  EXPECT_EQ(window_->loadFileRecordProject(1), projects_[1]);
  EXPECT_EQ(window_->loadFileRecordProject(2), projects_[2]);
  const QStringList calls = take();
  // One connection serves all three programs. Each is reset, given its breakpoint, erased,
  // downloaded and verified before the next, and only when all are in memory does the first
  // debugBegin come. Then each record gets its own debugBegin and start, in the same order.
  const QStringList expected = {"connect",
                                "reset 1 1", "app break main", "erase app.hex", "download app.hex", "verify app.hex",
                                "reset 1 1", "first break main", "erase first.hex", "download first.hex",
                                "verify first.hex",
                                "reset 1 1", "second break main", "erase second.hex", "download second.hex",
                                "verify second.hex",
                                "debugBegin", "app start0", "debugBegin", "first start0", "debugBegin", "second start0"};
  EXPECT_EQ(calls, expected) << calls.join(", ").toStdString();
  // The first record stays current.
  ASSERT_NE(window_->currentDebugger(), nullptr);
  // The cast holds because RoadWindow makes no other kind of debugger.
  EXPECT_EQ(static_cast<FakeDebugger *>(window_->currentDebugger())->name, "app");
  window_->debugStopClicked();
}

// app.hex fills 0x0000 to 0x000F and the extra file 0x0008 to 0x0017, so they share the eight
// bytes from 0x0008. The start has to give up with the target's memory untouched and the window
// idle again.
TEST_F(DebugRoad, OverlappingLoadFilesFailBeforeAnythingIsErased)
{
  // A second file over the first one's bytes.
  const QString extra = root_.filePath("extra.hex");
  QFile f(extra);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(ihex(0x0008));
  // Closing writes the buffered bytes out, so that the window reads a complete file.
  f.close();
  system_->setLocalValue(projects_[0], "debug_additional_load_file", "Common", extra);
  system_->reindex();
  window_->debugStart(projects_[0], "Debug", 3);
  const QStringList calls = take();
  // Only erase and download are ruled out; a connection or a reset before the check would be
  // accepted.
  EXPECT_FALSE(calls.join(",").contains("erase")) << calls.join(", ").toStdString();
  EXPECT_FALSE(calls.join(",").contains("download")) << calls.join(", ").toStdString();
  EXPECT_EQ(window_->state(), TolmWindow::Idle);
}

TEST_F(DebugRoad, AVerifyMismatchAsksItsQuestionAndALostConnectionIsReported)
{
  // The mismatch comes first, then the same command with a matching target. The fixture answers No
  // to the offer to compare, so the test ends at the question.
  target_->verifies = false;
  window_->debugExecuteVerify(projects_[0], "Debug", false);
  EXPECT_TRUE(questions.join("; ").contains("Do you want to compare the differences?")) << questions.join("; ").toStdString();
  EXPECT_TRUE(take().contains("verify app.hex"));
  questions.clear();
  target_->verifies = true;
  window_->debugExecuteVerify(projects_[0], "Debug", false);
  EXPECT_TRUE(questions.join("; ").contains("Verifier has found no errors.")) << questions.join("; ").toStdString();

  // The connection goes: the target is released and the loss logged.
  ASSERT_TRUE(window_->isTargetConnected());
  target_->lost = true;
  // The poll is called directly instead of waiting for the window to do it. The target still
  // claims to be connected, so the release can only come from the lost flag.
  window_->pollExternalDisconnection();
  EXPECT_FALSE(window_->isTargetConnected());
  EXPECT_EQ(window_->targetInterface(), nullptr);
  BuildLog *targetLog = nullptr;
  // The window has several logs, so the target's is picked by its object name.
  for (BuildLog *log : window_->findChildren<BuildLog *>())
    if (log->objectName() == "#Target_Log")
      targetLog = log;
  ASSERT_NE(targetLog, nullptr);
  QStringList lines;
  for (BuildLogItem *row : targetLog->topLevelItems())
    lines << row->text(0);
  EXPECT_TRUE(lines.join("\n").contains("Target connection has been lost")) << lines.join("\n").toStdString();
}

// Build and Run builds the active project and then does on the target what
// Execute does.
TEST_F(DebugRoad, BuildAndRunBuildsThenExecutesOnTheTarget)
{
  auto action = [](const char *name) { return qobject_cast<QAction *>(GUIBuilder::findObject(QString::fromLatin1(name))); };
  // The target is connected before either command runs and the log is then emptied, so Execute and
  // Build and Run start from the same state and their calls can be compared for equality.
  window_->connectTargetInterface(target_.get(), false, projects_[0], "Debug");
  window_->setState(TolmWindow::Idle);
  take();
  QAction *execute = action("DebugExecuteActive");
  ASSERT_NE(execute, nullptr);
  ASSERT_TRUE(execute->isEnabled());
  execute->trigger();
  // Lets the events already pending run, so that work the action has queued is done before the log
  // is read.
  QTest::qWait(0);
  const QStringList executed = take();
  // Makes sure that Execute really loaded something; otherwise two empty lists would count as
  // equal below.
  ASSERT_TRUE(executed.contains("download app.hex")) << executed.join(", ").toStdString();
  // The outcomes counted further down must come from Build and Run alone.
  window_->buildLog()->clear();

  window_->setState(TolmWindow::Idle);
  QAction *buildAndRun = action("BuildAndRun");
  ASSERT_NE(buildAndRun, nullptr);
  ASSERT_TRUE(buildAndRun->isEnabled());
  buildAndRun->trigger();
  QTest::qWait(0);
  const QStringList calls = take();
  EXPECT_EQ(calls, executed) << calls.join(", ").toStdString();
  QStringList outcomes;
  for (BuildLogItem *row : window_->buildLog()->topLevelItems())
    if (row->message().startsWith("Build "))
      outcomes << row->message();
  // Exactly one outcome means that the project was built once. Below, value(0) gives an empty
  // string for an empty list, so a missing outcome fails the comparison instead of reading past
  // the end.
  EXPECT_EQ(outcomes.size(), 1) << outcomes.join(" | ").toStdString();
  EXPECT_TRUE(outcomes.value(0) == "Build up to date" || outcomes.value(0) == "Build complete")
    << outcomes.join(" | ").toStdString();
}

TEST_F(DebugRoad, TheDebugActionsFollowTheTargetsCapabilities)
{
  // A name that finds no action counts as disabled. Each command therefore also has a row
  // expecting true, which proves that its name is found.
  auto enabled = [](const char *name) {
    auto *a = qobject_cast<QAction *>(GUIBuilder::findObject(QString::fromLatin1(name)));
    return a && a->isEnabled();
  };
  // The full set is 0x4 | 0x8 | 0x20 | 0x40 | 0x400 = 0x46C, and most rows take one bit away to
  // show which command needs it. 0x20000 works the other way round: it disables verifying although
  // 0x8 is set. Locating memory needs both bits of 0x3, and 0x1 alone is not enough.
  const struct
  {
    unsigned flags;
    const char *command;
    bool on;
  } rows[] = {
    {0x4 | 0x20 | 0x40 | 0x400 | 0x8, "Debug.StartActive", true},
    {0x4 | 0x40 | 0x400 | 0x8, "Debug.StartActive", false},  // cannot debug
    {0x20 | 0x40 | 0x400 | 0x8, "Debug.StartActive", false}, // cannot load
    {0x4 | 0x20 | 0x400 | 0x8, "DebugExecuteActive", false}, // cannot execute
    {0x4 | 0x20 | 0x40 | 0x400 | 0x8, "DebugExecuteActive", true},
    {0x4 | 0x20 | 0x40 | 0x400, "DebugVerifyActive", false}, // cannot verify
    {0x4 | 0x20 | 0x40 | 0x400 | 0x8 | 0x20000, "DebugVerifyActive", false},
    {0x4 | 0x20 | 0x40 | 0x400 | 0x8, "DebugVerifyActive", true},
    {0x4 | 0x20 | 0x40 | 0x8, "DebugAttachActive", false},   // not available
    {0x4 | 0x20 | 0x40 | 0x400 | 0x8, "DebugAttachActive", true},
    {0x4 | 0x20 | 0x40 | 0x400 | 0x8 | 0x3, "DebugLocateMemory", true},
    {0x4 | 0x20 | 0x40 | 0x400 | 0x8 | 0x1, "DebugLocateMemory", false}, // reads only
  };
  for (const auto &row : rows) {
    // The target lives for one row only, so the window has to be given a null target at the end of
    // the row, before this one is destroyed.
    FakeTarget target(row.flags, window_->targetHelper(), log_);
    window_->connectTargetInterface(&target, false, projects_[0], "Debug");
    window_->setState(TolmWindow::Idle);
    EXPECT_EQ(enabled(row.command), row.on) << row.command << " flags 0x" << std::hex << row.flags;
    window_->connectTargetInterface(nullptr, false, nullptr, QString());
  }
}

TEST_F(DebugRoad, AMovedSourceTreeIsFoundThroughAPathMapRule)
{
  // Creates moved/src on the way, so both files below have their directory.
  QDir(root_.path()).mkpath("moved/src/lib");
  for (const char *name : {"moved/src/main.c", "moved/src/lib/util.c"}) {
    QFile f(root_.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("int x;\n");
  }
  // The program was built in /build/tree; one file was located by hand.
  window_->pathMap().addMapping(Path("/build/tree/src/main.c"), Path(root_.filePath("moved/src/main.c")));
  // util.c was never mapped itself. The mapped pair ends alike in src/main.c, so what differs is
  // /build/tree against the moved directory, and replacing that start leads to the file created
  // above.
  EXPECT_EQ(window_->locateSourceFile("/build/tree/src/lib/util.c"), root_.filePath("moved/src/lib/util.c"));
  EXPECT_EQ(window_->locateSourceFile("/build/tree/src/main.c"), root_.filePath("moved/src/main.c"));
  // A file that is nowhere keeps its name.
  EXPECT_EQ(window_->locateSourceFile("/elsewhere/other.c"), "/elsewhere/other.c");
}

} // namespace

// Connecting a target gives the JavaScript console a new context, so that
// the next input sees the connected target.
TEST_F(DebugRoad, ConnectingATargetStartsTheConsolesContextAgain)
{
  auto *scripts = window_->findChild<ScriptWindow *>();
  ASSERT_NE(scripts, nullptr);
  JavaScriptConsole *console = scripts->javaScriptConsole();
  ASSERT_NE(console, nullptr);
  // The slot is called by its name, so renaming it fails here at run time and not when compiling.
  // The input is there to make the console create its context.
  ASSERT_TRUE(QMetaObject::invokeMethod(console, "process", Q_ARG(QString, QStringLiteral("var before = 1"))));
  // Without this check the null context expected after connecting would prove nothing.
  ASSERT_NE(console->context(), nullptr) << "the input made a context";
  FakeTarget target(0x4 | 0x20 | 0x40 | 0x400 | 0x8, window_->targetHelper(), log_);
  window_->connectTargetInterface(&target, false, projects_[0], "Debug");
  // The old context is dropped and not replaced at once; the next input makes a new one, in which
  // the variable set above no longer exists.
  EXPECT_EQ(console->context(), nullptr);
  // The target is a local of this test, so the window must release it before it goes out of scope.
  window_->connectTargetInterface(nullptr, false, nullptr, QString());
}

namespace {
// The items of the Switch Project submenu as the user sees them when it
// opens: text without its accelerator marks, checked, enabled.
struct MenuItem
{
  QString text;
  bool checked, enabled;
  // Lets whole lists of items be compared at once, in order and with both states.
  bool operator==(const MenuItem &o) const { return text == o.text && checked == o.checked && enabled == o.enabled; }
};

// Sends the signal a menu gives before it opens, so its entries are brought up to date without
// showing it. The accelerator marks go first, because the pattern for a leading number is anchored
// at the start: "&1 app" becomes "1 app" and then "app".
QList<MenuItem> openedItems(QMenu *menu)
{
  QMetaObject::invokeMethod(menu, "aboutToShow");
  QList<MenuItem> items;
  for (QAction *a : menu->actions())
    items << MenuItem{QString(a->text()).remove(QLatin1Char('&')).remove(QRegularExpression("^\\d+ ")), a->isChecked(),
                      a->isEnabled()};
  return items;
}
} // namespace

TEST_F(DebugRoad, TheSwitchProjectMenuAndComboChooseTheDebuggedProject)
{
  QMenu *menu = window_->findChild<QMenu *>("DebugSwitchProject");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(openedItems(menu), (QList<MenuItem>{{"(Not connected)", false, false}}));

  // No session: the tool bar shows no project list.
  TolmComboAction *combo = window_->switchProjectAction();
  ASSERT_NE(combo, nullptr);
  // The visibility is read only after the update and the events it causes have been handled.
  window_->updateGUI();
  QApplication::processEvents();
  for (TolmComboBox *b : combo->comboBoxes())
    EXPECT_FALSE(b->isVisibleTo(window_)) << b->objectName().toStdString();
  // One project: the combo box stays hidden.
  window_->debugStart(projects_[0], "Debug", 3);
  ASSERT_EQ(window_->state(), TolmWindow::Running);
  EXPECT_FALSE(combo->isVisible());
  // The submenu is reached from the menu bar's Debug menu.
  bool inDebugMenu = false;
  // The title is compared without its accelerator mark, and the menu must hold the very action
  // that opens the submenu, not just one with the same text.
  for (QMenu *m : window_->findChildren<QMenu *>())
    if (m->title().remove('&').trimmed() == "Debug" && m->actions().contains(menu->menuAction()))
      inDebugMenu = true;
  EXPECT_TRUE(inDebugMenu);
  window_->debugStopClicked();
  // The records are made at connection.
  window_->connectTargetInterface(nullptr, false, nullptr, QString());

  // Two programs: both offered, the first current.
  system_->setLocalValue(projects_[0], "debug_dependent_projects", "Common", "Yes");
  // One dependent project is enough here: with the active one it makes two records, so there is
  // something to choose.
  system_->setLocalValue(projects_[0], "project_dependencies", "Common", "first");
  system_->reindex();
  window_->debugStart(projects_[0], "Debug", 3);
  ASSERT_EQ(window_->loadFileRecordCount(), 2);
  ASSERT_EQ(window_->state(), TolmWindow::Running);
  EXPECT_TRUE(combo->isVisible());
  // This is the action's own combo box. The box seen in the tool bar is another one, taken from
  // the list below, and both must follow the same choice.
  TolmComboBox *box = combo->templateComboBox();
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->count(), 2);
  EXPECT_EQ(box->itemText(0), "app");
  EXPECT_EQ(box->itemText(1), "first");
  EXPECT_EQ(box->currentIndex(), 0);
  // The Debug tool bar shows the same choice.
  ASSERT_GE(combo->comboBoxes().size(), 2);
  TolmComboBox *shown = combo->comboBoxes().last();
  ASSERT_NE(shown, box);
  EXPECT_FALSE(shown->isHidden());
  EXPECT_EQ(shown->count(), 2);
  EXPECT_EQ(openedItems(menu), (QList<MenuItem>{{"app", true, true}, {"first", false, true}}));

  // The second program has stopped: choosing it from the menu makes its
  // debugger current, shows its stop and moves the combo box.
  auto *first = static_cast<FakeDebugger *>(window_->currentDebugger());
  ASSERT_EQ(first->name, "app");
  take();
  // The entry at index 1 is "first". The menu was refilled by openedItems() just before, so its
  // actions match the records of this session.
  menu->actions().at(1)->trigger();
  auto *second = static_cast<FakeDebugger *>(window_->currentDebugger());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->name, "first");
  EXPECT_EQ(box->currentIndex(), 1);
  EXPECT_EQ(shown->currentText(), "first");
  EXPECT_EQ(openedItems(menu), (QList<MenuItem>{{"app", false, true}, {"first", true, true}}));
  EXPECT_EQ(window_->state(), TolmWindow::Running) << "a running program is not shown as stopped";
  // From now on this debugger's poll() answers 1. The window does not know yet, so the next line
  // chooses the same program again and the state becomes Stopped.
  second->stopped = true;
  emit combo->activated(1);
  EXPECT_EQ(window_->state(), TolmWindow::Stopped);
  // And back through the combo box: the first program runs on.
  emit combo->activated(0);
  // app's own stopped flag was never set, so returning to it brings the window back to Running
  // although the other program stays stopped.
  EXPECT_EQ(static_cast<FakeDebugger *>(window_->currentDebugger())->name, "app");
  EXPECT_EQ(window_->state(), TolmWindow::Running);
  window_->debugStopClicked();
  window_->connectTargetInterface(nullptr, false, nullptr, QString());
  EXPECT_EQ(openedItems(menu), (QList<MenuItem>{{"(Not connected)", false, false}}));
  // After the session the tool bar keeps no stale list.
  window_->updateGUI();
  QApplication::processEvents();
  // Hidden and empty are checked separately, since a hidden box could still hold the names of the
  // ended session.
  EXPECT_FALSE(shown->isVisibleTo(window_));
  EXPECT_EQ(shown->count(), 0);
}

// A project that names its processor (the "Target" group of its property
// groups file) is checked against the connected target before anything is
// reset or downloaded: a mismatch asks, and only Yes goes on; with the
// check off nothing is asked.
TEST_F(DebugRoad, AProcessorTheTargetCannotRunIsQuestionedBeforeTheDownload)
{
  const QString groups = root_.filePath("groups.xml");
  {
    // The file lives in a block of its own, so that it is closed and written out before the
    // project system reads it.
    QFile f(groups);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<propertyGroups>\n"
            "  <group name=\"Target\" default=\"STM32F103\">\n"
            "    <groupEntry name=\"STM32F103\"/>\n"
            "    <groupEntry name=\"STM32F407\"/>\n"
            "  </group>\n"
            "</propertyGroups>\n");
  }
  system_->setLocalValue(projects_[0], "property_groups_file_path", "Common", groups);
  system_->reindex();
  // The group is looked up after the new indexing, and the rows below set their values through
  // this pointer without indexing again.
  PropertyValueGroupClass *group = system_->propertyGroup(projects_[0], "Debug", "Target");
  ASSERT_NE(group, nullptr);
  // The list decides the outcome of the compatibility check, while the device type is the target's
  // own name for itself. Both name the same processor, so STM32F407 matches and STM32F103 does
  // not.
  target_->processors = {"STM32F407"};
  target_->setDeviceType("STM32F407");
  QList<int> answers;
  // Replaces the fixture's answerer for this test. Answers are used up in order, and with none
  // left the reply is No, so an unexpected question never lets a download through.
  TolmMessageBox::setAnswerer([&](TolmMessageBox &box) {
    questions << box.windowTitle() + ": " + box.text();
    return answers.isEmpty() ? int(TolmDialog::No) : answers.takeFirst();
  });
  QAction *start = command("Debug.StartActive");
  ASSERT_NE(start, nullptr);
  // The second and third rows differ only in the answer, the third and fourth in whether the check
  // is on. An answer of 0 means that no question is expected, which works because the dialog's No
  // and Yes are not 0.
  const struct
  {
    const char *processor;
    bool check; // "Target/Enable Processor Check"
    int answer; // 0: no question expected
    bool starts;
  } rows[] = {
    {"STM32F407", true, 0, true},
    {"STM32F103", true, TolmDialog::No, false},
    {"STM32F103", true, TolmDialog::Yes, true},
    {"STM32F103", false, 0, true},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(std::string(row.processor) + (row.check ? " checked" : " unchecked"));
    system_->setPropertyGroupValue(projects_[0], "Debug", group, row.processor);
    // Confirms that the value has arrived, so that a missing question later cannot be due to a
    // setting that was not stored.
    ASSERT_EQ(system_->propertyValue(projects_[0], group, "Debug"), row.processor);
    settings_->option("Target/Enable Processor Check")->setValue(row.check ? "Yes" : "No");
    questions.clear();
    // An answer is queued only where a question is expected, so none is left over for the next
    // row.
    if (row.answer)
      answers << row.answer;
    take();
    ASSERT_TRUE(start->isEnabled());
    start->trigger();
    const QStringList calls = take();
    // Checked before questions[0] is read, which would be out of range if nothing had been asked.
    ASSERT_EQ(questions.size(), row.answer ? 1 : 0) << questions.join("; ").toStdString();
    if (row.answer) {
      EXPECT_TRUE(questions[0].startsWith("Target System: ")) << questions[0].toStdString();
      EXPECT_TRUE(questions[0].contains("'STM32F103'")) << questions[0].toStdString();
      EXPECT_TRUE(questions[0].contains("'STM32F407'")) << questions[0].toStdString();
    }
    // After No neither the download nor the reset before it may appear, which proves that the
    // check comes ahead of both.
    EXPECT_EQ(calls.contains("download app.hex"), row.starts) << calls.join(", ").toStdString();
    EXPECT_EQ(calls.contains("reset 1 1"), row.starts) << calls.join(", ").toStdString();
    EXPECT_EQ(window_->state(), row.starts ? TolmWindow::Running : TolmWindow::Idle);
    if (window_->state() != TolmWindow::Idle)
      window_->debugStopClicked();
    // Each row has to end idle, because the next one needs the start action enabled.
    ASSERT_EQ(window_->state(), TolmWindow::Idle);
  }
}

// Another build configuration ends the connection made for the one before:
// while a session runs the user is asked first, and Cancel keeps both the
// session and the connection.
TEST_F(DebugRoad, AnotherConfigurationDisconnectsTheTarget)
{
  // The fixture makes only "Debug", so the second configuration is added here.
  system_->newConfiguration(system_->solution(), "Release");
  system_->reindex();
  QList<int> answers;
  // With no answer queued the reply is Cancel, the case tested first; Yes has to be queued
  // explicitly.
  TolmMessageBox::setAnswerer([&](TolmMessageBox &box) {
    questions << box.windowTitle() + ": " + box.text();
    return answers.isEmpty() ? int(TolmDialog::Cancel) : answers.takeFirst();
  });
  const QString stop = "Debugger: This operation needs to stop the debugger.  Stop the debugger?";
  window_->debugStart(projects_[0], "Debug", 3);
  ASSERT_EQ(window_->state(), TolmWindow::Running);
  take();
  questions.clear();
  window_->setBuildConfiguration("Release");
  // Comparing the whole list proves that the question was asked exactly once.
  EXPECT_EQ(questions, QStringList{stop});
  EXPECT_EQ(window_->state(), TolmWindow::Running);
  EXPECT_TRUE(window_->isTargetConnected());
  EXPECT_FALSE(take().contains("disconnect"));

  questions.clear();
  answers << TolmDialog::Yes;
  // This follows the cancelled change to "Release", and the question comes again. With Yes the
  // session ends first and the connection with it, so the log also holds the calls of the stop;
  // hence only "disconnect" is looked for.
  window_->setBuildConfiguration("Debug");
  EXPECT_EQ(questions, QStringList{stop});
  EXPECT_EQ(window_->state(), TolmWindow::Idle);
  EXPECT_FALSE(window_->isTargetConnected());
  EXPECT_TRUE(take().contains("disconnect"));

  // Connected and idle: no question; the same configuration again keeps
  // the connection.
  window_->debugStart(projects_[0], "Debug", 3);
  // Stopping a session keeps the target connected, which gives the idle but connected state this
  // part needs.
  window_->debugStopClicked();
  ASSERT_TRUE(window_->isTargetConnected());
  questions.clear();
  take();
  window_->setBuildConfiguration("Debug");
  EXPECT_TRUE(window_->isTargetConnected());
  window_->setBuildConfiguration("Release");
  EXPECT_TRUE(questions.isEmpty()) << questions.join("; ").toStdString();
  EXPECT_FALSE(window_->isTargetConnected());
  // The log was emptied before both changes, so a single entry shows that repeating "Debug" did
  // nothing to the target and that "Release" disconnected it once.
  EXPECT_EQ(take(), QStringList{"disconnect"});
}
