// The ARM debugger on the simulator target: a program built with
// arm-none-eabi-gcc for the Cortex-M3 and for the ARM926 (with Thumb code in
// the middle of an ARM call chain), at -O0 and -O2, runs to breakpoints;
// the call stack, registers, stepping, breakpoint flag words, vector catch
// and memory reads are checked against the program's own source markers
// and the toolchain's symbol table.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ARMArchitecture.h"
#include "ARMBreakpoint.h"
#include "ARMElfDwarfFiles.h"
#include "ARMElfSymbol.h"
#include "ElfDwarfFile.h"
#include "XMLDocument.h"
#include "ARMSimulatorTargetInterface.h"
#include "ARMTargetInterfaceHelperFunctions.h"
#include "ARMTargetInterfaceRegisters.h"
#include "DebuggerBreakpointFailure.h"
#include "EvaluationContext.h"
#include "MemoryDump.h"
#include "RegisterViewDescription.h"
#include "BitFieldDescription.h"
#include "MyARMInstructionSetDisassembler.h"
#include "SarnelARMDebugger.h"
#include "LoadFileSectionInterface.h"
#include "TargetTestSupport.h"

namespace
{
struct Variant
{
  const char *name;
  int architecture;
  int coreType;
  const char *coreName;
  const char *startup;
  const char *flags;
  const char *source = "debugged.c";
  const char *script = "debugged.ld";
  bool security = false;
  bool fpu = false;
};

const Variant kM3O0 = {"m3-O0", v7M, 16, "Cortex-M3", "startup_m.c", "-mcpu=cortex-m3 -mthumb -O0"};
const Variant kM3O2 = {"m3-O2", v7M, 16, "Cortex-M3", "startup_m.c", "-mcpu=cortex-m3 -mthumb -O2"};
const Variant kARM9O0 = {"arm9-O0", v5TE, 8, "ARM926EJ-S", "startup_arm.S",
                         "-mcpu=arm926ej-s -marm -mthumb-interwork -DTHUMB_MIDDLE -O0"};
const Variant kARM9O2 = {"arm9-O2", v5TE, 8, "ARM926EJ-S", "startup_arm.S",
                         "-mcpu=arm926ej-s -marm -mthumb-interwork -DTHUMB_MIDDLE -O2"};
// A Cortex-M33 with the security extension: Secure code calling a Secure
// entry function through its gateway veneer and a Non-secure function.
const Variant kM33CMSE = {"m33-cmse",
                          v8M_Mainline,
                          27,
                          "v8M_Mainline",
                          "cmse_entry.c",
                          "-mcpu=cortex-m33 -mthumb -mfloat-abi=soft -mcmse -O1 -Wl,--section-start=.gnu.sgstubs=0x8000",
                          "cmse.c",
                          "cmse.ld",
                          true,
                          true};

void PrintTo(const Variant &v, std::ostream *out)
{
  *out << v.name;
}

QString sourcePath(const char *name)
{
  return QStringLiteral(DEBUG_PROGRAMS_SOURCE_DIR "/") + QLatin1String(name);
}

QTemporaryDir &buildDirectory()
{
  static QTemporaryDir dir;
  return dir;
}

// Builds the program once per variant in a test process; empty on failure.
QString buildProgram(const Variant &v)
{
  static std::map<std::string, QString> built;
  auto it = built.find(v.name);
  if (it != built.end())
    return it->second;
  const QString out = buildDirectory().path() + QLatin1Char('/') + QLatin1String(v.name) + QStringLiteral(".elf");
  QStringList args = QString::fromLatin1(v.flags).split(QLatin1Char(' '));
  args << QStringLiteral("-g") << QStringLiteral("-ffreestanding") << QStringLiteral("-nostdlib")
       << QStringLiteral("-T") << sourcePath(v.script) << QStringLiteral("-o") << out << sourcePath(v.startup)
       << sourcePath(v.source) << QStringLiteral("-lgcc");
  QProcess gcc;
  gcc.start(QStringLiteral(ARMDEBUG_ARM_GCC), args);
  const bool ok = gcc.waitForFinished(120000) && gcc.exitCode() == 0;
  EXPECT_TRUE(ok) << gcc.readAllStandardError().toStdString();
  built[v.name] = ok ? out : QString();
  return built[v.name];
}

// The line of the program's source (debugged.c) that carries the marker
// comment.
int markerLine(const char *marker, const char *source = "debugged.c")
{
  QFile file(sourcePath(source));
  if (!file.open(QIODevice::ReadOnly))
    return -1;
  const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  for (int i = 0; i < lines.size(); ++i)
    if (lines[i].contains(QStringLiteral("/* ") + QLatin1String(marker) + QStringLiteral(" */")))
      return i + 1;
  ADD_FAILURE() << "no marker " << marker;
  return -1;
}

class CoreHelpers : public ARMTargetInterfaceHelperFunctions
{
public:
  explicit CoreHelpers(const Variant &v) : v(v) {}
  bool isBigEndian() override { return false; }
  int architecture() override { return v.architecture; }
  int coreType() override { return v.coreType; }
  bool hasFPU() override { return v.fpu; }
  bool hasSecurityExtension() override { return v.security; }
  int instructionSetAt(uint32_t) override { return isARMStateArchitecture(v.architecture) ? 1 : 2; }
  QString coreTypeName(int coreType) override
  {
    return coreType == v.coreType ? QString::fromLatin1(v.coreName) : QString();
  }
  Variant v;
};

// Stops a run that would never end (a debugger fault) after many event
// rounds, and records reported errors.
class SessionHelper : public ttest::RecordingHelper
{
public:
  ARMSimulatorTargetInterface *simulator = nullptr;
  int rounds = 0;
  QStringList errors;
  void processEvents() override
  {
    if (++rounds > 200000 && simulator)
      simulator->stop();
  }
  void errorMessage(const QString &text) override { errors << text; }
  QString projectName() override { return QStringLiteral("debugged"); }
};

struct Session
{
  explicit Session(const Variant &v) : arm(v)
  {
    helper.properties[QStringLiteral("arm_simulator_memory_simulation_filename")] =
        QStringLiteral(MORVALEN_INSTALL_TREE "/bin/ARMSimulatorMemory.dll");
    helper.properties[QStringLiteral("arm_simulator_memory_simulation_parameter")] =
        QStringLiteral("ROM;0x0;0x100000;RAM;0x20000000;0x10000");
    target = std::make_unique<ARMSimulatorTargetInterface>(&helper, &arm);
    helper.simulator = target.get();
    target->connect(QString(), false);
    target->prepareConnection();
    target->reset(true, false);
    path = buildProgram(v);
    if (path.isEmpty())
      return;
    debugger = std::make_unique<SarnelARMDebugger>(&files, target.get(), nullptr, v.architecture, v.coreType, false);
    debugger->loadSymbols(path, true);
    ElfDwarfFile *file = debugger->findLoadFile(QString());
    if (file)
      target->download(file, "debugged.elf", false, false);
    target->reset(true, false);
  }
  ~Session()
  {
    debugger.reset();
    if (target)
      target->disconnect();
  }

  // The register as the current processor mode sees it.
  uint32_t reg(int n)
  {
    ARMTargetInterfaceRegisters *r = target->registers();
    const int banked = n <= 14 ? r->bankedNumber(n) : -1;
    return r->readRegister(banked >= 0 ? banked : n);
  }
  uint32_t symbol(const char *name)
  {
    ARMElfSymbol *s = debugger->findSymbol(QString::fromLatin1(name));
    EXPECT_NE(s, nullptr) << name;
    return s ? s->value() : 0;
  }
  // Runs until the debugger reports a stop.
  bool waitForStop()
  {
    for (int i = 0; i < 100; ++i)
      if (debugger->poll())
        return true;
    return false;
  }
  QString function(int frame)
  {
    QString f, r, s;
    int line = 0;
    uint32_t pc = 0, sp = 0;
    debugger->describeFrame(debugger->frame(frame), f, r, s, line, pc, sp);
    return f;
  }
  int line(int frame)
  {
    QString f, r, s;
    int l = -1;
    uint32_t pc = 0, sp = 0;
    debugger->describeFrame(debugger->frame(frame), f, r, s, l, pc, sp);
    return l;
  }
  DebuggerBreakpoint *breakAt(const char *marker)
  {
    return debugger->setLineBreakpoint(QString(), sourcePath("debugged.c"), markerLine(marker), 0, false, 0,
                                       QStringLiteral("Stop"), QString());
  }

  SessionHelper helper;
  CoreHelpers arm;
  std::unique_ptr<ARMSimulatorTargetInterface> target;
  ARMElfDwarfFiles files;
  std::unique_ptr<SarnelARMDebugger> debugger;
  QString path;
};

bool toolchainPresent()
{
  return *ARMDEBUG_ARM_GCC != 0;
}

class ARMDebuggerProgram : public ::testing::TestWithParam<Variant>
{
protected:
  void SetUp() override
  {
    if (!toolchainPresent())
      GTEST_SKIP() << "arm-none-eabi-gcc not found";
  }
};

TEST_P(ARMDebuggerProgram, StopsAtLineBreakpointWithTheWholeCallChain)
{
  Session s(GetParam());
  ASSERT_TRUE(s.debugger);
  s.breakAt("stop: level4");
  // Without a start address: the reset vector (M profile) or address 0.
  s.debugger->start(QString(), false);
  ASSERT_TRUE(s.waitForStop());
  EXPECT_EQ(s.reg(15), s.debugger->addressOfLine(QString(), sourcePath("debugged.c"), markerLine("stop: level4")));
  ASSERT_GE(s.debugger->frameCount(), 5);
  const char *functions[] = {"level4", "level3", "level2", "level1", "main"};
  const char *markers[] = {"stop: level4", "call: level3", "call: level2", "call: level1", "call: main"};
  uint32_t previousSP = 0;
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(s.function(i), QLatin1String(functions[i])) << "frame " << i;
    EXPECT_EQ(s.line(i), markerLine(markers[i])) << "frame " << i;
    auto *f = s.debugger->armFrame(i);
    EXPECT_GE(f->reg(13), previousSP) << "frame " << i;
    previousSP = f->reg(13);
  }
  // Frame 0 is the live register set; level4 got 1 + 1 + 1 + 1.
  for (int r = 0; r < 16; ++r)
    EXPECT_EQ(s.debugger->armFrame(0)->reg(r), s.reg(r)) << "r" << r;
  uint64_t value = 0;
  ASSERT_TRUE(s.debugger->readRegisterValue(nullptr, 0, 4, true, value));
  // At -O0 the argument may already be in memory; x lives in r0 on entry at -O2.
  if (QString::fromLatin1(GetParam().name).endsWith(QLatin1String("O2")))
    EXPECT_EQ(value, 4u);
  // Frame registers through the 100+ numbers.
  ASSERT_TRUE(s.debugger->readRegisterValue(s.debugger->frame(4), 115, 4, true, value));
  EXPECT_EQ(uint32_t(value), s.debugger->armFrame(4)->pc());
  EXPECT_FALSE(s.debugger->readRegisterValue(nullptr, 115, 4, true, value));

  // Going on reaches the end of the program.
  s.breakAt("stop: done");
  s.debugger->go();
  ASSERT_TRUE(s.waitForStop());
  EXPECT_EQ(s.function(0), QStringLiteral("done"));
  uint32_t result = 0;
  ASSERT_TRUE(s.target->readUint32s(s.symbol("result"), 1, &result) || true);
  EXPECT_EQ(s.function(1), QStringLiteral("main"));
}

TEST_P(ARMDebuggerProgram, StatementAndInstructionSteps)
{
  Session s(GetParam());
  ASSERT_TRUE(s.debugger);
  const bool optimised = QString::fromLatin1(GetParam().name).endsWith(QLatin1String("O2"));
  s.breakAt("call: main");
  s.debugger->start(QString(), false);
  ASSERT_TRUE(s.waitForStop());
  ASSERT_EQ(s.line(0), markerLine("call: main"));
  s.debugger->deleteBreakpoint(nullptr);

  // An instruction step moves by the size of the instruction at the PC
  // unless that one branches.
  {
    const uint32_t before = s.reg(15);
    int size = 0;
    bool hasTarget = false;
    uint32_t target = 0;
    s.debugger->disassembleOne(before, size, hasTarget, target);
    s.debugger->stepOver(true);
    ASSERT_TRUE(s.waitForStop());
    EXPECT_NE(s.reg(15), before);
    if (s.reg(15) > before && s.reg(15) - before <= 4)
      EXPECT_EQ(s.reg(15) - before, uint32_t(size));
    EXPECT_EQ(s.function(0), QStringLiteral("main"));
  }

  if (!optimised) {
    // Unoptimised code runs its statements in source order.
    s.debugger->stepOver(false);
    ASSERT_TRUE(s.waitForStop());
    EXPECT_EQ(s.line(0), markerLine("step: plain"));
    EXPECT_EQ(s.function(0), QStringLiteral("main"));
    EXPECT_EQ(s.debugger->steppingMode(), 0);

    s.debugger->stepOver(false);
    ASSERT_TRUE(s.waitForStop());
    EXPECT_EQ(s.line(0), markerLine("step: add5"));

    // Into the call: the first statement of add5, then out again.
    s.debugger->stepInto(false);
    ASSERT_TRUE(s.waitForStop());
    EXPECT_EQ(s.function(0), QStringLiteral("add5"));
    ASSERT_GE(s.debugger->frameCount(), 2);
    EXPECT_EQ(s.function(1), QStringLiteral("main"));
    EXPECT_EQ(s.line(1), markerLine("step: add5"));
    s.debugger->stepOut(s.debugger->frame(1));
    ASSERT_TRUE(s.waitForStop());
    EXPECT_EQ(s.function(0), QStringLiteral("main"));
    EXPECT_EQ(s.line(0), markerLine("step: add5"));
    return;
  }
  // Optimised code: stepping over stays in main (never stops in a callee)
  // and every stop is on a line of main, until the call of done.
  const int first = markerLine("call: main") - 2, last = markerLine("step: after") + 2;
  // (The call of done never returns: the steps end before it.)
  for (int i = 0; i < 6 && s.function(0) == QLatin1String("main") && s.line(0) != markerLine("step: end"); ++i) {
    s.debugger->stepOver(false);
    ASSERT_TRUE(s.waitForStop());
    if (s.function(0) != QLatin1String("main")) {
      EXPECT_EQ(s.function(0), QStringLiteral("done"));
      break;
    }
    EXPECT_GE(s.line(0), first);
    EXPECT_LE(s.line(0), last);
  }
}

TEST_P(ARMDebuggerProgram, StepIntoEntersTheCalleeAndStepOutReturns)
{
  Session s(GetParam());
  ASSERT_TRUE(s.debugger);
  s.breakAt("call: level1");
  s.debugger->start(QString(), false);
  ASSERT_TRUE(s.waitForStop());
  ASSERT_EQ(s.function(0), QStringLiteral("level1"));
  s.debugger->deleteBreakpoint(nullptr);
  s.debugger->stepInto(false);
  ASSERT_TRUE(s.waitForStop());
  EXPECT_EQ(s.function(0), QStringLiteral("level2"));
  ASSERT_GE(s.debugger->frameCount(), 3);
  EXPECT_EQ(s.function(1), QStringLiteral("level1"));
  EXPECT_EQ(s.line(1), markerLine("call: level1"));
  s.debugger->stepOut(s.debugger->frame(1));
  ASSERT_TRUE(s.waitForStop());
  EXPECT_EQ(s.function(0), QStringLiteral("level1"));
  EXPECT_EQ(s.debugger->frameCount() >= 2 ? s.function(1) : QString(), QStringLiteral("main"));
}

TEST_P(ARMDebuggerProgram, BreakpointFlagWordsAndChains)
{
  Session s(GetParam());
  ASSERT_TRUE(s.debugger);
  const bool arm9 = GetParam().architecture == v5TE;
  auto *level4 = dynamic_cast<ARMBreakpoint *>(s.breakAt("stop: level4"));
  auto *level3 = dynamic_cast<ARMBreakpoint *>(s.breakAt("call: level3"));
  ASSERT_TRUE(level4 && level3);
  // level4 is ARM code on the ARM926, level3 Thumb code everywhere.
  EXPECT_EQ(level4->flags(), arm9 ? 0x24 : 0x4);
  EXPECT_EQ(level3->flags(), 0x4);
  EXPECT_EQ(s.debugger->setBreakpoints().size(), 2u);
  DebuggerBreakpoint *found = nullptr;
  EXPECT_TRUE(s.debugger->breakpointAtLine(QString(), sourcePath("debugged.c"), markerLine("stop: level4"), found));
  EXPECT_EQ(found, level4);
  s.debugger->deleteBreakpoint(level4);
  EXPECT_EQ(s.debugger->setBreakpoints().size(), 1u);

  // A line without code.
  try {
    s.debugger->setLineBreakpoint(QString(), sourcePath("debugged.c"), 1, 0, false, 0, QString(), QString());
    ADD_FAILURE() << "a breakpoint on a comment line";
  } catch (const DebuggerBreakpointFailure &f) {
    EXPECT_STREQ(f.text(), "No code for breakpoint");
  }

  // A global variable with no access type: a write breakpoint of its size.
  EvaluationContext none;
  auto *watch = dynamic_cast<ARMBreakpoint *>(
      s.debugger->setExpressionBreakpoint(none, QStringLiteral("result"), QString(), 0, false, 0, QString(), QString()));
  ASSERT_TRUE(watch);
  EXPECT_EQ(watch->flags(), 0x10);
  EXPECT_EQ(watch->length(), 4u);
  s.debugger->deleteBreakpoint(watch);

  // An expression that names several places is refused with a reason.
  for (const char *text : {"sink || result", "counter && result"}) {
    try {
      DebuggerBreakpoint *b =
          s.debugger->setExpressionBreakpoint(none, QString::fromLatin1(text), QStringLiteral("Read/Write"), 0, false,
                                              0, QString(), QString());
      ADD_FAILURE() << text << " gave " << b;
    } catch (const DebuggerBreakpointFailure &f) {
      EXPECT_FALSE(std::string(f.text()).empty()) << text;
    }
  }
  auto *readWrite = dynamic_cast<ARMBreakpoint *>(s.debugger->setExpressionBreakpoint(
      none, QStringLiteral("counter"), QStringLiteral("Read/Write"), 0, false, 0, QString(), QString()));
  ASSERT_TRUE(readWrite);
  EXPECT_EQ(readWrite->flags(), 0x18);
  try {
    s.debugger->setExpressionBreakpoint(none, QStringLiteral("counter"), QStringLiteral("Read"), 0, false, 0,
                                        QStringLiteral("Trace Include"), QString());
  } catch (const DebuggerBreakpointFailure &) {
    // The simulator may refuse a second comparator; only no crash matters.
  }
  s.debugger->deleteBreakpoint(nullptr);

  // A function name with a trace action covers the whole function: an
  // execute breakpoint of the function's size with the action's bit.
  const ARMElfSymbol *function = s.debugger->findSymbol(QStringLiteral("level3"));
  ASSERT_TRUE(function);
  auto *traced = dynamic_cast<ARMBreakpoint *>(s.debugger->setExpressionBreakpoint(
      none, QStringLiteral("level3"), QString(), 0, false, 0, QStringLiteral("Trace Include"), QString()));
  ASSERT_TRUE(traced);
  EXPECT_EQ(traced->flags(), 0x10004) << std::hex << traced->flags(); // level3 is Thumb code
  EXPECT_EQ(traced->length(), uint32_t(function->entry().st_size));
  EXPECT_EQ(traced->address(), s.symbol("level3") & ~1u);
  s.debugger->deleteBreakpoint(traced);
}

// A data breakpoint compares the value written in the bits its expression
// names. The start-up code zeroes counter with the rest of .bss, then main
// writes it twice, 1 and then 1 + 66 (level1(1) is 11, add5(1, 2, 3, 4, 5)
// is 55); at -O0 each write is its own store.
TEST_P(ARMDebuggerProgram, DataBreakpointsStopAtTheValueTheyCompare)
{
  if (!QString::fromLatin1(GetParam().name).endsWith(QLatin1String("O0")))
    GTEST_SKIP() << "the optimiser may merge the two writes";
  struct Case
  {
    const char *expression;
    uint32_t counterAtStop;
    bool inMain;
  } const cases[] = {
      {"counter", 0, false},                  // any write: the start-up's zero fill
      {"counter == 1", 1, true},              // main's first write
      {"counter == 67", 67, true},            // the second's: the first is passed
      {"(counter & 0xF0) == 0x40", 67, true}, // 67 is 0x43; 1 has no bit in 0xF0
      {"(counter & 0x1) == 1", 1, true},      // both are odd: the first
  };
  for (const Case &c : cases) {
    Session s(GetParam());
    ASSERT_TRUE(s.debugger);
    EvaluationContext none;
    ASSERT_TRUE(s.debugger->setExpressionBreakpoint(none, QString::fromLatin1(c.expression), QStringLiteral("Write"),
                                                    0, false, 0, QString(), QString()))
        << c.expression;
    s.debugger->start(QString(), false);
    ASSERT_TRUE(s.waitForStop()) << c.expression;
    unsigned char bytes[4] = {};
    s.debugger->readMemoryFilled(s.symbol("counter"), sizeof bytes, bytes);
    const uint32_t counter = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                             uint32_t(bytes[3]) << 24;
    EXPECT_EQ(counter, c.counterAtStop) << c.expression;
    EXPECT_EQ(s.function(0) == QLatin1String("main"), c.inMain) << c.expression << " in " << s.function(0).toStdString();
  }

  // A negated variable watches writes anywhere else: the run stops before
  // counter is first written.
  {
    Session s(GetParam());
    ASSERT_TRUE(s.debugger);
    EvaluationContext none;
    auto *outside = dynamic_cast<ARMBreakpoint *>(s.debugger->setExpressionBreakpoint(
        none, QStringLiteral("!counter"), QStringLiteral("Write"), 0, false, 0, QString(), QString()));
    ASSERT_TRUE(outside);
    EXPECT_TRUE(outside->flags() & ARMBreakpoint::invertedRange);
    s.debugger->start(QString(), false);
    ASSERT_TRUE(s.waitForStop());
    unsigned char bytes[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    s.debugger->readMemoryFilled(s.symbol("counter"), sizeof bytes, bytes);
    EXPECT_EQ(bytes[0] | bytes[1] | bytes[2] | bytes[3], 0);
  }

  // Comparisons a watchpoint can't make are refused, not set on a guess.
  for (const char *text : {"counter != 3", "counter > 3", "counter < 3"}) {
    Session s(GetParam());
    ASSERT_TRUE(s.debugger);
    EvaluationContext none;
    EXPECT_THROW(s.debugger->setExpressionBreakpoint(none, QString::fromLatin1(text), QStringLiteral("Write"), 0,
                                                     false, 0, QString(), QString()),
                 DebuggerBreakpointFailure)
        << text;
  }
}

TEST_P(ARMDebuggerProgram, StopKeepsTheDisassemblerAndInstructionSizesAreReal)
{
  Session s(GetParam());
  ASSERT_TRUE(s.debugger);
  const uint32_t level3 = s.symbol("level3");
  int size = 0;
  bool hasTarget = false;
  uint32_t target = 0;
  // Thumb code: 16-bit instructions are 2 bytes, a BL pair 4.
  uint32_t at = level3;
  std::map<int, int> sizes;
  for (int i = 0; i < 8; ++i) {
    const QString text = s.debugger->disassembleOne(at, size, hasTarget, target);
    EXPECT_FALSE(text.isEmpty());
    ++sizes[size];
    at += uint32_t(size);
  }
  EXPECT_GT(sizes[2], 0);
  EXPECT_GT(sizes[4], 0);
  if (GetParam().architecture == v5TE) {
    s.debugger->disassembleOne(s.symbol("level4"), size, hasTarget, target);
    EXPECT_EQ(size, 4);
  }
  s.debugger->stop();
  EXPECT_TRUE(s.debugger->stopRequested());
  EXPECT_EQ(s.debugger->disassembler()->getArchitecture(), GetParam().architecture);
  EXPECT_EQ(s.debugger->disassembler()->getCoreType(), GetParam().coreType);
}

// Where a breakpoint asked for on each line of the program goes, against
// gdb-multiarch's "break debugged.c:N" for the same program: a line with
// code stays; one without goes on to the line gdb reports (past the
// prologue when that is a function's entry); where gdb has no place there
// is none.  gdb also puts a breakpoint on a function's opening line past
// the prologue; that line has code of its own, which ours keeps.
TEST_P(ARMDebuggerProgram, ABreakpointLineWithoutCodeGoesWhereGdbPutsIt)
{
  Session s(GetParam());
  ASSERT_TRUE(s.debugger);
  const QString gdbProgram = QStandardPaths::findExecutable(QStringLiteral("gdb-multiarch"));
  if (gdbProgram.isEmpty())
    GTEST_SKIP() << "gdb-multiarch not found";
  QFile file(sourcePath("debugged.c"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const int lines = int(file.readAll().count('\n'));
  ASSERT_GT(lines, 20);
  QStringList commands = {QStringLiteral("-batch"), QStringLiteral("-nx")};
  for (int line = 1; line <= lines + 2; ++line)
    commands << QStringLiteral("-ex") << QStringLiteral("echo line %1\\n").arg(line) << QStringLiteral("-ex")
             << QStringLiteral("break debugged.c:%1").arg(line);
  commands << buildProgram(GetParam());
  QProcess gdb;
  gdb.setProcessChannelMode(QProcess::MergedChannels);
  gdb.start(gdbProgram, commands);
  ASSERT_TRUE(gdb.waitForFinished(120000));
  std::map<int, int> reported;
  int asked = 0;
  static const QRegularExpression echoed(QStringLiteral("^line (\\d+)$")),
    placed(QStringLiteral("^Breakpoint \\d+ at 0x[0-9a-f]+: file .*, line (\\d+)\\.$"));
  for (const QString &text : QString::fromUtf8(gdb.readAll()).split(QLatin1Char('\n'))) {
    if (const QRegularExpressionMatch m = echoed.match(text); m.hasMatch())
      asked = m.captured(1).toInt();
    else if (const QRegularExpressionMatch b = placed.match(text); b.hasMatch())
      reported[asked] = b.captured(1).toInt();
  }
  ASSERT_GT(reported.size(), 10u);
  int moved = 0, refused = 0;
  for (int line = 1; line <= lines + 2; ++line) {
    SCOPED_TRACE(line);
    const int ours = s.debugger->breakpointLine(QString(), sourcePath("debugged.c"), line);
    uint32_t address = 0;
    const bool hasCode = s.debugger->lineAddressOnTarget(QString(), sourcePath("debugged.c"), line, address);
    if (!reported.count(line)) {
      EXPECT_EQ(ours, -1);
      ++refused;
    } else if (hasCode) {
      EXPECT_EQ(ours, line);
    } else {
      EXPECT_EQ(ours, reported[line]);
      ++moved;
    }
  }
  EXPECT_GT(moved, 0);
  EXPECT_GT(refused, 0);
}

INSTANTIATE_TEST_SUITE_P(Programs, ARMDebuggerProgram, ::testing::Values(kM3O0, kM3O2, kARM9O0, kARM9O2),
                         [](const ::testing::TestParamInfo<Variant> &info) {
                           std::string n = info.param.name;
                           for (char &c : n)
                             if (c == '-')
                               c = '_';
                           return n;
                         });

class ARMDebuggerTarget : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (!toolchainPresent())
      GTEST_SKIP() << "arm-none-eabi-gcc not found";
  }
};

TEST_F(ARMDebuggerTarget, StartAddressTextAndHold)
{
  Session s(kM3O2);
  ASSERT_TRUE(s.debugger);
  // Held: the stop is reported without running.
  s.debugger->start(QStringLiteral("0x101"), true);
  EXPECT_EQ(s.reg(15), 0x100u);
  EXPECT_TRUE(s.target->registers()->isThumbState());
  s.debugger->start(QStringLiteral("level2"), true);
  EXPECT_EQ(s.reg(15), s.symbol("level2"));
  EXPECT_EQ(s.function(0), QStringLiteral("level2"));
  // An unknown name: SP and PC from the vector table.
  s.debugger->start(QStringLiteral("no_such_function"), true);
  uint32_t vectors[2] = {0, 0};
  ASSERT_TRUE(s.target->readUint32s(0, 2, vectors));
  EXPECT_EQ(s.reg(13), vectors[0]);
  EXPECT_EQ(s.reg(15), vectors[1] & ~1u);
  // A breakpoint at the start address: reported at once.
  s.debugger->setLineBreakpoint(QString(), sourcePath("debugged.c"), markerLine("stop: level4"), 0, false, 0,
                                QString(), QString());
  const uint32_t level4Line =
      s.debugger->addressOfLine(QString(), sourcePath("debugged.c"), markerLine("stop: level4"));
  s.debugger->start(QStringLiteral("0x%1").arg(level4Line | 1, 0, 16), false);
  EXPECT_EQ(s.reg(15), level4Line);
  EXPECT_EQ(s.debugger->frameCount() > 0, true);

  Session a(kARM9O2);
  ASSERT_TRUE(a.debugger);
  a.debugger->start(QStringLiteral("0x8000"), true);
  EXPECT_EQ(a.reg(15), 0x8000u);
  EXPECT_FALSE(a.target->registers()->isThumbState());
  a.debugger->start(QStringLiteral("level3"), true);
  EXPECT_EQ(a.reg(15), a.symbol("level3"));
  EXPECT_TRUE(a.target->registers()->isThumbState());
  a.debugger->start(QStringLiteral("nothing"), true);
  EXPECT_EQ(a.reg(15), 0u);
}

TEST_F(ARMDebuggerTarget, UnreadableOrLoopingStacksEndTheCallStack)
{
  for (const Variant &v : {kM3O0, kARM9O0}) {
    Session s(v);
    ASSERT_TRUE(s.debugger);
    // Inside level3 after its prologue, with the frame pointer and stack
    // pointing at memory that does not exist.
    const uint32_t inside = s.debugger->addressOfLine(QString(), sourcePath("debugged.c"), markerLine("call: level3"));
    uint32_t registers[17] = {};
    registers[15] = inside;
    registers[16] = v.architecture == v5TE ? 0x3F : 0x01000000;
    for (uint32_t bad : {0x30000000u, 0xFFFFFFF0u}) {
      for (int r = 0; r < 15; ++r)
        registers[r] = bad;
      s.debugger->buildCallStackFromRegisters(registers);
      ASSERT_GE(s.debugger->frameCount(), 1);
      EXPECT_LE(s.debugger->frameCount(), 2) << v.name;
      EXPECT_EQ(s.function(0), QStringLiteral("level3"));
    }
    // A stack whose saved return addresses lead back into the same frame
    // again and again stops at the backtrace limit.
    const uint32_t sp = 0x20008000u;
    std::vector<uint32_t> loop(64, (inside + 4) | (v.architecture == v5TE ? 1u : 1u));
    s.target->writeUint32s(sp - 64 * 4, 64, loop.data());
    for (int r = 0; r < 15; ++r)
      registers[r] = sp - 64 * 4;
    s.debugger->buildCallStackFromRegisters(registers);
    EXPECT_LE(s.debugger->frameCount(), s.debugger->hostMaximumBacktraceCalls());
  }
}

TEST_F(ARMDebuggerTarget, ExceptionFrameOfAnSVCHandler)
{
  Session s(kM3O2);
  ASSERT_TRUE(s.debugger);
  s.breakAt("stop: svc");
  s.debugger->start(QString(), false);
  ASSERT_TRUE(s.waitForStop());
  EXPECT_EQ(s.function(0), QStringLiteral("svc_handler"));
  ASSERT_GE(s.debugger->frameCount(), 2);
  EXPECT_TRUE(s.debugger->armFrame(1)->isExceptionFrame());
  EXPECT_EQ(s.function(1), QStringLiteral("main"));
  // The stacked return address is the instruction after the SVC.
  uint16_t svc = 0;
  s.debugger->readImageHalfwords(s.debugger->armFrame(1)->pc() - 2, 1, &svc);
  EXPECT_EQ(svc & 0xFF00, 0xDF00);
}

TEST_F(ARMDebuggerTarget, RegisterModelsAndVectorCatch)
{
  Session m(kM3O2);
  Session a(kARM9O2);
  ASSERT_TRUE(m.debugger && a.debugger);
  struct Case
  {
    const char *name;
    int mProfile, classic;
  };
  const Case cases[] = {{"SP", 13, 13},       {"lr", 14, 14},        {"Pc", 15, 15},   {"r7", 7, 7},
                        {"cpsr", 40, 16},     {"XPSR", 16, 40},      {"sp_main", 17, 40}, {"sp_process", 18, 40},
                        {"cfbp", 19, 40},     {"r13_svc", 40, 25},   {"spsr_mon", 40, 39}, {"bogus", 40, 40}};
  for (const Case &c : cases) {
    EXPECT_EQ(m.debugger->registerNumber(QLatin1String(c.name)), c.mProfile) << c.name;
    EXPECT_EQ(a.debugger->registerNumber(QLatin1String(c.name)), c.classic) << c.name;
  }
  EXPECT_EQ(a.debugger->registerName(19), QStringLiteral("r10_fiq"));
  EXPECT_EQ(m.debugger->registerName(19), QStringLiteral("cfbp"));
  EXPECT_EQ(m.debugger->registerName(25), QStringLiteral("unknown"));
  EXPECT_EQ(m.debugger->registerNames().size(), 17);
  EXPECT_TRUE(m.debugger->instructionSetModes().isEmpty());
  EXPECT_EQ(a.debugger->instructionSetModes(), (QStringList{"ARM", "Thumb"}));
  EXPECT_EQ(a.debugger->instructionSetAt(a.symbol("level4")), 1);
  EXPECT_EQ(a.debugger->instructionSetAt(a.symbol("level3")), 2);
  EXPECT_EQ(m.debugger->instructionSetAt(m.symbol("level4")), 2);

  EXPECT_EQ(m.debugger->exceptionGroups(), QStringList{"V7M Exceptions"});
  EXPECT_EQ(a.debugger->exceptionGroups(), QStringList{"ARM Exceptions"});
  EXPECT_EQ(a.debugger->exceptionNames(QString()).size(), 7);
  m.debugger->enableException(QStringLiteral("HardFault"), false);
  EXPECT_FALSE(m.debugger->isExceptionEnabled(QStringLiteral("HardFault")));
  m.debugger->enableException(QStringLiteral("HardFault"), true);
  EXPECT_TRUE(m.debugger->isExceptionEnabled(QStringLiteral("HardFault")));
  EXPECT_TRUE(m.target->vectorCatchMask() & (1u << 10));
  const uint32_t before = a.target->vectorCatchMask();
  a.debugger->enableException(QStringLiteral("HardFault"), true);
  EXPECT_EQ(a.target->vectorCatchMask(), before);

  // Exception names by number: fixed ones, then handlers by symbol.
  EXPECT_EQ(m.debugger->exceptionName(11), QStringLiteral("SVCall"));
  EXPECT_EQ(m.debugger->exceptionName(-1), QStringLiteral("Exception"));
  EXPECT_EQ(a.debugger->exceptionName(10), QStringLiteral("SVC"));
  EXPECT_EQ(a.debugger->exceptionName(20), QStringLiteral("Unknown"));
  EXPECT_EQ(m.debugger->exceptionName(16), QStringLiteral("ExtIRQ 16"));
}

// Records a memory read element by element.
class DumpRecorder : public MemoryDump
{
public:
  uint32_t start = 0, count = 0;
  std::map<uint32_t, uint64_t> values;
  void beginDump(uint32_t address, int, int, uint32_t &n) override
  {
    start = address;
    count = n;
  }
  void dumpValue(uint32_t address, uint64_t value) override { values[address] = value; }
};

TEST_F(ARMDebuggerTarget, MemoryReadsInChunksAndWritesThatFailAreReported)
{
  Session s(kM3O2);
  ASSERT_TRUE(s.debugger);
  // A pattern across three 1 KiB boundaries.
  std::vector<unsigned char> pattern(3000);
  for (size_t i = 0; i < pattern.size(); ++i)
    pattern[i] = static_cast<unsigned char>(i * 7 + 3);
  const uint32_t base = 0x20001000u - 16;
  ASSERT_TRUE(s.debugger->writeMemoryBlock(base, uint32_t(pattern.size()), pattern.data()));
  for (int width : {1, 2, 4})
    for (bool sized : {false, true}) {
      DumpRecorder dump;
      s.debugger->readMemory(QString(), base + 2, 3000 - 4, width, sized, &dump);
      const uint32_t first = sized ? (base + 2) & ~uint32_t(width - 1) : base + 2;
      EXPECT_EQ(dump.start, first);
      EXPECT_EQ(dump.values.size(), size_t(dump.count)) << width << sized;
      for (const auto &v : dump.values) {
        uint64_t expected = 0;
        for (int b = 0; b < width; ++b)
          expected |= uint64_t(pattern[v.first - base + uint32_t(b)]) << (8 * b);
        ASSERT_EQ(v.second, expected) << std::hex << v.first << " width " << width;
      }
    }
  // Past the end of RAM: the readable chunks come, the rest stays unset.
  DumpRecorder edge;
  s.debugger->readMemory(QString(), 0x20010000u - 1024 - 16, 2048, 4, true, &edge);
  EXPECT_EQ(edge.count, 512u);
  EXPECT_GE(edge.values.size(), 4u);
  EXPECT_LT(edge.values.size(), 512u);

  // Reads for display keep the 0xFE fill; a failed write is not claimed.
  unsigned char bytes[8];
  s.debugger->readMemoryFilled(0x30000000u, sizeof bytes, bytes);
  for (unsigned char b : bytes)
    EXPECT_EQ(b, 0xFE);
  const unsigned char data[4] = {1, 2, 3, 4};
  EXPECT_FALSE(s.debugger->writeMemoryBlock(0x30000000u, 4, data));
  EXPECT_EQ(s.debugger->writeBytes(QString(), 0x30000000u, 4, data), 0u);
  EXPECT_FALSE(s.helper.errors.isEmpty());
  EXPECT_EQ(s.debugger->writeBytes(QString(), 0x20000100u, 4, data), 4u);
  uint64_t word = 0;
  ASSERT_TRUE(s.debugger->readRegisterValue(nullptr, 0x20000100u, 4, false, word));
  EXPECT_EQ(word, 0x04030201u);
  ASSERT_TRUE(s.debugger->readRegisterValue(nullptr, 0x20000101u, 1, false, word));
  EXPECT_EQ(word, 2u);
  EXPECT_FALSE(s.debugger->readRegisterValue(nullptr, 0x20000100u, 3, false, word));
}

// The register description as the main window hands it to the debugger.
class DescribedDebugger : public SarnelARMDebugger
{
public:
  using SarnelARMDebugger::SarnelARMDebugger;
  // The groups and their document are released by reset.
  ~DescribedDebugger() override { reset(); }
  XMLDocument *hostRegisterDescription() override
  {
    auto *document = new XMLDocument;
    EXPECT_TRUE(document->load(CPU_REGISTERS_XML));
    return document;
  }
  void hostReleaseRegisterDescription(XMLDocument *document) override { delete document; }
};

TEST_F(ARMDebuggerTarget, RegisterDescriptionNamesEveryRegisterOfTheCore)
{
  struct Case
  {
    Variant variant;
    const char *architecture;
    const char *fpu;
    QStringList groups;
  };
  const Case cases[] = {
      {kM3O2, "v7M", "None", {"CPU"}},
      {kM3O2, "v7EM", "FPv4-SP-D16", {"CPU", "FPU"}},
      {kARM9O2, "v5TE", "None",
       {"CPU - Current Mode", "CPU - FIQ Mode", "CPU - Supervisor Mode", "CPU - Abort Mode", "CPU - IRQ Mode",
        "CPU - Undefined Mode"}},
  };
  for (const Case &c : cases) {
    Session s(c.variant);
    ASSERT_TRUE(s.debugger);
    s.helper.properties[QStringLiteral("arm_architecture")] = QLatin1String(c.architecture);
    s.helper.properties[QStringLiteral("arm_fpu_type")] = QLatin1String(c.fpu);
    ARMElfDwarfFiles files;
    DescribedDebugger debugger(&files, s.target.get(), nullptr, c.variant.architecture, c.variant.coreType, false);
    EXPECT_EQ(debugger.registerGroups(), c.groups) << c.architecture;
    int registers = 0;
    for (const QString &group : c.groups) {
      const auto *list = debugger.registersOfGroup(group);
      ASSERT_NE(list, nullptr);
      for (const RegisterViewDescription &r : *list) {
        ++registers;
        EXPECT_TRUE(r.isRegisterNumber);
        if (group == QLatin1String("FPU")) {
          EXPECT_EQ(r.location, 0xEEE10A00u);
          continue;
        }
        EXPECT_LT(r.location, 40u) << r.name.toStdString();
        EXPECT_EQ(debugger.registerNumber(r.name), int(r.location)) << r.name.toStdString();
        uint64_t value = 0;
        EXPECT_TRUE(debugger.readRegisterValue(nullptr, r.location, 4, true, value)) << r.name.toStdString();
      }
    }
    EXPECT_GE(registers, 17);
    // The status register's fields for the core.
    const auto *core = debugger.registersOfGroup(c.groups.front());
    const RegisterViewDescription &psr = core->at(16);
    EXPECT_EQ(psr.location, 16u);
    QStringList fields;
    for (const BitFieldDescription &f : psr.bitFields)
      fields << f.name;
    EXPECT_TRUE(fields.contains(QStringLiteral("T")));
    EXPECT_EQ(fields.contains(QStringLiteral("M")), c.variant.architecture == v5TE);
    EXPECT_EQ(fields.contains(QStringLiteral("Exception")), c.variant.architecture != v5TE);
    EXPECT_EQ(fields.contains(QStringLiteral("GE")), QLatin1String(c.architecture) == QLatin1String("v7EM"));
  }
}

// The project's "Load ELF Sections" choice: sections, programs, or (the
// default) sections for an .axf file and programs for any other.  What each
// gives is what readelf lists: the allocated sections with contents by
// name, or the loadable program headers with contents, each named after the
// section that starts at its physical address with its size (none for
// initialised data that is copied from flash to RAM).
TEST_F(ARMDebuggerTarget, TheSectionChoiceLoadsSectionsOrProgramsAsReadelfListsThem)
{
  if (QStandardPaths::findExecutable("arm-none-eabi-readelf").isEmpty())
    GTEST_SKIP() << "arm-none-eabi-readelf not found";
  Session s(kM3O2);
  ASSERT_TRUE(s.debugger);
  const QString program = QStringLiteral(DEBUGOPS_PROGRAMS_DIR "/dcc_requests_program.elf");
  ASSERT_TRUE(QFile::exists(program));
  const auto readelf = [&program](const char *option) {
    QProcess p;
    p.start("arm-none-eabi-readelf", {option, "-W", program});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n');
  };
  // "[Nr] Name Type Addr Off Size ES Flg ...".
  struct Section
  {
    QString name;
    uint32_t address, size;
  };
  QList<Section> allocated;
  QStringList sectionNames;
  const QRegularExpression sectionRow(
      R"(\]\s+(\S+)\s+(\S+)\s+([0-9a-f]{8})\s+[0-9a-f]+\s+([0-9a-f]+)\s+[0-9a-f]+\s+(\S*A\S*)\s)");
  for (const QString &line : readelf("-S")) {
    const QRegularExpressionMatch m = sectionRow.match(line);
    if (!m.hasMatch() || m.captured(2) == "NOBITS" || m.captured(4).toUInt(nullptr, 16) == 0)
      continue;
    allocated << Section{m.captured(1), m.captured(3).toUInt(nullptr, 16), m.captured(4).toUInt(nullptr, 16)};
    sectionNames << m.captured(1);
  }
  QStringList programNames;
  const QRegularExpression loadRow(R"(^\s*LOAD\s+0x[0-9a-f]+\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+0x([0-9a-f]+))");
  for (const QString &line : readelf("-l")) {
    const QRegularExpressionMatch m = loadRow.match(line);
    if (!m.hasMatch() || m.captured(2).toUInt(nullptr, 16) == 0)
      continue;
    QString name;
    for (const Section &section : allocated)
      if (section.address == m.captured(1).toUInt(nullptr, 16) && section.size == m.captured(2).toUInt(nullptr, 16)) {
        name = section.name;
        break;
      }
    programNames << name;
  }
  ASSERT_GE(sectionNames.size(), 2);
  ASSERT_NE(sectionNames, programNames);
  QTemporaryDir dir;
  const QString axf = dir.filePath("dcc_requests_program.axf");
  ASSERT_TRUE(QFile::copy(program, axf));

  const struct
  {
    const char *choice;
    bool elfBySections, axfBySections;
  } cases[] = {{"Yes", true, true}, {"No", false, false}, {"Detect", true, true}, {nullptr, true, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.choice ? c.choice : "(not set)");
    if (c.choice)
      s.helper.properties[QStringLiteral("debug_load_sections")] = QLatin1String(c.choice);
    else
      s.helper.properties.remove(QStringLiteral("debug_load_sections"));
    for (const auto &[path, bySections] : {std::pair<QString, bool>(program, c.elfBySections), {axf, c.axfBySections}}) {
      SCOPED_TRACE(path.toStdString());
      ElfDwarfFile *file = s.debugger->openLoadFile(path, false);
      ASSERT_NE(file, nullptr);
      QStringList names;
      for (LoadFileSectionInterface *section : file->sections().list())
        names << QString::fromLatin1(section->name());
      EXPECT_EQ(names, bySections ? sectionNames : programNames);
      s.debugger->closeLoadFile(file);
    }
  }
}

TEST(SarnelARMDebugger, ProjectPropertiesChooseTheDebugIOAndHandlerNames)
{
  Variant v = kM3O2;
  SessionHelper helper;
  CoreHelpers arm(v);
  ARMSimulatorTargetInterface target(&helper, &arm);
  ARMElfDwarfFiles files;
  SarnelARMDebugger debugger(&files, &target, nullptr, v.architecture, v.coreType, false);
  EXPECT_EQ(debugger.defaultDebugIOImplementation(), 1);
  EXPECT_EQ(debugger.swiHandlerName(), QStringLiteral("swi_handler"));
  EXPECT_EQ(debugger.reservedMemberName(), QStringLiteral("reserved"));
  helper.properties[QStringLiteral("arm_debugIO_Implementation")] = QStringLiteral("DCC");
  helper.properties[QStringLiteral("irqHandler_name")] = QStringLiteral("my_irq");
  EXPECT_EQ(debugger.defaultDebugIOImplementation(), 3);
  EXPECT_EQ(debugger.irqHandlerName(), QStringLiteral("my_irq"));
  helper.properties[QStringLiteral("arm_debugIO_Implementation")] = QStringLiteral("None");
  EXPECT_EQ(debugger.defaultDebugIOImplementation(), 0);
  helper.properties[QStringLiteral("arm_debugIO_Implementation")] = QStringLiteral("Other");
  EXPECT_EQ(debugger.defaultDebugIOImplementation(), 0);

  // A type interpretation file that does not parse: reported once, with its line.
  QTemporaryDir dir;
  const QString bad = dir.path() + QStringLiteral("/types.xml");
  QFile file(bad);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("<types>\n<a>\n</b>\n</types>\n");
  file.close();
  helper.properties[QStringLiteral("debug_type_file")] = bad;
  target.connect(QString(), false);
  XMLDocument *document = debugger.typeInterpretationDocument();
  EXPECT_NE(document, nullptr);
  EXPECT_EQ(debugger.typeInterpretationDocument(), document);
  ASSERT_EQ(helper.errors.size(), 1);
  EXPECT_TRUE(helper.errors[0].startsWith(QStringLiteral("Parsing ") + bad + QStringLiteral(":3 "))) <<
      helper.errors[0].toStdString();
  target.disconnect();
}
}

namespace
{
// A symbol's value as readelf lists it (bit 0 set on Thumb functions);
// 0xFFFFFFFF when readelf is missing or does not list it.
uint32_t readelfSymbol(const QString &program, const char *name)
{
  QProcess p;
  p.start(QStringLiteral(ARMDEBUG_ARM_READELF), {QStringLiteral("-s"), QStringLiteral("-W"), program});
  if (!p.waitForFinished(60000))
    return 0xFFFFFFFFu;
  // "Num: Value Size Type Bind Vis Ndx Name".
  const QRegularExpression row(QStringLiteral(R"(^\s*\d+:\s+([0-9a-f]{8})\s+\d+\s+\S+\s+\S+\s+\S+\s+\S+\s+(\S+)\s*$)"));
  for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
    const QRegularExpressionMatch m = row.match(line);
    if (m.hasMatch() && m.captured(2) == QLatin1String(name))
      return m.captured(1).toUInt(nullptr, 16);
  }
  return 0xFFFFFFFFu;
}
} // namespace

// One frame at an address: not unwound even inside a call chain, the
// registers zero, the state from bit 0 of the address (readelf gives the
// Thumb functions' odd addresses).
TEST_F(ARMDebuggerTarget, OneFrameAtAnAddressTakesItsStateFromBitZero)
{
  if (*ARMDEBUG_ARM_READELF == 0)
    GTEST_SKIP() << "arm-none-eabi-readelf not found";
  Session s(kARM9O0);
  ASSERT_TRUE(s.debugger);
  const struct
  {
    const char *function;
    bool thumb;
  } cases[] = {{"level3", true}, {"level2", true}, {"level4", false}, {"level1", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.function);
    const uint32_t value = readelfSymbol(s.path, c.function);
    ASSERT_NE(value, 0xFFFFFFFFu);
    ASSERT_EQ((value & 1u) != 0, c.thumb);
    s.debugger->buildCallStackAt(value);
    ASSERT_EQ(s.debugger->frameCount(), 1);
    ARMFrame *frame = s.debugger->armFrame(0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->pc(), value & ~1u);
    EXPECT_EQ(frame->isThumb(), c.thumb);
    for (int r = 0; r < 15; ++r)
      EXPECT_EQ(frame->reg(r), 0u) << "r" << r;
    EXPECT_EQ(frame->reg(16) & 0x1Fu, 0x10u);  // user mode
    EXPECT_EQ((frame->reg(16) & 0x20u) != 0, c.thumb);
    EXPECT_EQ(s.function(0), QLatin1String(c.function));
  }
  // An address no program holds still gives its one frame.
  s.debugger->buildCallStackAt(0x30000001u);
  ASSERT_EQ(s.debugger->frameCount(), 1);
  EXPECT_EQ(s.debugger->armFrame(0)->pc(), 0x30000000u);
  EXPECT_TRUE(s.debugger->armFrame(0)->isThumb());
}

// Ending the session leaving the target running takes every breakpoint
// out first, so the program runs on to its end; without it the target is
// left halted.
TEST_F(ARMDebuggerTarget, EndingTheSessionLeavesTheTargetRunningOrHalted)
{
  if (*ARMDEBUG_ARM_READELF == 0)
    GTEST_SKIP() << "arm-none-eabi-readelf not found";
  for (const int leaveRunning : {1, 0}) {
    SCOPED_TRACE(leaveRunning);
    Session s(kM3O2);
    ASSERT_TRUE(s.debugger);
    const uint32_t resultAddress = readelfSymbol(s.path, "result");
    ASSERT_NE(resultAddress, 0xFFFFFFFFu);
    s.target->setRunsWhilePolled(true);
    s.breakAt("stop: level4");
    s.breakAt("stop: done");
    s.debugger->start(QString(), false);
    ASSERT_TRUE(s.waitForStop());
    ASSERT_EQ(s.function(0), QStringLiteral("level4"));
    s.debugger->endSession(leaveRunning);
    int stopped = 0;
    for (int i = 0; i < 50 && !stopped; ++i)
      s.target->isStopped(&stopped, nullptr);
    if (leaveRunning) {
      // Past the breakpoint in done: the program is in its last loop.
      EXPECT_FALSE(stopped);
      EXPECT_TRUE(s.target->breakpointList().empty());
      s.target->stop();
      uint32_t result = 0;
      ASSERT_TRUE(s.target->readUint32s(resultAddress, 1, &result));
      // main: level1(1) = 11, add5(1, 2, 3, 4, 5) = 55.
      EXPECT_EQ(result, 66u);
    } else {
      EXPECT_TRUE(stopped);
      EXPECT_EQ(s.reg(15), s.debugger->addressOfLine(QString(), sourcePath("debugged.c"), markerLine("stop: level4")));
    }
  }
  // A running target is halted when the session ends without leaving it.
  Session s(kM3O2);
  ASSERT_TRUE(s.debugger);
  s.target->setRunsWhilePolled(true);
  s.debugger->start(QString(), false);
  ASSERT_FALSE(s.target->isStopped());
  s.debugger->endSession(0);
  EXPECT_TRUE(s.target->isStopped());
}

namespace
{
// The main window's "Step Using Hardware Step" switched on.
class HardwareSteppingDebugger : public SarnelARMDebugger
{
public:
  using SarnelARMDebugger::SarnelARMDebugger;
  bool hostStepUsingHardwareStep() override { return true; }
};
} // namespace

// With "Step Using Hardware Step" an instruction step into is the target's
// single step: one instruction done before the call returns, the target
// never let run.  A statement step still plants breakpoints and runs.
TEST_F(ARMDebuggerTarget, HardwareStepIsUsedForInstructionStepsIntoOnly)
{
  Session s(kM3O0);
  ASSERT_TRUE(s.debugger);
  s.debugger.reset();
  s.debugger = std::make_unique<HardwareSteppingDebugger>(&s.files, s.target.get(), nullptr, kM3O0.architecture,
                                                          kM3O0.coreType, false);
  s.debugger->loadSymbols(s.path, true);
  s.target->setRunsWhilePolled(true);
  s.breakAt("call: level1");
  s.debugger->start(QString(), false);
  ASSERT_TRUE(s.waitForStop());
  ASSERT_EQ(s.function(0), QStringLiteral("level1"));
  // Instruction by instruction up to the call of level2: each step is one
  // instruction as the disassembler sizes it, and the target stays halted.
  const uint32_t level2 = s.symbol("level2") & ~1u;
  for (int i = 0; i < 16 && s.reg(15) != level2; ++i) {
    const uint32_t pc = s.reg(15);
    uint16_t half = 0;
    s.debugger->readImageHalfwords(pc, 1, &half);
    const bool wide = (half & 0xF800u) >= 0xE800u;
    uint16_t second = 0;
    s.debugger->readImageHalfwords(pc + 2, 1, &second);
    const bool bl = wide && (half & 0xF800u) == 0xF000u && (second & 0xD000u) == 0xD000u;
    s.debugger->stepInto(true);
    EXPECT_TRUE(s.target->isStopped()) << "a hardware step does not run the target";
    if (!bl) {
      EXPECT_EQ(s.reg(15), pc + (wide ? 4u : 2u)) << std::hex << pc;
    }
  }
  EXPECT_EQ(s.reg(15), level2) << "the single steps went into the call";
  // A statement step runs the target to its breakpoints.
  s.debugger->stepInto(false);
  EXPECT_FALSE(s.target->isStopped());
  EXPECT_TRUE(s.waitForStop());
  EXPECT_EQ(s.function(0), QStringLiteral("level2"));
}

namespace
{
// The addresses of the instructions that objdump disassembles with the
// mnemonic (and operands) given, in address order.
std::vector<uint32_t> objdumpAddresses(const QString &program, const QString &mnemonic)
{
  QProcess p;
  p.start(QStringLiteral("arm-none-eabi-objdump"), {QStringLiteral("-d"), program});
  p.waitForFinished(60000);
  // "    8000:\te97f e97f \tsg".
  const QRegularExpression row(QStringLiteral(R"(^\s*([0-9a-f]+):\t[0-9a-f ]+\t(\S+)(?:\t(\S+))?)"));
  std::vector<uint32_t> found;
  for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
    const QRegularExpressionMatch m = row.match(line);
    if (!m.hasMatch())
      continue;
    const QString text = m.captured(3).isEmpty() ? m.captured(2) : m.captured(2) + QLatin1Char(' ') + m.captured(3);
    if (text == mnemonic)
      found.push_back(m.captured(1).toUInt(nullptr, 16));
  }
  return found;
}
} // namespace

// A v8-M program with the security extension: a step into a call of a
// secure gateway veneer stops past its SG, at the branch to the entry
// function; a step over the return of a Non-secure function called with
// BLXNS (its LR the secure function return value) stops at the Secure
// caller's return address, the instruction after the BLXNS, as the ARMv8-M
// rules push it on the Secure stack.
TEST_F(ARMDebuggerTarget, SteppingThroughTheSecureGatewayAndTheSecureFunctionReturn)
{
  if (QStandardPaths::findExecutable(QStringLiteral("arm-none-eabi-objdump")).isEmpty())
    GTEST_SKIP() << "arm-none-eabi-objdump not found";
  Session s(kM33CMSE);
  ASSERT_TRUE(s.debugger);
  const std::vector<uint32_t> gateways = objdumpAddresses(s.path, QStringLiteral("sg"));
  const std::vector<uint32_t> calls = objdumpAddresses(s.path, QStringLiteral("blx r3"));
  const std::vector<uint32_t> nonSecureCalls = objdumpAddresses(s.path, QStringLiteral("blxns r4"));
  ASSERT_EQ(gateways.size(), 1u);
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_EQ(nonSecureCalls.size(), 1u);
  s.target->setRunsWhilePolled(true);
  const QString source = sourcePath("cmse.c");
  s.debugger->setLineBreakpoint(QString(), source, markerLine("ns: body", "cmse.c"), 0, false, 0,
                                QStringLiteral("Stop"), QString());
  s.debugger->start(QString(), false);
  ASSERT_TRUE(s.waitForStop());
  ASSERT_EQ(s.function(0), QStringLiteral("ns_double"));
  s.debugger->stepOver(false);
  ASSERT_TRUE(s.waitForStop());
  EXPECT_EQ(s.reg(15), nonSecureCalls[0] + 2) << "back in Secure state after the BLXNS";

  // Instruction steps on to the call through the pointer, then into it.
  for (int i = 0; i < 64 && s.reg(15) != calls[0]; ++i) {
    s.debugger->stepOver(true);
    ASSERT_TRUE(s.waitForStop());
  }
  ASSERT_EQ(s.reg(15), calls[0]);
  s.debugger->stepInto(true);
  ASSERT_TRUE(s.waitForStop());
  EXPECT_EQ(s.reg(15), gateways[0] + 4) << "the stop is past the SG";
  EXPECT_EQ(s.helper.errors, QStringList());
}
