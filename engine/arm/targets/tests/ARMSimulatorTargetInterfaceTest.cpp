// The simulator target over the default memory plug-in: projects of three
// kinds of core download a program built with arm-none-eabi-gcc, run to
// main, call functions in it, trace and count what runs (against the
// addresses arm-none-eabi-objdump gives), and share or keep their memory.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <cstdio>
#include <dlfcn.h>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <sys/utsname.h>
#include <tuple>
#include <vector>

#include "ARMArchitecture.h"
#include "ARMBreakpoint.h"
#include "ARMInstructionSetSimulatorWithRegisters.h"
#include "ARMSimulatorMemoryRegions.h"
#include "ARMSimulatorTargetInterface.h"
#include "ARMTargetInterfaceHelperFunctions.h"
#include "ARMTargetInterfaceRegisters.h"
#include "DebuggerBreakpointFailure.h"
#include "ElfDwarfFile.h"
#include "EnvironmentSettings.h"
#include "ElfFile.h"
#include "ElfSymbol.h"
#include "HException.h"
#include "HostPlatform.h"
#include "AddressRange.h"
#include "AddressRangeList.h"
#include "ARMSimulator.h"
#include "Path.h"
#include "TargetLibraryApproval.h"
#include "TargetTestSupport.h"

namespace {

struct Core
{
  const char *program; // simtarget_<program>.elf
  int architecture;
  int coreType;
  const char *coreName;
  uint32_t vectorCatch; // the machine's first vector catch
  int interruptSources;
};

const Core kCortexM3 = {"cortexm3", v7M, 16, "Cortex-M3", 0x7F0, 19};
const Core kCortexM0 = {"cortexm0", v6M, 13, "Cortex-M0", 0x400, 19};
const Core kARM7TDMI = {"arm7tdmi", v4T, 1, "ARM7TDMI", 0x1B, 2};

void PrintTo(const Core &core, std::ostream *out)
{
  *out << core.program;
}

// The ARM questions answered from a table row.
class TableHelpers : public ARMTargetInterfaceHelperFunctions
{
public:
  explicit TableHelpers(const Core &core) : core(core) {}
  bool isBigEndian() override { return false; }
  int architecture() override { return core.architecture; }
  int coreType() override { return core.coreType; }
  bool hasFPU() override { return false; }
  bool hasSecurityExtension() override { return false; }
  int instructionSetAt(uint32_t) override { return isARMStateArchitecture(core.architecture) ? 1 : 2; }
  QString coreTypeName(int coreType) override
  {
    return coreType == core.coreType ? QString::fromLatin1(core.coreName) : QString();
  }
  Core core;
};

// Project helpers with a project name to switch and "name=value"
// definitions that expand $(name).
class ProjectHelper : public ttest::RecordingHelper
{
public:
  QString project = QStringLiteral("first");
  QStringList logged;
  int eventCalls = 0;
  std::function<void()> onEvents;
  // The project's memory segments: first, last, access kind.
  std::vector<std::tuple<uint32_t, uint32_t, int>> segments;
  void memoryMapRanges(AddressRangeList &ranges) override
  {
    ranges.clear();
    for (const auto &s : segments)
      ranges.addRange(std::get<0>(s), std::get<1>(s), std::get<2>(s), false);
  }
  QString projectName() override { return project; }
  void log(const QString &text) override { logged << text; }
  void processEvents() override
  {
    ++eventCalls;
    if (onEvents)
      onEvents();
  }
  QString expandWithDefinitions(const QString &definitions, const QString &text) override
  {
    QString out = text;
    for (const QString &item : definitions.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      const int equals = item.indexOf(QLatin1Char('='));
      if (equals > 0)
        out.replace(QStringLiteral("$(") + item.left(equals) + QLatin1Char(')'), item.mid(equals + 1));
    }
    return out;
  }
};

QString pluginWithWindowsSuffix()
{
  return QStringLiteral(MORVALEN_INSTALL_TREE "/bin/ARMSimulatorMemory.dll");
}

QString programPath(const Core &core, const char *suffix = ".elf")
{
  return QStringLiteral(SIMULATOR_PROGRAMS_DIR "/simtarget_") + QString::fromLatin1(core.program) +
         QString::fromLatin1(suffix);
}

// The instruction addresses arm-none-eabi-objdump -d lists (literal words
// left out).
std::set<uint32_t> objdumpInstructionAddresses(const QString &elf)
{
  QProcess objdump;
  objdump.start(QStringLiteral(ARMTARGET_OBJDUMP), {QStringLiteral("-d"), elf});
  objdump.waitForFinished(60000);
  std::set<uint32_t> addresses;
  const QRegularExpression line(QStringLiteral("^\\s*([0-9a-f]+):\\t[0-9a-f ]+\\t(\\S+)"));
  for (const QString &text : QString::fromLatin1(objdump.readAllStandardOutput()).split(QLatin1Char('\n'))) {
    const QRegularExpressionMatch m = line.match(text);
    if (m.hasMatch() && !m.captured(2).startsWith(QLatin1Char('.')))
      addresses.insert(m.captured(1).toUInt(nullptr, 16));
  }
  return addresses;
}

// A connected simulator target for one project of the given core.
struct Simulator
{
  explicit Simulator(const Core &core) : arm(core)
  {
    helper.properties[QStringLiteral("arm_simulator_memory_simulation_filename")] = pluginWithWindowsSuffix();
    helper.properties[QStringLiteral("arm_simulator_memory_simulation_parameter")] =
        QStringLiteral("ROM;0x0;0x100000;RAM;0x20000000;0x100000");
    target = std::make_unique<ARMSimulatorTargetInterface>(&helper, &arm);
    target->connect(QString(), false);
  }
  ~Simulator()
  {
    if (target)
      target->disconnect();
  }
  // Prepares, resets, downloads the core's program and resets again (the
  // reset takes the new vector table).
  void load()
  {
    target->prepareConnection();
    target->reset(true, false);
    file = std::make_unique<ElfDwarfFile>(Path(programPath(arm.core)));
    file->open(false, 0, false, false, true);
    target->download(file.get(), "simtarget.elf", false, false);
    target->reset(true, false);
  }
  uint32_t symbol(const char *name)
  {
    ElfSymbol *s = file->elfFile()->findSymbol(QString::fromLatin1(name));
    EXPECT_NE(s, nullptr) << name;
    return s ? s->value() : 0;
  }
  uint32_t reg(int number) { return target->registers()->readRegister(number); }

  ProjectHelper helper;
  TableHelpers arm;
  std::unique_ptr<ARMSimulatorTargetInterface> target;
  std::unique_ptr<ElfDwarfFile> file;
};

// Approves the libraries asked about while it lives, and keeps the
// questions.
struct Approving
{
  Approving()
  {
    TargetLibraryApproval::setApprover([this](const QString &file, const QString &kind) {
      asked << kind + QLatin1Char(' ') + file;
      return answer;
    });
  }
  ~Approving() { TargetLibraryApproval::setApprover(nullptr); }
  bool answer = true;
  QStringList asked;
};

std::string failureText(const std::function<void()> &work)
{
  try {
    work();
  } catch (const HException &e) {
    return e.text();
  }
  return std::string();
}

class SimulatorProgram : public ::testing::TestWithParam<Core>
{
};

TEST_P(SimulatorProgram, DownloadRunToMainAndCallFunctions)
{
  const Core core = GetParam();
  Simulator sim(core);
  sim.target->prepareConnection();
  // The machine of the project's core, before anything resets it.
  EXPECT_EQ(sim.target->deviceType(), QString::fromLatin1(core.coreName));
  EXPECT_EQ(sim.target->vectorCatchMask(), core.vectorCatch);
  EXPECT_EQ(sim.target->interruptSourceCount(), core.interruptSources);
  EXPECT_EQ(sim.target->profile(), core.architecture == v7M ? 2 : core.architecture == v6M ? 1 : 0);
  ASSERT_NO_FATAL_FAILURE(sim.load());

  // The download equals objcopy's image of the program.
  QFile image(programPath(core, ".bin"));
  ASSERT_TRUE(image.open(QIODevice::ReadOnly));
  const QByteArray expected = image.readAll();
  QByteArray actual(expected.size(), 0);
  ASSERT_TRUE(sim.target->readBytes(0, unsigned(actual.size()), reinterpret_cast<unsigned char *>(actual.data())));
  EXPECT_EQ(actual, expected);

  const uint32_t mainAddress = sim.symbol("main");
  ASSERT_TRUE(sim.target->runToAddress(mainAddress, 1000));
  EXPECT_EQ(sim.reg(15), mainAddress & ~1u);
  EXPECT_TRUE(sim.target->isStopped());
  EXPECT_TRUE(sim.target->breakpointList().empty());

  const int kept[] = {0, 1, 2, 3, 12, 13, 14, 15, 16};
  std::map<int, uint32_t> before;
  for (int r : kept)
    before[r] = sim.reg(r);
  EXPECT_EQ(sim.target->executeFunction(sim.symbol("fib"), 10, 0, 0, 0, 0xFFFFFFFFu, 1000, nullptr), 55u);
  uint32_t second = 0;
  EXPECT_EQ(sim.target->executeFunction(sim.symbol("weigh"), 1, 2, 3, 4, 0xFFFFFFFFu, 1000, &second), 30u);
  for (int r : kept)
    EXPECT_EQ(sim.reg(r), before[r]) << "r" << r;
  EXPECT_TRUE(sim.target->breakpointList().empty());

  // A call that never returns in time: the time-out text, and still the
  // registers as they were.
  const uint32_t spinning = sim.symbol("main");
  EXPECT_EQ(failureText([&] { sim.target->executeFunction(spinning, 0, 0, 0, 0, 0xFFFFFFFFu, 1, nullptr); }),
            "execute function timed out");
  for (int r : kept)
    EXPECT_EQ(sim.reg(r), before[r]) << "r" << r;

  // One millisecond allows at most 999 instructions of the endless loop.
  const uint64_t start = sim.target->counterValue();
  EXPECT_FALSE(sim.target->runAndWait(1));
  const uint64_t ran = sim.target->counterValue() - start;
  EXPECT_LE(ran, 999u);
  EXPECT_GE(ran, 990u);
  EXPECT_TRUE(sim.target->isStopped());
}

TEST_P(SimulatorProgram, TraceAndExecutionCountsCarryObjdumpAddresses)
{
  if (!*ARMTARGET_OBJDUMP)
    GTEST_SKIP() << "arm-none-eabi-objdump not found";
  const Core core = GetParam();
  Simulator sim(core);
  sim.helper.properties[QStringLiteral("arm_simulator_num_trace_entries")] = QStringLiteral("8192");
  ASSERT_NO_FATAL_FAILURE(sim.load());
  const std::set<uint32_t> instructions = objdumpInstructionAddresses(programPath(core));
  ASSERT_GT(instructions.size(), 20u);

  ASSERT_TRUE(sim.target->runToAddress(sim.symbol("main"), 1000));
  sim.target->setStepMode(1, 0);
  EXPECT_EQ(sim.target->stepMode(), 1);
  std::map<uint32_t, uint32_t> counts;
  sim.target->collectExecutionCounts(counts);
  counts.clear();
  EXPECT_FALSE(sim.target->runAndWait(4));
  sim.target->decodeTrace();
  size_t records = 0, executed = 0;
  std::set<uint32_t> traced;
  while (const SimulatorTraceRecord *record = sim.target->nextPCSample()) {
    ++records;
    const uint32_t address = record->word[1] & ~1u;
    EXPECT_TRUE(instructions.count(address)) << std::hex << address;
    traced.insert(address);
    if (record->word[0] == 0)
      ++executed;
  }
  EXPECT_EQ(records, 3999u);
  // Both functions and the loop ran.
  EXPECT_TRUE(traced.count(sim.symbol("fib") & ~1u));
  EXPECT_TRUE(traced.count(sim.symbol("weigh") & ~1u));
  EXPECT_TRUE(traced.count(sim.symbol("main") & ~1u));

  sim.target->collectExecutionCounts(counts);
  size_t counted = 0;
  for (const auto &entry : counts) {
    EXPECT_TRUE(instructions.count(entry.first & ~1u)) << std::hex << entry.first;
    counted += entry.second;
  }
  EXPECT_EQ(counted, executed);
  // The machine's counts were handed over and emptied; a second collection
  // adds nothing.
  std::map<uint32_t, uint32_t> again = counts;
  sim.target->collectExecutionCounts(again);
  EXPECT_EQ(again, counts);
}

INSTANTIATE_TEST_SUITE_P(Cores, SimulatorProgram, ::testing::Values(kCortexM3, kCortexM0, kARM7TDMI),
                         [](const ::testing::TestParamInfo<Core> &info) { return std::string(info.param.program); });

TEST(ARMSimulatorTarget, TraceRingYieldsOldestFirst)
{
  Simulator sim(kCortexM3);
  sim.helper.properties[QStringLiteral("arm_simulator_num_trace_entries")] = QStringLiteral("4");
  ASSERT_NO_FATAL_FAILURE(sim.load());
  sim.target->setStepMode(1, 0);
  std::vector<uint32_t> stepped;
  auto stepTo = [&](size_t n) {
    while (stepped.size() < n) {
      stepped.push_back(sim.reg(15) & ~1u);
      sim.target->step(0, 0);
    }
  };
  auto traced = [&] {
    std::vector<uint32_t> out;
    sim.target->decodeTrace();
    while (const SimulatorTraceRecord *record = sim.target->nextPCSample())
      out.push_back(record->word[1] & ~1u);
    return out;
  };
  auto recordsOf = [&](std::initializer_list<size_t> indices) {
    std::vector<uint32_t> out;
    for (size_t i : indices)
      out.push_back(stepped[i]);
    return out;
  };
  stepTo(3);
  EXPECT_EQ(traced(), recordsOf({0, 1, 2}));
  stepTo(6);
  EXPECT_EQ(traced(), recordsOf({2, 3, 4, 5}));
  stepTo(8);
  EXPECT_EQ(sim.target->currentSimulator()->traceWriteIndex, 4u);
  EXPECT_EQ(traced(), recordsOf({4, 5, 6, 7}));
  // Emptied by the trace hook.
  sim.target->traceHook();
  EXPECT_TRUE(traced().empty());
}

TEST(ARMSimulatorTarget, ParameterItemsAndCreationFailures)
{
  {
    // The default parameter arrives as six items: two regions.
    Simulator sim(kCortexM3);
    sim.target->prepareConnection();
    const ARMSimulatorTargetInterface::SimulatorInstance *instance = sim.target->currentInstance();
    ASSERT_NE(instance, nullptr);
    const auto *regions = static_cast<const ARMSimulatorMemoryRegions *>(instance->memory);
    ASSERT_EQ(regions->regions().size(), 2u);
    EXPECT_EQ(regions->regions()[0].start, 0u);
    EXPECT_EQ(regions->regions()[0].size, 0x100000u);
    EXPECT_TRUE(regions->regions()[0].readOnly);
    EXPECT_EQ(regions->regions()[1].start, 0x20000000u);
    EXPECT_FALSE(regions->regions()[1].readOnly);
    // The ".dll" of the setting became the host's library suffix.
    struct utsname host;
    ASSERT_EQ(uname(&host), 0);
    EXPECT_EQ(instance->fileName,
              QStringLiteral(MORVALEN_INSTALL_TREE "/bin/ARMSimulatorMemory.so_") + QString::fromLatin1(host.machine));
  }
  {
    // Parameter macros expand in the parameter.
    Simulator sim(kCortexM3);
    sim.helper.properties[QStringLiteral("arm_simulator_memory_simulation_parameter")] =
        QStringLiteral("RAM;$(Base);0x1000");
    sim.helper.properties[QStringLiteral("arm_simulator_memory_simulation_parameter_macros")] =
        QStringLiteral("Base=0x30000000");
    sim.target->prepareConnection();
    EXPECT_EQ(sim.target->currentInstance()->parameter, QStringLiteral("RAM;0x30000000;0x1000"));
    sim.target->pokeUint32(0x30000ffc, 0x12345678);
    EXPECT_EQ(sim.target->peekUint32(0x30000ffc), 0x12345678u);
    EXPECT_FALSE(sim.target->readBytes(0x30001000, 4, std::vector<unsigned char>(4).data()));
  }
  const struct
  {
    const char *property;
    const char *value;
    int architecture;
    std::string expected;
  } failures[] = {
    {"arm_simulator_memory_simulation_parameter", ";;", v7M, "unsupported memory simulation parameter"},
    {"arm_simulator_memory_simulation_parameter", "DISK;0;1", v7M, "unsupported memory simulation parameter"},
    {"arm_simulator_memory_simulation_filename", "", v7M, "Memory Simulation Filename project property not set"},
    {"arm_simulator_memory_simulation_filename", "/nonexistent/ARMSimulatorMemory.dll", v7M,
     "Cannot access /nonexistent/ARMSimulatorMemory.so_"},
    {"arm_simulator_memory_simulation_filename", "/lib/x86_64-linux-gnu/libc.so.6", v7M,
     "AllocateARMSimulatorMemoryInterface not found in dll"},
    {"arm_simulator_memory_simulation_parameter", "ROM;0x0;0x1000", unknownArchitecture,
     "Unsupported ARM architecture"},
  };
  // libc lies outside the installation: approved here, so that what is
  // checked is its missing entry point.
  Approving approving;
  for (const auto &f : failures) {
    Core core = kCortexM3;
    core.architecture = f.architecture;
    Simulator sim(core);
    sim.helper.properties[QString::fromLatin1(f.property)] = QString::fromLatin1(f.value);
    const std::string text = failureText([&] { sim.target->prepareConnection(); });
    EXPECT_EQ(text.substr(0, f.expected.size()), f.expected) << f.value;
    EXPECT_TRUE(sim.target->instances().empty()) << f.value;
    EXPECT_EQ(sim.target->currentSimulator(), nullptr);
  }
}

// Whether the dynamic loader holds the library (without loading it).
bool isLoaded(const QString &path)
{
  void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
  if (handle)
    dlclose(handle);
  return handle != nullptr;
}

// The memory plug-in is loaded by its full path from the installation or
// the user's own directory; one from anywhere else only after approval,
// and the message names the file either way.
TEST(ARMSimulatorTarget, APlugInOutsideTheInstallationAndUserDirectoriesNeedsApproval)
{
  struct utsname host;
  ASSERT_EQ(uname(&host), 0);
  const QString suffix = QStringLiteral(".so_") + QString::fromLatin1(host.machine);
  const QString installed =
      QFileInfo(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/ARMSimulatorMemory") + suffix).canonicalFilePath();
  ASSERT_FALSE(installed.isEmpty());
  QTemporaryDir user, elsewhere;
  const QString before = EnvironmentSettings::rootUserDirectory();
  EnvironmentSettings::setRootUserDirectory(user.path());
  // Copies of the default plug-in under another name, so that the loader
  // never finds them already loaded.
  auto copy = [&](const QString &directory, const char *name) {
    const QString path = directory + QLatin1Char('/') + QLatin1String(name) + suffix;
    EXPECT_TRUE(QFile::copy(installed, path));
    return QFileInfo(path).canonicalFilePath();
  };
  const QString outside = copy(elsewhere.path(), "OutsideMemory");
  const QString own = copy(user.path(), "UserMemory");
  const std::string refused =
      "Not loading " + outside.toStdString() + ": it is outside the installation and user directories and was not approved";

  const struct
  {
    QString file;         // as the project names it
    QString loaded;       // the file loaded, empty when refused
    bool hook, answer;    // an approver is set, and what it answers
    bool asked;           // the approver was asked
  } cases[] = {
      {pluginWithWindowsSuffix(), installed, false, false, false},
      {pluginWithWindowsSuffix(), installed, true, false, false},
      {user.path() + "/UserMemory.dll", own, false, false, false},
      {outside, QString(), false, false, false},
      {elsewhere.path() + "/OutsideMemory.dll", QString(), true, false, true},
      {outside, outside, true, true, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file.toStdString() + (c.hook ? (c.answer ? " approved" : " not approved") : " no hook"));
    std::unique_ptr<Approving> approving;
    if (c.hook) {
      approving = std::make_unique<Approving>();
      approving->answer = c.answer;
    }
    {
      Simulator sim(kCortexM3);
      sim.helper.properties[QStringLiteral("arm_simulator_memory_simulation_filename")] = c.file;
      const std::string failure = failureText([&] { sim.target->prepareConnection(); });
      if (c.loaded.isEmpty()) {
        EXPECT_EQ(failure, refused);
        EXPECT_TRUE(sim.target->instances().empty());
        EXPECT_FALSE(isLoaded(outside)) << "never opened";
        EXPECT_FALSE(sim.helper.calls.join('\n').contains("Loading memory simulation library"))
            << sim.helper.calls.join('\n').toStdString();
      } else {
        EXPECT_EQ(failure, "");
        EXPECT_TRUE(sim.helper.calls.contains("message Loading memory simulation library " + c.loaded))
            << sim.helper.calls.join('\n').toStdString();
        EXPECT_TRUE(isLoaded(c.loaded));
        // The plug-in answers: the default regions are there.
        sim.target->pokeUint32(0x20000000, 0xCAFEF00D);
        EXPECT_EQ(sim.target->peekUint32(0x20000000), 0xCAFEF00Du);
      }
    }
    if (c.hook)
      EXPECT_EQ(approving->asked,
                c.asked ? QStringList{"memory simulation library " + outside} : QStringList{});
  }
  EnvironmentSettings::setRootUserDirectory(before);
}

TEST(ARMSimulatorTarget, AFileThatIsNotThereIsNamedAndNothingIsLoaded)
{
  QTemporaryDir user;
  const struct
  {
    QString file;
    std::string expected;
  } cases[] = {
      {user.path() + "/missing.dll", "no such file"},
      {user.path(), "not a file"},
  };
  for (const auto &c : cases) {
    Simulator sim(kCortexM3);
    sim.helper.properties[QStringLiteral("arm_simulator_memory_simulation_filename")] = c.file;
    QString mapped = c.file;
    mapped.replace(QStringLiteral(".dll"), QStringLiteral(".so_") + QString::fromLatin1([] {
                                                  static struct utsname host;
                                                  uname(&host);
                                                  return host.machine;
                                                }()));
    EXPECT_EQ(failureText([&] { sim.target->prepareConnection(); }),
              "Cannot access " + mapped.toStdString() + ": " + c.expected);
  }
}

TEST(ARMSimulatorTarget, ProjectsShareOnePlugInAndKeepTheirMachines)
{
  Simulator sim(kCortexM3);
  ASSERT_NO_FATAL_FAILURE(sim.load());
  ARMInstructionSetSimulatorWithRegisters *first = sim.target->currentSimulator();
  sim.target->pokeUint32(0x20000100, 0xA5A5A5A5);

  sim.helper.project = QStringLiteral("second");
  sim.arm.core = kCortexM0;
  sim.target->prepareConnection();
  ASSERT_EQ(sim.target->instances().size(), 2u);
  const auto &a = *sim.target->instances()[0];
  const auto &b = *sim.target->instances()[1];
  EXPECT_NE(sim.target->currentSimulator(), first);
  EXPECT_EQ(b.memory, a.memory);
  EXPECT_NE(a.library, nullptr);
  EXPECT_EQ(b.library, nullptr);
  EXPECT_EQ(sim.target->deviceType(), QStringLiteral("Cortex-M0"));
  EXPECT_EQ(sim.target->vectorCatchMask(), 0x400u);
  // The program downloaded through the first project is there; the second
  // project's reset leaves the shared memory alone.
  sim.target->reset(true, false);
  EXPECT_EQ(sim.target->peekUint32(0x20000100), 0xA5A5A5A5u);
  EXPECT_EQ(sim.target->peekUint32(4), sim.symbol("reset_handler"));
  EXPECT_EQ(sim.reg(15), sim.symbol("reset_handler") & ~1u);

  // Back to the first project: its own machine and breakpoints.
  ARMBreakpoint *b2 = sim.target->setBreakpoint(0x40, 1, 0, 0, 0, ARMBreakpoint::execution, false);
  sim.helper.project = QStringLiteral("first");
  sim.arm.core = kCortexM3;
  sim.target->prepareConnection();
  EXPECT_EQ(sim.target->currentSimulator(), first);
  EXPECT_TRUE(sim.target->breakpointList().empty());
  EXPECT_EQ(sim.target->deviceType(), QStringLiteral("Cortex-M3"));
  // Deleted while the first project is current, the second project's
  // breakpoint leaves the second machine's set and table.
  sim.target->deleteBreakpoint(b2);
  EXPECT_TRUE(sim.target->instances()[1]->breakpoints.isEmpty());
  EXPECT_EQ(sim.target->instances()[1]->simulator->executeBreakpointCount, 0u);
  sim.target->disconnect();
  EXPECT_TRUE(sim.target->instances().empty());
  EXPECT_FALSE(sim.target->isConnected());
}

TEST(ARMSimulatorTarget, EveryArchitectureGetsItsMachine)
{
  const struct
  {
    int architecture;
    const char *name;
    uint32_t vectorCatch;
    int profile, interruptSources;
  } rows[] = {
    {v4T, "v4T", 0x1B, 0, 2},          {v5TE, "v5TE", 0x1B, 0, 2},      {v6, "v6", 0x1B, 0, 2},
    {v6T2, "v6T2", 0x1B, 0, 2},        {v6M, "v6M", 0x400, 1, 19},      {v7M, "v7M", 0x7F0, 2, 19},
    {v7EM, "v7EM", 0x7F0, 2, 19},      {v7R, "v7R", 0x1B, 0, 2},        {v7A, "v7A", 0x1B, 0, 2},
    {v8M_Baseline, "v8M_Baseline", 0x400, 1, 19}, {v8M_Mainline, "v8M_Mainline", 0x7F0, 2, 19},
  };
  for (const auto &row : rows) {
    // No core type: the entry is named after the architecture.
    Simulator sim(Core{"none", row.architecture, 0, "", 0, 0});
    sim.target->prepareConnection();
    EXPECT_EQ(sim.target->deviceType(), QString::fromLatin1(row.name));
    EXPECT_EQ(sim.target->vectorCatchMask(), row.vectorCatch) << row.name;
    EXPECT_EQ(sim.target->profile(), row.profile) << row.name;
    EXPECT_EQ(sim.target->interruptSourceCount(), row.interruptSources) << row.name;
    EXPECT_EQ(sim.target->registers()->hasARMState(), row.interruptSources == 2) << row.name;
    EXPECT_EQ(ARMRegisters::armStateFlag(), row.interruptSources == 2) << row.name;
  }
  EXPECT_EQ(ARMSimulatorTargetInterface::architectureName(12), QStringLiteral("error"));
  EXPECT_EQ(ARMSimulatorTargetInterface::architectureName(0), QStringLiteral("unknownArchitecture"));
}

TEST(ARMSimulatorTarget, InterruptSourceNames)
{
  struct Expected
  {
    int index;
    int number;
    const char *name;
  };
  Simulator cortex(kCortexM3);
  cortex.target->prepareConnection();
  for (const Expected &e : {Expected{0, 14, "PendSV"}, Expected{1, 15, "SysTick"}, Expected{2, 16, "External Interrupt(0)"},
                            Expected{3, 17, "External Interrupt(1)"}, Expected{18, 32, "External Interrupt(16)"}}) {
    int number = -1;
    QString name, label;
    ASSERT_TRUE(cortex.target->interruptSourceName(e.index, number, name, label)) << e.index;
    EXPECT_EQ(number, e.number);
    EXPECT_EQ(name, QString::fromLatin1(e.name));
    EXPECT_EQ(label, name);
  }
  Simulator arm(kARM7TDMI);
  arm.target->prepareConnection();
  for (const Expected &e : {Expected{0, 0, "IRQ"}, Expected{1, 1, "FIQ"}}) {
    int number = -1;
    QString name, label;
    ASSERT_TRUE(arm.target->interruptSourceName(e.index, number, name, label));
    EXPECT_EQ(number, e.number);
    EXPECT_EQ(name, QString::fromLatin1(e.name));
  }
  int number;
  QString name, label;
  EXPECT_FALSE(arm.target->interruptSourceName(2, number, name, label));
}

TEST(ARMSimulatorTarget, GoStopsAtBreakpointsAndProcessesEvents)
{
  Simulator sim(kCortexM3);
  ASSERT_NO_FATAL_FAILURE(sim.load());
  // A write watch on the loop's counter: go stops right after the store.
  const uint32_t counter = sim.symbol("counter");
  // (The start-up's clearing of the counter writes 0; the loop's first
  // store writes 1.)
  ARMBreakpoint *watch = sim.target->setBreakpoint(counter, 4, 1, 0, 0, ARMBreakpoint::dataWrite, false);
  sim.target->go();
  EXPECT_TRUE(sim.target->isStopped());
  ASSERT_EQ(sim.target->breakpointHits().size(), 1u);
  EXPECT_EQ(sim.target->breakpointHits()[0], watch);
  EXPECT_EQ(sim.target->peekUint32(counter), 1u);
  sim.target->deleteBreakpoint(watch);
  EXPECT_TRUE(sim.target->breakpointList().empty());

  // An execution breakpoint at fib, with Thumb address.
  ARMBreakpoint *atFib = sim.target->setBreakpointAt(sim.symbol("fib"), false, false);
  sim.target->go();
  EXPECT_EQ(sim.reg(15), sim.symbol("fib") & ~1u);
  ASSERT_EQ(sim.target->breakpointHits().size(), 0u); // a temporary one is not listed as hit
  sim.target->deleteBreakpoint(atFib);

  // A user's breakpoint hit while a temporary one is set elsewhere (a step
  // or run-to): lifting the temporary one keeps the hit for the debugger.
  ARMBreakpoint *user = sim.target->setBreakpoint(sim.symbol("fib") & ~1u, 1, 0, 0xFFFFFFFFu, 0,
                                                  ARMBreakpoint::execution, false);
  sim.target->setBreakpoint(sim.symbol("main") & ~1u, 1, 0, 0xFFFFFFFFu, 0,
                            ARMBreakpoint::execution | ARMBreakpoint::temporary, false);
  sim.target->go();
  EXPECT_EQ(sim.reg(15), sim.symbol("fib") & ~1u);
  ASSERT_EQ(sim.target->breakpointHits().size(), 1u);
  sim.target->liftTemporaryBreakpoints();
  ASSERT_EQ(sim.target->breakpointHits().size(), 1u);
  EXPECT_EQ(sim.target->breakpointHits()[0], user);
  EXPECT_EQ(sim.target->breakpointList().size(), 1u);
  sim.target->clearBreakpoints();
  EXPECT_TRUE(sim.target->breakpointHits().empty());

  // Without breakpoints only the host's Stop, arriving through the event
  // processing every 300 instructions, ends the run.
  int calls = 0;
  sim.helper.onEvents = [&] {
    if (++calls == 10)
      sim.target->stop();
  };
  const uint64_t start = sim.target->counterValue();
  sim.target->go();
  EXPECT_EQ(calls, 10);
  EXPECT_EQ(sim.target->counterValue() - start, 3000u);
  EXPECT_TRUE(sim.helper.logged.isEmpty());
}

// Polls until the target reports a stop; false after many polls.
bool pollUntilStopped(ARMSimulatorTargetInterface &target)
{
  for (int i = 0; i < 10000; ++i) {
    int stopped = 0, dataReady = 0;
    target.isStopped(&stopped, &dataReady);
    if (stopped)
      return true;
  }
  return false;
}

TEST(ARMSimulatorTarget, RunWhilePolledStopsWhereGoStops)
{
  // The same program run to the same breakpoints, once by go alone and
  // once by polls after a go that returns at once: the same stops, with
  // the same registers and cycle counts.
  for (const Core &core : {kCortexM3, kARM7TDMI}) {
    SCOPED_TRACE(core.coreName);
    Simulator direct(core), polled(core);
    ASSERT_NO_FATAL_FAILURE(direct.load());
    ASSERT_NO_FATAL_FAILURE(polled.load());
    polled.target->setRunsWhilePolled(true);
    // The shortest slices: the runs to the stops cross many of them.
    polled.target->setSliceMilliseconds(0);
    const uint32_t counter = direct.symbol("counter");
    for (Simulator *sim : {&direct, &polled}) {
      sim->target->setBreakpoint(counter, 4, 1, 0, 0, ARMBreakpoint::dataWrite, false);
      sim->target->setBreakpointAt(sim->symbol("fib"), false, false);
    }
    for (int stop = 0; stop < 5; ++stop) {
      SCOPED_TRACE(stop);
      if (stop >= 3) {
        // Then writes of values a long run away.
        for (Simulator *sim : {&direct, &polled}) {
          sim->target->clearBreakpoints();
          sim->target->setBreakpoint(counter, 4, 1000 * stop, 0, 0, ARMBreakpoint::dataWrite, false);
        }
      }
      const uint64_t before = polled.target->counterValue();
      direct.target->go();
      ASSERT_TRUE(direct.target->isStopped());
      polled.target->go();
      // Nothing ran yet: the polls run the program.
      EXPECT_FALSE(polled.target->isStopped());
      EXPECT_EQ(polled.target->counterValue(), before);
      ASSERT_TRUE(pollUntilStopped(*polled.target));
      for (int r = 0; r <= 16; ++r)
        EXPECT_EQ(polled.reg(r), direct.reg(r)) << "register " << r;
      EXPECT_EQ(polled.target->counterValue(), direct.target->counterValue());
      EXPECT_EQ(polled.target->breakpointHits().size(), direct.target->breakpointHits().size());
      EXPECT_EQ(polled.target->peekUint32(counter), direct.target->peekUint32(counter));
    }
  }
}

TEST(ARMSimulatorTarget, RunWhilePolledRunsGrowWithinLongSlices)
{
  // The machine's runs within a slice start at the fewest steps and double
  // while one takes less than an eighth of the slice: in slices of 200 ms
  // of a program that never stops, runs of 16384 steps (well under 25 ms
  // at any rate the machine runs) grow, and they never pass the most.
  Simulator sim(kCortexM3);
  ASSERT_NO_FATAL_FAILURE(sim.load());
  sim.target->setRunsWhilePolled(true);
  EXPECT_EQ(sim.target->sliceSteps(), uint32_t(ARMSimulatorTargetInterface::sliceRunSteps));
  sim.target->setSliceMilliseconds(200);
  sim.target->go();
  const uint64_t before = sim.target->counterValue();
  int stopped = 0, dataReady = 0;
  sim.target->isStopped(&stopped, &dataReady);
  EXPECT_EQ(stopped, 0);
  EXPECT_GT(sim.target->sliceSteps(), uint32_t(ARMSimulatorTargetInterface::sliceRunSteps));
  EXPECT_LE(sim.target->sliceSteps(), uint32_t(ARMSimulatorTargetInterface::sliceRunStepsMost));
  // (The runs grown, a slice still ran more than the first run's steps.)
  EXPECT_GT(sim.target->counterValue() - before, uint64_t(2 * ARMSimulatorTargetInterface::sliceRunSteps));
  // A stop between polls still ends the run where it is.
  const uint64_t last = sim.target->counterValue();
  sim.target->stop();
  ASSERT_TRUE(pollUntilStopped(*sim.target));
  EXPECT_EQ(sim.target->counterValue(), last);
}

TEST(ARMSimulatorTarget, RunWhilePolledRunsInSlicesUntilStopped)
{
  Simulator sim(kCortexM3);
  ASSERT_NO_FATAL_FAILURE(sim.load());
  sim.target->setRunsWhilePolled(true);
  // No breakpoint: the program runs on with each poll, and the host's
  // event processing is not called from the slices (the poller is the
  // host).
  sim.target->go();
  uint64_t last = sim.target->counterValue();
  for (int i = 0; i < 3; ++i) {
    int stopped = 0, dataReady = 0;
    sim.target->isStopped(&stopped, &dataReady);
    EXPECT_EQ(stopped, 0);
    EXPECT_GT(sim.target->counterValue(), last);
    last = sim.target->counterValue();
  }
  EXPECT_EQ(sim.helper.eventCalls, 0);
  // A stop between polls ends the run where it is.
  sim.target->stop();
  ASSERT_TRUE(pollUntilStopped(*sim.target));
  EXPECT_EQ(sim.target->counterValue(), last);
  // A debug access while running halts it and resumes it after.
  sim.target->go();
  sim.target->beginDebugAccess();
  EXPECT_TRUE(sim.target->isStopped());
  sim.target->endDebugAccess(0);
  EXPECT_FALSE(sim.target->isStopped());
  // Switched off, go runs to the stop again.
  sim.target->setRunsWhilePolled(false);
  sim.target->stop();
  sim.helper.onEvents = [&] { sim.target->stop(); };
  sim.target->go();
  EXPECT_TRUE(sim.target->isStopped());
  EXPECT_GT(sim.helper.eventCalls, 0);
}

TEST(ARMSimulatorTarget, MoreBreakpointsThanTheTablesHoldAreRefused)
{
  Simulator sim(kCortexM3);
  ASSERT_NO_FATAL_FAILURE(sim.load());
  const int size = ARMInstructionSetSimulatorWithRegisters::breakpointTableSize;
  for (int kind : {int(ARMBreakpoint::execution), int(ARMBreakpoint::dataRead | ARMBreakpoint::dataWrite)}) {
    for (int i = 0; i < size; ++i)
      sim.target->setBreakpoint(0x30000000u + 4u * uint32_t(i), 4, 0, 0xFFFFFFFF, 0, kind, false);
    try {
      sim.target->setBreakpoint(0x30010000u, 4, 0, 0xFFFFFFFF, 0, kind, false);
      ADD_FAILURE() << "breakpoint " << size + 1 << " was accepted";
    } catch (const DebuggerBreakpointFailure &failure) {
      EXPECT_EQ(std::string(failure.text()), kind == ARMBreakpoint::execution ? "Not enough simulator breakpoints"
                                                                              : "Not enough simulator data breakpoints");
    }
  }
  EXPECT_EQ(sim.target->breakpointList().size(), size_t(2 * size));
  EXPECT_EQ(sim.target->currentSimulator()->executeBreakpointCount, uint32_t(size));
  EXPECT_EQ(sim.target->currentSimulator()->dataBreakpointCount, uint32_t(size));
  // A run to main needs one more execution breakpoint; with one freed the
  // full tables run and stop there.
  EXPECT_EQ(failureText([&] { sim.target->runToAddress(sim.symbol("main"), 100); }),
            "cannot run to address: Not enough simulator breakpoints");
  EXPECT_EQ(failureText([&] { sim.target->executeFunction(sim.symbol("fib"), 3, 0, 0, 0, 0xFFFFFFFFu, 100, nullptr); }),
            "cannot execute function: Not enough simulator breakpoints");
  EXPECT_EQ(sim.target->breakpointList().size(), size_t(2 * size));
  sim.target->deleteBreakpoint(sim.target->breakpointList().front());
  EXPECT_TRUE(sim.target->runToAddress(sim.symbol("main"), 100));
  EXPECT_EQ(sim.reg(15), sim.symbol("main") & ~1u);
  EXPECT_EQ(sim.target->breakpointList().size(), size_t(2 * size - 1));
  sim.target->clearBreakpoints();
  EXPECT_TRUE(sim.target->breakpointList().empty());
  EXPECT_EQ(sim.target->currentSimulator()->executeBreakpointCount, 0u);
}

TEST(ARMSimulatorTarget, ScriptMethodsOfHardwareTargetsDoNothing)
{
  Simulator sim(kCortexM3);
  sim.target->prepareConnection();
  sim.helper.target = sim.target.get();
  const QStringList result = sim.helper.evaluateScriptList(
      QStringLiteral("[typeof TargetInterface.waitForDebugState(100), typeof TargetInterface.scanIR, "
                     "typeof TargetInterface.setICEBreakerBreakpoint, typeof TargetInterface.getDebugRegister, "
                     "typeof TargetInterface.executeMRC(0xEE110F10), TargetInterface.implementation(), "
                     "TargetInterface.type(), TargetInterface.getRegister(\"SP\") == TargetInterface.getRegister(\"r13\")]"),
      QStringLiteral("t.js"));
  EXPECT_EQ(result, (QStringList{QStringLiteral("undefined"), QStringLiteral("function"), QStringLiteral("function"),
                                 QStringLiteral("function"), QStringLiteral("undefined"),
                                 QStringLiteral("morvalen_simulator"), QStringLiteral("simulator"),
                                 QStringLiteral("true")}));
}

// The counting plug-in's own functions, through a second reference to the
// library the target loaded.
struct CountingPlugIn
{
  CountingPlugIn()
  {
    struct utsname host;
    uname(&host);
    path = std::string(COUNTING_PLUGIN_DIR "/ARMSimulatorCountingMemory.so_") + host.machine;
    library = loadLibrary(path.c_str());
    if (library) {
      resets = reinterpret_cast<int (*)()>(resolveSymbol(library, "CountingMemoryResets"));
      releases = reinterpret_cast<int (*)()>(resolveSymbol(library, "CountingMemoryReleases"));
      item = reinterpret_cast<int (*)(int, const char **)>(resolveSymbol(library, "CountingMemoryItem"));
    }
  }
  ~CountingPlugIn()
  {
    if (library)
      unloadLibrary(library);
  }
  QStringList items() const
  {
    QStringList out;
    const char *text = nullptr;
    const int n = item(-1, &text);
    for (int i = 0; i < n; ++i) {
      item(i, &text);
      out << QString::fromLatin1(text);
    }
    return out;
  }
  std::string path;
  void *library = nullptr;
  int (*resets)() = nullptr;
  int (*releases)() = nullptr;
  int (*item)(int, const char **) = nullptr;
};

TEST(ARMSimulatorTarget, ASharedPlugInIsResetAndReleasedOnlyByItsOwner)
{
  // The test plug-in is built outside the installation.
  Approving approving;
  CountingPlugIn plugin;
  ASSERT_NE(plugin.library, nullptr) << libraryError();
  ASSERT_TRUE(plugin.resets && plugin.releases && plugin.item);
  Simulator sim(kCortexM3);
  sim.helper.properties[QStringLiteral("arm_simulator_memory_simulation_filename")] =
      QStringLiteral(COUNTING_PLUGIN_DIR "/ARMSimulatorCountingMemory.dll");
  sim.target->prepareConnection();
  EXPECT_EQ(plugin.items(), QStringList({QStringLiteral("ROM"), QStringLiteral("0x0"), QStringLiteral("0x100000"),
                                         QStringLiteral("RAM"), QStringLiteral("0x20000000"),
                                         QStringLiteral("0x100000")}));
  const int resets = plugin.resets(), releases = plugin.releases();
  sim.target->reset(true, false);
  EXPECT_EQ(plugin.resets(), resets + 1);

  sim.helper.project = QStringLiteral("second");
  sim.target->prepareConnection();
  ASSERT_EQ(sim.target->instances().size(), 2u);
  EXPECT_EQ(sim.target->instances()[1]->library, nullptr);
  sim.target->reset(true, false);
  EXPECT_EQ(plugin.resets(), resets + 1);

  // Released once, by the entry that loaded it.
  sim.target->disconnect();
  EXPECT_EQ(plugin.releases(), releases + 1);

  // A machine that cannot be made gives the plug-in it loaded back.
  sim.target->connect(QString(), false);
  sim.arm.core.architecture = unknownArchitecture;
  EXPECT_EQ(failureText([&] { sim.target->prepareConnection(); }), "Unsupported ARM architecture");
  EXPECT_EQ(plugin.releases(), releases + 2);
  sim.arm.core.architecture = v7M;
  sim.target->disconnect();

  // A parameter of more than 256 items reaches the plug-in cut to 256.
  QStringList many;
  for (int i = 0; i < 100; ++i)
    many << QStringLiteral("RAM") << QStringLiteral("0x%1").arg(0x30000000 + i * 0x1000, 0, 16)
         << QStringLiteral("0x100");
  sim.helper.properties[QStringLiteral("arm_simulator_memory_simulation_parameter")] = many.join(QLatin1Char(';'));
  sim.target->connect(QString(), false);
  try {
    sim.target->prepareConnection();
  } catch (const HException &) {
    // The default regions take triples; 256 items end in half of one.
  }
  const QStringList passed = plugin.items();
  ASSERT_EQ(passed.size(), 256);
  EXPECT_EQ(passed.mid(0, 3), many.mid(0, 3));
  EXPECT_EQ(passed.last(), many[255]);
}

TEST(ARMSimulatorTarget, DebugCommunicationsChannelOfTheARMMachine)
{
  Simulator sim(kARM7TDMI);
  sim.target->prepareConnection();
  sim.target->reset(true, false);
  // Reads a word from the host, adds one and sends it back, for ever.
  const uint32_t echo[] = {0xee101e10u, 0xe3110001u, 0x0afffffcu, 0xee110e10u, 0xe2800001u,
                           0xee101e10u, 0xe3110002u, 0x1afffffcu, 0xee010e10u, 0xeafffff5u};
  sim.target->writeUint32s(0x20000000, 10, echo);
  sim.target->registers()->writeRegister(15, 0x20000000);
  const uint32_t words[] = {41, 0x7FFFFFFF};
  sim.target->commWrite(2, words, 1000, false);
  uint32_t back[2] = {};
  ASSERT_TRUE(sim.target->commRead(2, back, 1000));
  EXPECT_EQ(back[0], 42u);
  EXPECT_EQ(back[1], 0x80000000u);
  EXPECT_FALSE(sim.target->commReadReady());
  // Nothing more comes: the wait ends after the steps allowed.
  EXPECT_EQ(failureText([&] { sim.target->commRead(1, back, 50); }),
            "Read from simulator debug comm port timed out");
  // Bytes go as words, least significant byte first.
  const unsigned char bytes[] = {1, 2, 3, 4, 9};
  sim.target->commWriteBytes(5, bytes, 1000, false);
  unsigned char out[5] = {};
  ASSERT_TRUE(sim.target->commReadBytes(5, out, 1000));
  EXPECT_EQ(std::vector<unsigned char>(out, out + 5), (std::vector<unsigned char>{2, 2, 3, 4, 10}));
  // The channel's stop state: running or not.
  int stopped = 0, ready = 0;
  sim.target->isStopped(&stopped, &ready);
  EXPECT_EQ(stopped, 1);

  Simulator cortex(kCortexM3);
  cortex.target->prepareConnection();
  EXPECT_FALSE(cortex.target->commReadReady());
  EXPECT_EQ(failureText([&] { cortex.target->commWrite(1, words, 10, false); }),
            "Write to simulator debug comm port failed");
}

TEST(ARMSimulatorTarget, MemoryErrorsEndGoWithTheMachinesMessage)
{
  const struct
  {
    const char *setting;
    uint32_t value;
  } settings[] = {{"Stop On Read Error", 4}, {"Stop On Write Error", 2}, {"Stop On Read or Write Error", 6},
                  {"Do Not Stop", 0}};
  for (const auto &setting : settings) {
    Simulator sim(kCortexM3);
    sim.helper.properties[QStringLiteral("arm_simulator_stop_on_read_write")] = QString::fromLatin1(setting.setting);
    sim.target->prepareConnection();
    EXPECT_EQ(sim.target->currentSimulator()->stopOnMemoryError, setting.value) << setting.setting;
  }
  Simulator sim(kCortexM3);
  sim.target->prepareConnection();
  sim.target->reset(true, false);
  // Nothing is mapped at 0x30000000: the fetch fails and the run ends.
  sim.target->goFrom(true, 0x30000001);
  EXPECT_TRUE(sim.target->isStopped());
  ASSERT_EQ(sim.helper.logged.size(), 1);
  EXPECT_TRUE(sim.helper.logged[0].contains(QStringLiteral("0x30000000"))) << sim.helper.logged[0].toStdString();
}

TEST(ARMSimulatorTarget, CoprocessorsVectorCatchInterruptsAndLoaderSteps)
{
  Simulator sim(kARM7TDMI);
  sim.target->prepareConnection();
  sim.target->reset(true, false);
  // CP15 registers of the ARM machine; nothing on other coprocessors.
  EXPECT_EQ(sim.target->writeCoprocessor(15, 0, 0, 13, 0, 0x1234), 1);
  uint32_t value = 0;
  EXPECT_EQ(sim.target->readCoprocessor(15, 0, 0, 13, 0, value), 1);
  EXPECT_EQ(value, 0x1234u);
  EXPECT_EQ(sim.target->currentInstance()->armMachine->cp15[13 * 1024], 0x1234u);
  EXPECT_EQ(sim.target->readCoprocessor(15, 0, 0, 16, 0, value), 0);
  EXPECT_EQ(sim.target->readCoprocessor(14, 0, 0, 0, 0, value), 0);
  uint32_t pair[2];
  EXPECT_EQ(sim.target->readCoprocessor64(15, 0, 0, pair), 0);

  sim.target->setVectorCatch(0x12);
  EXPECT_EQ(sim.target->vectorCatchMask(), 0x12u);
  EXPECT_EQ(sim.target->vectorCatchCause(), 0u);
  EXPECT_EQ(sim.target->checkVectorCatch(), 1);
  EXPECT_EQ(sim.target->interruptState(), 1);
  sim.target->raiseInterrupt(1);
  EXPECT_EQ(sim.target->currentInstance()->armMachine->fiqPending, 1);
  sim.target->setInterruptsEnabledWhileStepping(1);
  EXPECT_EQ(sim.target->interruptsEnabledWhileStepping(), 1u);
  QString name;
  int id = 0;
  EXPECT_EQ(sim.target->traceSourceName(0, id), QStringLiteral("Simulator"));
  EXPECT_EQ(id, 1);

  // Without the target loader, programming only resets afterwards, when
  // the reset-after-download setting asks for it.
  sim.target->registers()->writeRegister(15, 0x100);
  sim.target->beginMemoryProgramming();
  sim.target->endMemoryProgramming();
  EXPECT_EQ(sim.reg(15), 0x100u);
  sim.helper.properties[QStringLiteral("arm_target_loader_reset_after_download")] = QStringLiteral("Yes");
  sim.target->beginMemoryProgramming();
  sim.target->endMemoryProgramming();
  EXPECT_EQ(sim.reg(15), 0u);

  // Restricted reads: outside the project's readable segments 0xFE.
  Simulator cortex(kCortexM3);
  cortex.helper.properties[QStringLiteral("arm_target_restrict_memory_accesses")] = QStringLiteral("Yes");
  cortex.helper.segments = {{0x20000000, 0x20000003, AddressRange::ReadWrite},
                            {0x20000008, 0x2000000B, AddressRange::WriteOnly}};
  cortex.target->prepareConnection();
  const uint32_t words[] = {0x11111111, 0x22222222, 0x33333333};
  cortex.target->writeUint32s(0x20000000, 3, words);
  unsigned char buffer[16];
  EXPECT_TRUE(cortex.target->readMemory(0x1FFFFFFC, 16, buffer));
  const unsigned char expected[16] = {0xFE, 0xFE, 0xFE, 0xFE, 0x11, 0x11, 0x11, 0x11,
                                      0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE};
  EXPECT_EQ(std::vector<unsigned char>(buffer, buffer + 16), std::vector<unsigned char>(expected, expected + 16));
  // Released: breakpoints and run state go.
  cortex.target->setBreakpoint(0x100, 1, 0, 0, 0, ARMBreakpoint::execution, false);
  cortex.target->releaseTarget();
  EXPECT_TRUE(cortex.target->breakpointList().empty());
  EXPECT_EQ(cortex.target->currentSimulator()->executeBreakpointCount, 0u);
}


// The debugger's writes of the stack pointers on an M-profile core: bits
// 1:0 of every stack pointer are always zero, so a written value loses
// them; r13 is the stack CONTROL.SPSEL selects, and writing that stack's
// own register moves r13 with it.
TEST(ARMSimulatorTarget, DebuggerWritesOfTheStackPointersKeepBitsOneAndZeroClear)
{
  struct Case
  {
    bool process;     // CONTROL.SPSEL
    int number;       // 13, sp_main (17) or sp_process (18)
    uint32_t value;   // written
    uint32_t r13, main, processStack; // then read back
  };
  const Case cases[] = {
    {false, 13, 0x20000F03u, 0x20000F00u, 0x20000F00u, 0x20002000u},
    {false, 13, 0x20000F06u, 0x20000F04u, 0x20000F04u, 0x20002000u},
    {false, 17, 0x20000E01u, 0x20000E00u, 0x20000E00u, 0x20002000u},
    {false, 18, 0x20002A02u, 0x20001000u, 0x20001000u, 0x20002A00u},
    {true, 13, 0x20003007u, 0x20003004u, 0x20001000u, 0x20003004u},
    {true, 18, 0x20003103u, 0x20003100u, 0x20001000u, 0x20003100u},
    {true, 17, 0x20000D05u, 0x20002000u, 0x20000D04u, 0x20002000u},
  };
  for (const Core &core : {kCortexM3, kCortexM0}) {
    Simulator sim(core);
    ASSERT_NO_FATAL_FAILURE(sim.load());
    ARMTargetInterfaceRegisters *r = sim.target->registers();
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(core.program) + " r" + std::to_string(c.number) + " := " + std::to_string(c.value));
      const uint32_t cfbp = r->readRegister(19) & ~(1u << 25);
      r->writeRegister(19, cfbp);
      r->writeRegister(17, 0x20001000u);
      r->writeRegister(18, 0x20002000u);
      r->writeRegister(19, c.process ? cfbp | (1u << 25) : cfbp);
      r->writeRegister(13, c.process ? 0x20002000u : 0x20001000u);
      r->writeRegister(c.number, c.value);
      EXPECT_EQ(sim.reg(13), c.r13);
      EXPECT_EQ(sim.reg(17), c.main);
      EXPECT_EQ(sim.reg(18), c.processStack);
      // The machine holds what the debugger reads.
      const uint32_t *values = sim.target->currentSimulator()->registers->values;
      EXPECT_EQ(values[13], c.r13);
      EXPECT_EQ(values[17], c.main);
      EXPECT_EQ(values[18], c.processStack);
    }
  }
}

} // namespace
