// The target program's debug operations through the ARM debugger on the
// simulator target: the request mechanism found from the program's symbols
// (a table of symbol sets), and the host-services programs built with
// arm-none-eabi-gcc during the run, served by the debugger's poll as the
// main window's timer drives it; their output is checked against the same
// sources built for the host, or against the text they must print.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ARMArchitecture.h"
#include "ARMElfDwarfFiles.h"
#include "ARMElfSymbol.h"
#include "ARMSimulatorTargetInterface.h"
#include "ARMTargetInterfaceHelperFunctions.h"
#include "ARMTargetInterfaceRegisters.h"
#include "DebuggerBreakpointFailure.h"
#include "ElfDwarfFile.h"
#include "SarnelARMDebugger.h"
#include "TargetIOServer.h"
#include "TargetIOServerHelperFunctions.h"
#include "TargetIOServerTerminalModel.h"
#include "TargetIOServerTestSupport.h"
#include "TargetTestSupport.h"

namespace
{
// ---------------------------------------------------------------------------
// Detection over symbol sets

struct DetectionCase
{
  const char *what;
  int defaultMode;
  std::map<std::string, uint32_t> symbols;
  int mode;
  uint32_t controlWord, commWord;
  bool hasEnableFlag, hasTransferBlock;
};

ARMDebugger::DebugOperationChannel detect(const DetectionCase &c)
{
  return ARMDebugger::detectDebugOperationChannel(c.defaultMode, [&c](const char *name, uint32_t &value) {
    auto it = c.symbols.find(name);
    if (it == c.symbols.end())
      return false;
    value = it->second;
    return true;
  });
}

TEST(ARMDebugOperations, DetectionFollowsTheProgramsSymbols)
{
  enum { none = 0, bkpt = 1, mempoll = 2, dcc = 3 };
  const uint32_t entry = 0x100, other = 0x200, control = 0x20000010, comm = 0x20000014;
  const DetectionCase cases[] = {
      {"no request entry: the project's breakpoint choice", bkpt, {}, bkpt, 0, 0, false, false},
      {"no request entry: the project's DCC choice", dcc, {}, dcc, 0, 0, false, false},
      {"no request entry: project says none", none, {}, none, 0, 0, false, false},
      {"no request entry: the enable flag is not looked up", dcc, {{"__dbgEnabled", 0x20000000}}, dcc, 0, 0, false,
       false},
      {"no request entry: the transfer block still is", none, {{"_DRUVAN_KWN", 0x20000100}}, none, 0, 0, false,
       true},
      {"bkpt alias wins over the project's DCC", dcc,
       {{"__do_debug_operation", entry}, {"__do_debug_operation_bkpt", entry}}, bkpt, 0, 0, false, false},
      {"dcc alias", bkpt, {{"__do_debug_operation", entry}, {"__do_debug_operation_dcc", entry}}, dcc, 0, 0, false,
       false},
      {"dcc alias comes before bkpt alias", bkpt,
       {{"__do_debug_operation", entry}, {"__do_debug_operation_dcc", entry}, {"__do_debug_operation_bkpt", entry}},
       dcc, 0, 0, false, false},
      {"an alias elsewhere is no alias", none,
       {{"__do_debug_operation", entry}, {"__do_debug_operation_dcc", other}}, bkpt, 0, 0, false, false},
      {"mempoll alias with both words", none,
       {{"__do_debug_operation", entry},
        {"__do_debug_operation_mempoll", entry},
        {"dbgCntrlWord_mempoll", control},
        {"dbgCommWord", comm},
        {"__dbgEnabled", 0x20000020}},
       mempoll, control, comm, true, false},
      {"mempoll alias without the comm word: control word alone gives traps", none,
       {{"__do_debug_operation", entry}, {"__do_debug_operation_mempoll", entry}, {"dbgCntrlWord_mempoll", control}},
       bkpt, 0, 0, false, false},
      {"mempoll alias without the control word: no port server gives traps", none,
       {{"__do_debug_operation", entry}, {"__do_debug_operation_mempoll", entry}, {"dbgCommWord", comm}}, bkpt, 0, 0,
       false, false},
      {"both words without an alias", none,
       {{"__do_debug_operation", entry}, {"dbgCntrlWord_mempoll", control}, {"dbgCommWord", comm}}, mempoll, control,
       comm, false, false},
      {"control word only", dcc, {{"__do_debug_operation", entry}, {"dbgCntrlWord_mempoll", control}}, bkpt, 0, 0,
       false, false},
      {"only the DCC port server", none, {{"__do_debug_operation", entry}, {"libarm_run_dcc_port_server", 0x300}},
       dcc, 0, 0, false, false},
      {"only the other DCC port server", none,
       {{"__do_debug_operation", entry}, {"__ARMLIB_runCommPortServer", 0x300}}, dcc, 0, 0, false, false},
      {"the control word comes before a port server", none,
       {{"__do_debug_operation", entry}, {"dbgCntrlWord_mempoll", control}, {"libarm_run_dcc_port_server", 0x300}},
       bkpt, 0, 0, false, false},
      {"request entry alone", none, {{"__do_debug_operation", entry}}, bkpt, 0, 0, false, false},
      {"flag and block with traps", none,
       {{"__do_debug_operation", entry},
        {"__do_debug_operation_bkpt", entry},
        {"__dbgEnabled", 0x20000000},
        {"_DRUVAN_KWN", 0x20000100}},
       bkpt, 0, 0, true, true},
  };
  for (const DetectionCase &c : cases) {
    const ARMDebugger::DebugOperationChannel channel = detect(c);
    EXPECT_EQ(channel.mode, c.mode) << c.what;
    EXPECT_EQ(channel.controlWord, c.controlWord) << c.what;
    EXPECT_EQ(channel.commWord, c.commWord) << c.what;
    EXPECT_EQ(channel.hasEnableFlag, c.hasEnableFlag) << c.what;
    EXPECT_EQ(channel.hasTransferBlock, c.hasTransferBlock) << c.what;
    if (c.hasEnableFlag) {
      EXPECT_EQ(channel.enableFlag, c.symbols.at("__dbgEnabled")) << c.what;
    }
    if (c.hasTransferBlock) {
      EXPECT_EQ(channel.transferBlock, c.symbols.at("_DRUVAN_KWN")) << c.what;
    }
  }
}

// ---------------------------------------------------------------------------
// Programs on the simulator target

struct Core
{
  int architecture;
  int coreType;
  const char *name;
};
const Core cortexM3 = {v7M, 16, "Cortex-M3"};
const Core arm926 = {v5TE, 8, "ARM926EJ-S"};

class CoreHelpers : public ARMTargetInterfaceHelperFunctions
{
public:
  explicit CoreHelpers(const Core &core) : core(core) {}
  bool isBigEndian() override { return false; }
  int architecture() override { return core.architecture; }
  int coreType() override { return core.coreType; }
  bool hasFPU() override { return false; }
  bool hasSecurityExtension() override { return false; }
  int instructionSetAt(uint32_t) override { return isARMStateArchitecture(core.architecture) ? 1 : 2; }
  QString coreTypeName(int coreType) override
  {
    return coreType == core.coreType ? QString::fromLatin1(core.name) : QString();
  }
  Core core;
};

// The target's host: records error reports, runs a hook from the run
// loop's event processing (where the main window's timer would poll) and
// stops a run that would never end.
class TargetHost : public ttest::RecordingHelper
{
public:
  ARMSimulatorTargetInterface *simulator = nullptr;
  std::function<void()> onEvents;
  int rounds = 0;
  QStringList errors;
  void processEvents() override
  {
    if (onEvents)
      onEvents();
    if (++rounds > 2000000 && simulator)
      simulator->stop();
  }
  void errorMessage(const QString &text) override { errors << text; }
  QString projectName() override { return QStringLiteral("debugops"); }
  // The real-time transfer console: what the program sent up, and the
  // lines typed in answer, one per call.
  QString consoleOutput;
  QStringList typedLines;
  char *readTerminalLine(char *buffer, unsigned size) override
  {
    consoleOutput += QString::fromLatin1(buffer);
    const QByteArray typed = typedLines.isEmpty() ? QByteArray() : typedLines.takeFirst().toLatin1();
    const unsigned n = std::min<unsigned>(unsigned(typed.size()), size - 1);
    std::memcpy(buffer, typed.constData(), n);
    buffer[n] = 0;
    return buffer + n;
  }
};

using ttest::ProgramHost;
using ttest::ProgramTerminal;

// A simulator target whose debug-I/O breakpoint can be refused.
class DebugIOTarget : public ARMSimulatorTargetInterface
{
public:
  using ARMSimulatorTargetInterface::ARMSimulatorTargetInterface;
  bool refuse = false;
  std::vector<bool> requests;
  void setDebugIOBreakpoint(bool on) override
  {
    requests.push_back(on);
    if (refuse && on)
      throw DebuggerBreakpointFailure("no breakpoint unit left");
  }
};

QString programPath(const QString &name)
{
  return QStringLiteral(DEBUGOPS_PROGRAMS_DIR "/") + name;
}

bool programsBuilt()
{
  return QFile::exists(programPath(QStringLiteral("trap_printf_program.elf")));
}

struct Session
{
  Session(const QString &program, const Core &core, const QString &input = QString(),
          const QStringList &arguments = {})
    : arm(core)
  {
    helper.properties[QStringLiteral("arm_simulator_memory_simulation_filename")] =
        QStringLiteral(MORVALEN_INSTALL_TREE "/bin/ARMSimulatorMemory.dll");
    helper.properties[QStringLiteral("arm_simulator_memory_simulation_parameter")] =
        QStringLiteral("ROM;0x0;0x100000;RAM;0x20000000;0x40000");
    target = std::make_unique<DebugIOTarget>(&helper, &arm);
    helper.simulator = target.get();
    target->connect(QString(), false);
    target->prepareConnection();
    target->reset(true, false);
    terminal.addText(input);
    initTargetIOServer(&host, &terminal);
    resetTargetIOServer(arguments);
    debugger = std::make_unique<SarnelARMDebugger>(&files, target.get(),
                                                   static_cast<TargetIOServerHelperFunctions *>(&host),
                                                   core.architecture, core.coreType, false);
    debugger->loadSymbols(programPath(program), true);
    if (ElfDwarfFile *file = debugger->findLoadFile(QString()))
      target->download(file, program.toLocal8Bit().constData(), false, false);
    target->reset(true, false);
  }
  ~Session()
  {
    helper.onEvents = nullptr;
    debugger.reset();
    target->disconnect();
    initTargetIOServer(nullptr, nullptr);
  }

  uint32_t pc() { return target->registers()->readRegister(15); }
  uint32_t symbol(const char *name)
  {
    ARMElfSymbol *s = debugger->findSymbol(QString::fromLatin1(name));
    EXPECT_NE(s, nullptr) << name;
    return s ? s->value() : 0;
  }
  // Polls as the main window's timer does until a stop is reported.
  bool waitForStop(int polls = 20000)
  {
    for (int i = 0; i < polls; ++i)
      if (debugger->poll())
        return true;
    return false;
  }
  // From the reset vector with the request channel enabled.
  void run()
  {
    debugger->start(QString(), true);
    debugger->startupCompleted();
    debugger->go();
  }
  // The main window's timer polls while the program runs (the simulator
  // runs inside go and processes the host's events now and then); once the
  // program has asked to end, the run is stopped as the user would.
  void pollWhileRunning()
  {
    helper.onEvents = [this] {
      debugger->poll();
      if (!host.breaks.empty())
        target->stop();
    };
  }
  // Runs to the program's exit status request and the stop after it.
  bool runToExit()
  {
    run();
    return waitForStop() && !host.breaks.empty();
  }

  TargetHost helper;
  CoreHelpers arm;
  std::unique_ptr<DebugIOTarget> target;
  ProgramHost host;
  ProgramTerminal terminal;
  ARMElfDwarfFiles files;
  std::unique_ptr<SarnelARMDebugger> debugger;
};

std::string readFile(const QString &path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

std::vector<std::string> lines(const std::string &text)
{
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// The same program built for the host, given the input.
std::string hostRun(const QString &program, const QString &input)
{
  QProcess process;
  process.start(programPath(program + QStringLiteral(".host")), {});
  if (!process.waitForStarted(30000))
    return std::string();
  process.write(input.toUtf8());
  process.closeWriteChannel();
  process.waitForFinished(30000);
  return process.readAllStandardOutput().toStdString();
}

int lineOf(const QString &path, const char *marker)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return -1;
  const QStringList all = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  for (int i = 0; i < all.size(); ++i)
    if (all[i].contains(QStringLiteral("/* ") + QLatin1String(marker) + QStringLiteral(" */")))
      return i + 1;
  return -1;
}

// The printf program's output equals the host build's, line for line.
void expectPrintfOutputOfTheHost(const QString &output)
{
  const std::vector<std::string> ours = lines(output.toStdString());
  const std::vector<std::string> theirs = lines(hostRun(QStringLiteral("printf_program"), QString()));
  ASSERT_EQ(ours.size(), theirs.size());
  ASSERT_GT(ours.size(), 30u);
  for (size_t i = 0; i < ours.size(); ++i)
    EXPECT_EQ(ours[i], theirs[i]);
}

QString requestsSource()
{
  return QStringLiteral(DEBUG_PROGRAMS_SOURCE_DIR "/debugops/requests_program.c");
}

class ARMDebugOperationsProgram : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (!programsBuilt())
      GTEST_SKIP() << "arm-none-eabi-gcc not found: no test programs";
  }
};

TEST_F(ARMDebugOperationsProgram, PrintfProgramByBreakpointTraps)
{
  Session s(QStringLiteral("trap_printf_program.elf"), cortexM3);
  ASSERT_TRUE(s.debugger->findLoadFile(QString()));
  EXPECT_EQ(s.debugger->debugOperationMode(), ARMDebugger::breakpointDebugIO);
  s.run();
  // Every request is served inside poll; the exit status request (46)
  // leaves the target halted after the trap and that poll reports nothing.
  int polls = 0;
  while (s.host.breaks.empty() && polls < 20000) {
    ASSERT_EQ(s.debugger->poll(), 0) << "a stop before the exit, at " << std::hex << s.pc();
    ++polls;
  }
  ASSERT_EQ(s.host.breaks, std::vector<int>{0});
  EXPECT_GE(polls, 40);
  EXPECT_TRUE(s.target->isStopped());
  const uint32_t trap = s.symbol("__do_debug_operation");
  EXPECT_EQ(s.pc(), trap + 2);
  // The next poll reports the stop, after the trap.
  EXPECT_EQ(s.debugger->poll(), 1);
  EXPECT_EQ(s.pc(), trap + 2);
  EXPECT_GE(s.debugger->frameCount(), 1);
  EXPECT_TRUE(s.helper.errors.isEmpty()) << s.helper.errors.join(QLatin1Char('\n')).toStdString();

  expectPrintfOutputOfTheHost(s.terminal.written);
}

TEST_F(ARMDebugOperationsProgram, TerminalInputByBreakpointTraps)
{
  const QString input = QStringLiteral("3 4\nhello world\nxy\n2.5 ff word\n");
  Session s(QStringLiteral("trap_input_program.elf"), cortexM3, input);
  ASSERT_TRUE(s.runToExit());
  EXPECT_EQ(s.host.breaks, std::vector<int>{0});
  const std::string expected = hostRun(QStringLiteral("input_program"), input);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(s.terminal.written.toStdString(), expected);
}

TEST_F(ARMDebugOperationsProgram, HostFilesArgumentsAndExitStatusByBreakpointTraps)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  Session s(QStringLiteral("trap_files_program.elf"), cortexM3, QString(),
            {QStringLiteral("files_program"), dir.path(), QStringLiteral("third")});
  ASSERT_TRUE(s.runToExit());
  EXPECT_EQ(s.host.breaks, std::vector<int>{3});
  const std::string expected = "argv[0] = files_program\nargv[1] = " + dir.path().toStdString() +
                               "\nargv[2] = third\nfwrite 12\nftell 6\nfread 5 [files]\nlength 15\nrename 0\n"
                               "remove 0\nopen missing no\n";
  EXPECT_EQ(s.terminal.written.toStdString(), expected);
  QFile b(dir.path() + QStringLiteral("/b.txt"));
  ASSERT_TRUE(b.open(QIODevice::ReadOnly));
  EXPECT_EQ(b.readAll(), QByteArray("hello files\n42\n"));
  EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/a.txt")));
}

TEST_F(ARMDebugOperationsProgram, ServerFailuresAreReportedAndTheExitRequestStops)
{
  Session s(QStringLiteral("trap_requests_program.elf"), cortexM3);
  s.run();
  // The program-exit request (42) is reported as a stop after its trap.
  ASSERT_TRUE(s.waitForStop());
  EXPECT_EQ(s.host.exits, 1);
  EXPECT_TRUE(s.host.breaks.empty());
  const uint32_t trap = s.symbol("__do_debug_operation");
  EXPECT_EQ(s.pc(), trap + 2);
  EXPECT_EQ(s.terminal.written, QStringLiteral("start 1\nafter the failed request\n"));
  // The unreadable parameter block: one message, and the program went on.
  ASSERT_EQ(s.helper.errors.size(), 1);
  EXPECT_FALSE(s.helper.errors[0].isEmpty());

  s.debugger->go();
  ASSERT_TRUE(s.waitForStop());
  EXPECT_EQ(s.host.breaks, std::vector<int>{7});
  EXPECT_EQ(s.terminal.written, QStringLiteral("start 1\nafter the failed request\nafter the exit request\n"));
}

TEST_F(ARMDebugOperationsProgram, ExitRequestEndsAStepOverAfterTheTrap)
{
  Session s(QStringLiteral("trap_requests_program.elf"), cortexM3);
  const int line = lineOf(requestsSource(), "step: exit request");
  ASSERT_GT(line, 0);
  ASSERT_TRUE(s.debugger->setLineBreakpoint(QString(), requestsSource(), line, 0, false, 0, QStringLiteral("Stop"),
                                            QString()));
  s.run();
  ASSERT_TRUE(s.waitForStop());
  EXPECT_EQ(s.pc(), s.debugger->addressOfLine(QString(), requestsSource(), line));
  EXPECT_EQ(s.host.exits, 0);
  s.debugger->deleteBreakpoint(nullptr);

  s.debugger->stepOver(false);
  EXPECT_NE(s.debugger->steppingMode(), 0);
  ASSERT_TRUE(s.waitForStop());
  EXPECT_EQ(s.host.exits, 1);
  EXPECT_EQ(s.debugger->steppingMode(), 0);
  EXPECT_EQ(s.pc(), s.symbol("__do_debug_operation") + 2);
  EXPECT_EQ(s.terminal.written, QStringLiteral("start 1\nafter the failed request\n"));
}

TEST_F(ARMDebugOperationsProgram, AHaltAtATrapAfterStopIsAPlainStop)
{
  Session s(QStringLiteral("trap_requests_program.elf"), cortexM3);
  s.run();
  // The simulator ran to the first trap (the arguments request) and halted.
  const uint32_t trap = s.symbol("__do_debug_operation");
  ASSERT_EQ(s.pc(), trap);
  s.debugger->stop();
  EXPECT_EQ(s.debugger->poll(), 1);
  EXPECT_EQ(s.pc(), trap);
  EXPECT_TRUE(s.terminal.written.isEmpty());
  // Going on serves the trap again.
  s.debugger->go();
  ASSERT_TRUE(s.waitForStop());
  EXPECT_EQ(s.host.exits, 1);
  EXPECT_EQ(s.terminal.written, QStringLiteral("start 1\nafter the failed request\n"));
}

TEST_F(ARMDebugOperationsProgram, EnablingWritesTheFlagAndARefusedBreakpointChangesNothing)
{
  {
    Session s(QStringLiteral("trap_requests_program.elf"), cortexM3);
    const uint32_t flag = s.symbol("__dbgEnabled");
    ASSERT_NE(flag, 0u);
    EXPECT_EQ(s.debugger->debugEnableFlagAddress(), flag);
    s.target->pokeUint32(flag, 0x55);
    EXPECT_TRUE(s.debugger->startupCompleted());
    EXPECT_EQ(s.target->peekUint32(flag), 1u);
    EXPECT_EQ(s.target->requests, std::vector<bool>{true});
    EXPECT_TRUE(s.helper.errors.isEmpty());
    s.debugger->endSession(0);
    EXPECT_EQ(s.target->peekUint32(flag), 0u);
    EXPECT_EQ(s.target->requests, (std::vector<bool>{true, false}));
    // The session forgot the flag: a new start-up leaves it alone.
    EXPECT_EQ(s.debugger->debugEnableFlagAddress(), 0u);
    s.debugger->startupCompleted();
    EXPECT_EQ(s.target->peekUint32(flag), 0u);
  }
  {
    Session s(QStringLiteral("trap_requests_program.elf"), cortexM3);
    s.target->refuse = true;
    const uint32_t flag = s.symbol("__dbgEnabled");
    s.target->pokeUint32(flag, 0x55);
    EXPECT_FALSE(s.debugger->startupCompleted());
    EXPECT_EQ(s.helper.errors, QStringList{QStringLiteral("Failed to set debugIO hardware breakpoint")});
    EXPECT_EQ(s.target->peekUint32(flag), 0x55u);
  }
}

// ---------------------------------------------------------------------------
// ARM state, the second trap forms

TEST_F(ARMDebugOperationsProgram, ARMStateTrapsOnTheARM9)
{
  Session s(QStringLiteral("arm9_trap_requests_program.elf"), arm926);
  ASSERT_TRUE(s.debugger->findLoadFile(QString()));
  EXPECT_EQ(s.debugger->debugOperationMode(), ARMDebugger::breakpointDebugIO);
  const uint32_t trap = s.symbol("__do_debug_operation");
  EXPECT_EQ(s.target->peekUint32(trap), 0xE1200079u);
  s.run();
  ASSERT_TRUE(s.waitForStop());
  EXPECT_EQ(s.host.exits, 1);
  EXPECT_EQ(s.pc(), trap + 4);
  EXPECT_EQ(s.terminal.written, QStringLiteral("start 1\nafter the failed request\n"));
  EXPECT_EQ(s.helper.errors.size(), 1);
  s.debugger->go();
  ASSERT_TRUE(s.waitForStop());
  EXPECT_EQ(s.host.breaks, std::vector<int>{7});
  EXPECT_EQ(s.pc(), trap + 4);
}

// Cores without BKPT execute the second form, on which the target's
// debug-I/O breakpoint halts them: here a breakpoint on the trap.
TEST_F(ARMDebugOperationsProgram, SecondTrapFormsAreServedToo)
{
  struct Case
  {
    const char *program;
    Core core;
    uint32_t word;
    int size;
  };
  for (const Case &c : {Case{"trap_requests_program.elf", cortexM3, 0xDFFE, 2},
                        Case{"arm9_trap_requests_program.elf", arm926, 0xDFFEDFFE, 4}}) {
    SCOPED_TRACE(c.program);
    Session s(QString::fromLatin1(c.program), c.core);
    const uint32_t trap = s.symbol("__do_debug_operation");
    const unsigned char word[4] = {uint8_t(c.word), uint8_t(c.word >> 8), uint8_t(c.word >> 16),
                                   uint8_t(c.word >> 24)};
    s.target->writeBytes(trap, unsigned(c.size), word);
    ASSERT_EQ(c.size == 2 ? s.target->peekUint16(trap) : s.target->peekUint32(trap), c.word);
    ASSERT_TRUE(s.target->setBreakpointAt(trap, c.size == 4, false));
    s.run();
    ASSERT_TRUE(s.waitForStop());
    EXPECT_EQ(s.host.exits, 1);
    EXPECT_EQ(s.pc(), trap + uint32_t(c.size));
    EXPECT_EQ(s.terminal.written, QStringLiteral("start 1\nafter the failed request\n"));
  }
}

// ---------------------------------------------------------------------------
// Memory poll, the debug channel, the real-time transfer block

TEST_F(ARMDebugOperationsProgram, TerminalInputByMemoryPoll)
{
  const QString input = QStringLiteral("3 4\nhello world\nxy\n2.5 ff word\n");
  Session s(QStringLiteral("mempoll_input_program.elf"), cortexM3, input);
  ASSERT_TRUE(s.debugger->findLoadFile(QString()));
  ASSERT_EQ(s.debugger->debugOperationMode(), ARMDebugger::memoryPollDebugIO);
  EXPECT_EQ(s.debugger->debugControlWordAddress(), s.symbol("dbgCntrlWord_mempoll"));
  EXPECT_EQ(s.debugger->debugCommWordAddress(), s.symbol("dbgCommWord"));
  const uint32_t flag = s.symbol("__dbgEnabled");
  EXPECT_EQ(s.debugger->debugEnableFlagAddress(), flag);
  // The main window's timer polls while the program runs.
  s.pollWhileRunning();
  // The channel opens at the start-up completion breakpoint, once the
  // start-up code has cleared the program's variables.
  const QString source = QStringLiteral(DEBUGIO_SOURCES_DIR "/input_program.c");
  DebuggerBreakpoint *startup = s.debugger->setLineBreakpoint(QString(), source, 8, 0, false, 0,
                                                              QStringLiteral("Stop"), QString());
  ASSERT_TRUE(startup);
  s.debugger->setStartupCompletionBreakpoint(startup);
  s.debugger->start(QString(), false);
  ASSERT_TRUE(s.waitForStop());
  EXPECT_EQ(s.target->peekUint32(flag), 0u);
  s.debugger->removeStartupBreakpoints({startup});
  EXPECT_TRUE(s.debugger->startupCompleted());
  EXPECT_EQ(s.target->peekUint32(flag), 1u);
  s.debugger->go();
  ASSERT_TRUE(s.waitForStop());
  EXPECT_EQ(s.host.breaks, std::vector<int>{0});
  // The exit request is left in the control word: the program holds there.
  EXPECT_EQ(s.target->peekUint32(s.symbol("dbgCntrlWord_mempoll")), 46u);
  const std::string expected = hostRun(QStringLiteral("input_program"), input);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(s.terminal.written.toStdString(), expected);
  EXPECT_TRUE(s.helper.errors.isEmpty()) << s.helper.errors.join(QLatin1Char('\n')).toStdString();
  s.debugger->endSession(0);
  EXPECT_EQ(s.target->peekUint32(flag), 0u);
}

TEST_F(ARMDebugOperationsProgram, PrintfProgramOverTheDebugChannel)
{
  Session s(QStringLiteral("dcc_printf_program.elf"), arm926);
  ASSERT_TRUE(s.debugger->findLoadFile(QString()));
  ASSERT_EQ(s.debugger->debugOperationMode(), ARMDebugger::dccDebugIO);
  s.pollWhileRunning();
  s.run();
  ASSERT_TRUE(s.waitForStop());
  EXPECT_EQ(s.host.breaks, std::vector<int>{0});
  EXPECT_TRUE(s.helper.errors.isEmpty()) << s.helper.errors.join(QLatin1Char('\n')).toStdString();
  expectPrintfOutputOfTheHost(s.terminal.written);
}

TEST_F(ARMDebugOperationsProgram, TextBothWaysThroughTheTransferBlock)
{
  Session s(QStringLiteral("trap_kwn_program.elf"), cortexM3);
  const uint32_t block = s.symbol("_DRUVAN_KWN");
  EXPECT_EQ(s.debugger->realTimeTransferBlockAddress(), block);
  s.helper.typedLines << QStringLiteral("ping 42\n");
  s.pollWhileRunning();
  s.debugger->start(QString(), true);
  EXPECT_EQ(s.target->kwnControlBlockAddress(), 0u);
  s.debugger->startupCompleted();
  EXPECT_EQ(s.target->kwnControlBlockAddress(), block);
  s.debugger->go();
  ASSERT_TRUE(s.waitForStop());
  EXPECT_EQ(s.host.breaks, std::vector<int>{7});
  EXPECT_EQ(s.helper.consoleOutput, QStringLiteral("ready\ngot [ping 42]\n"));
  EXPECT_TRUE(s.helper.errors.isEmpty()) << s.helper.errors.join(QLatin1Char('\n')).toStdString();
  s.debugger->endSession(0);
  EXPECT_EQ(s.target->kwnControlBlockAddress(), 0u);
}

// By memory poll and over the channel the program-exit request cancels
// the step (the program is not halted): the step's breakpoint after the
// call reports the stop.  The channel opens at the start-up completion
// breakpoint.
TEST_F(ARMDebugOperationsProgram, ExitRequestWhileRunningCancelsTheStep)
{
  struct Case
  {
    const char *program;
    Core core;
    int mode;
    int failures; // the unreadable text's report (left out over the channel)
  };
  for (const Case &c : {Case{"mempoll_requests_program.elf", cortexM3, ARMDebugger::memoryPollDebugIO, 1},
                        Case{"dcc_requests_program.elf", arm926, ARMDebugger::dccDebugIO, 0}}) {
    SCOPED_TRACE(c.program);
    Session s(QString::fromLatin1(c.program), c.core);
    ASSERT_TRUE(s.debugger->findLoadFile(QString()));
    ASSERT_EQ(s.debugger->debugOperationMode(), c.mode);
    s.pollWhileRunning();
    auto breakAt = [&s](const char *marker) {
      return s.debugger->setLineBreakpoint(QString(), requestsSource(), lineOf(requestsSource(), marker), 0, false,
                                           0, QStringLiteral("Stop"), QString());
    };
    DebuggerBreakpoint *startup = breakAt("step: start");
    ASSERT_TRUE(startup);
    s.debugger->setStartupCompletionBreakpoint(startup);
    s.debugger->start(QString(), false);
    ASSERT_TRUE(s.waitForStop());
    s.debugger->removeStartupBreakpoints({startup});
    EXPECT_TRUE(s.debugger->startupCompleted());

    const int line = lineOf(requestsSource(), "step: exit request");
    DebuggerBreakpoint *at = breakAt("step: exit request");
    ASSERT_TRUE(at);
    s.debugger->go();
    ASSERT_TRUE(s.waitForStop());
    EXPECT_EQ(s.pc(), s.debugger->addressOfLine(QString(), requestsSource(), line));
    s.debugger->deleteBreakpoint(at);
    EXPECT_EQ(s.terminal.written, QStringLiteral("start 1\nafter the failed request\n"));

    s.debugger->stepOver(false);
    ASSERT_TRUE(s.waitForStop());
    EXPECT_EQ(s.host.exits, 1);
    EXPECT_EQ(s.debugger->steppingMode(), 0);
    EXPECT_GT(s.pc(), s.debugger->addressOfLine(QString(), requestsSource(), line));
    QString function, returnType, file;
    int stopLine = 0;
    uint32_t pc = 0, sp = 0;
    ASSERT_TRUE(s.debugger->describeFrame(s.debugger->frame(0), function, returnType, file, stopLine, pc, sp));
    EXPECT_EQ(function, QStringLiteral("main"));
    EXPECT_GT(stopLine, line);
    EXPECT_EQ(s.helper.errors.size(), c.failures) << s.helper.errors.join(QLatin1Char('\n')).toStdString();

    s.debugger->go();
    ASSERT_TRUE(s.waitForStop());
    EXPECT_EQ(s.host.breaks, std::vector<int>{7});
    EXPECT_EQ(s.terminal.written, QStringLiteral("start 1\nafter the failed request\nafter the exit request\n"));
  }
}

// A program that never sends its request: the channel read times out and
// the failure goes to the message output; the debugger goes on.
TEST_F(ARMDebugOperationsProgram, ADebugChannelTimeOutIsReported)
{
  Session s(QStringLiteral("dcc_printf_program.elf"), arm926);
  ASSERT_EQ(s.debugger->debugOperationMode(), ARMDebugger::dccDebugIO);
  const uint32_t loop = 0x20030000;
  s.target->pokeUint32(loop, 0xEAFFFFFEu); // b .
  s.target->registers()->writeRegister(15, loop);
  s.debugger->serveDCCDebugOperation();
  ASSERT_EQ(s.helper.errors.size(), 1);
  EXPECT_TRUE(s.helper.errors[0].contains(QStringLiteral("timed out"))) << s.helper.errors[0].toStdString();
  EXPECT_TRUE(s.terminal.written.isEmpty());
  EXPECT_EQ(s.pc(), loop);
}

// Instruction steps into the request: the step that reaches the trap
// serves the request and stops after the trap, instead of letting the
// program run on.
TEST_F(ARMDebugOperationsProgram, AnInstructionStepOverATrapStopsAfterIt)
{
  Session s(QStringLiteral("trap_requests_program.elf"), cortexM3);
  const int line = lineOf(requestsSource(), "step: unreadable request");
  DebuggerBreakpoint *at = s.debugger->setLineBreakpoint(QString(), requestsSource(), line, 0, false, 0,
                                                         QStringLiteral("Stop"), QString());
  ASSERT_TRUE(at);
  s.run();
  ASSERT_TRUE(s.waitForStop());
  s.debugger->deleteBreakpoint(at);
  EXPECT_EQ(s.terminal.written, QStringLiteral("start 1\n"));
  const uint32_t trap = s.symbol("__do_debug_operation");
  // The call, two instructions and the branch to the trap.
  for (int i = 0; i < 8 && s.helper.errors.isEmpty(); ++i) {
    EXPECT_NE(s.pc(), trap);
    s.debugger->stepInto(true);
    ASSERT_TRUE(s.waitForStop());
  }
  ASSERT_EQ(s.helper.errors.size(), 1);
  EXPECT_EQ(s.pc(), trap + 2);
  EXPECT_EQ(s.debugger->steppingMode(), 0);
  EXPECT_EQ(s.terminal.written, QStringLiteral("start 1\n"));
  // Going on serves the requests that follow.
  s.debugger->go();
  ASSERT_TRUE(s.waitForStop());
  EXPECT_EQ(s.host.exits, 1);
  EXPECT_EQ(s.terminal.written, QStringLiteral("start 1\nafter the failed request\n"));
}

} // namespace
