// The generic target's Cortex-A/R debug interface over the Cortex-A mode
// of the generic test library (a Cortex-A9 debug block model behind the
// library's probe): which cores get it, connecting, the access-port walk
// to the debug components, halting, restarting and stepping with the
// register set through the library, memory through the library and
// through the AHB access port, the stop reason, VMOV, trace kinds and
// reset-and-stop.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <map>

#include "ARMBaseSimulator.h"
#include "ARMGenericTargetInterface.h"
#include "ARMRegisters.h"
#include "ARMTargetInterfaceHelperFunctions.h"
#include "ARMTargetInterfaceRegisters.h"
#include "AddressRangeList.h"
#include "CortexAV7DebugModel.h"
#include "DebuggerBreakpointFailure.h"
#include "EnvironmentSettings.h"
#include "GenericARMv7ARDebugInterface.h"
#include "GenericTestCortexA.h"
#include "HException.h"
#include "TargetTestSupport.h"

#if defined(GENERIC_TEST_LIBRARY) && defined(GENERIC_CORTEXA_PROGRAM)

namespace {

// The library's access ports: only those given answer an identification
// (`aps`, port and IDR), the model's debug block behind `apb` and its
// system memory behind `ahb`.
void layAccessPorts(GenericCortexAState &s, const std::vector<std::pair<int, uint32_t>> &aps, int apb, int ahb)
{
  std::fill(std::begin(s.apIDR), std::end(s.apIDR), 0u);
  for (const auto &[ap, idr] : aps)
    s.apIDR[ap] = idr;
  s.apbPort = apb;
  s.ahbPort = ahb;
}

class Helpers : public ttest::RecordingHelper, public ARMTargetInterfaceHelperFunctions
{
public:
  bool isBigEndian() override { return false; }
  int architecture() override { return 9; }
  int coreType() override { return core; }
  int core = 25; // Cortex-A9
  bool hasFPU() override { return true; }
  bool hasSecurityExtension() override { return false; }
  int instructionSetAt(uint32_t) override { return 1; }
  void memoryMapRanges(AddressRangeList &ranges) override
  {
    ranges.addRange(0x00000000u, 0x000FFFFFu, AddressRange::ReadWrite, false);
    ranges.addRange(0x60000000u, 0x600FFFFFu, AddressRange::ReadWrite, false);
  }
};

QString errorOf(const std::function<void()> &f)
{
  try {
    f();
  } catch (const HException &e) {
    return QString::fromStdString(e.message);
  }
  return QStringLiteral("(no exception)");
}

GenericCortexAState *cortexAStateOf(const QString &path)
{
  void *h = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
  if (!h)
    return nullptr;
  auto f = reinterpret_cast<GenericCortexAStateFunction>(dlsym(h, "genericTestCortexAState"));
  GenericCortexAState *s = f ? f() : nullptr;
  dlclose(h);
  return s;
}

// The program's symbols (nm) and objdump's disassembly of it.
struct Program
{
  struct Line
  {
    uint32_t size;
    QString mnemonic, operands;
    uint32_t encoding;
  };
  Program()
  {
    const QString base = QStringLiteral(GENERIC_CORTEXA_PROGRAM);
    QFile bin(base + ".bin"), sym(base + ".sym"), dis(base + ".dis");
    EXPECT_TRUE(bin.open(QIODevice::ReadOnly) && sym.open(QIODevice::ReadOnly) && dis.open(QIODevice::ReadOnly));
    const QByteArray b = bin.readAll();
    image.assign(b.begin(), b.end());
    for (const QString &l : QString::fromLatin1(sym.readAll()).split('\n')) {
      const QStringList f = l.split(' ', Qt::SkipEmptyParts);
      if (f.size() == 3)
        symbols[f[2].toStdString()] = f[0].toUInt(nullptr, 16);
    }
    // "60020008:\tea000000 \tb\t60020010 <skip>"
    static const QRegularExpression line(QStringLiteral("^\\s*([0-9a-f]+):\\s+([0-9a-f]+)\\s+(\\S+)\\s*(.*)$"));
    for (const QString &l : QString::fromLatin1(dis.readAll()).split('\n')) {
      const QRegularExpressionMatch m = line.match(l);
      if (m.hasMatch())
        lines[m.captured(1).toUInt(nullptr, 16)] = {uint32_t(m.captured(2).size() / 2), m.captured(3),
                                                    m.captured(4).trimmed(), m.captured(2).toUInt(nullptr, 16)};
    }
  }
  uint32_t symbol(const char *name) const
  {
    auto it = symbols.find(name);
    EXPECT_NE(it, symbols.end()) << name;
    return it == symbols.end() ? 0 : it->second;
  }
  std::vector<uint8_t> image;
  std::map<std::string, uint32_t> symbols;
  std::map<uint32_t, Line> lines;
  enum : uint32_t { loadAddress = 0x60020000u };
};

struct GenericAR : ::testing::Test
{
  QTemporaryDir user;
  Helpers helper;
  void SetUp() override
  {
    EnvironmentSettings::setRootUserDirectory(user.path());
    ARMGenericTargetInterface::setLibraryApprover(nullptr);
    helper.properties["arm_target_debug_interface_type"] = "ADIv5";
    helper.properties["arm_target_interface_type"] = "JTAG";
  }
  void TearDown() override { EnvironmentSettings::setRootUserDirectory(QString()); }
};

// The library in the Cortex-A mode, prepared before it allocates.
struct Rig
{
  explicit Rig(GenericAR &f, const std::function<void(GenericCortexAState &)> &prepare = {})
      : t(&f.helper, &f.helper)
  {
    const QString copy = f.user.path() + "/generic_cortexa.so";
    QFile::remove(copy);
    EXPECT_TRUE(QFile::copy(QStringLiteral(GENERIC_TEST_LIBRARY), copy));
    path = QFileInfo(copy).canonicalFilePath();
    void *early = dlopen(QFile::encodeName(path).constData(), RTLD_NOW);
    EXPECT_NE(early, nullptr) << dlerror();
    if (GenericCortexAState *before = early ? cortexAStateOf(path) : nullptr) {
      before->active = true;
      if (prepare)
        prepare(*before);
    }
    t.setDLLFileName(path);
    if (early)
      dlclose(early);
    s = cortexAStateOf(path);
  }
  void connect()
  {
    t.connect(QString(), true);
    d = dynamic_cast<GenericARMv7ARDebugInterface *>(t.coreDebugInterface());
  }
  ARMRegisters &core() { return s->model->machine().registerFile; }
  // Register n of the mode the core is in (16 the CPSR), as the debugger
  // sees it.
  uint32_t reg(int n)
  {
    ARMRegisters r(true);
    for (int i = 0; i < ARMRegisters::valueCount; ++i)
      d->readRegister(i, r);
    return n == 16 ? r.values[16] : r.registerValue(n);
  }
  // The program loaded, the core halted at pc in Supervisor mode.
  void load(const Program &p, uint32_t pc)
  {
    s->model->load(Program::loadAddress, p.image);
    d->writeRegister(16, 0x000001D3u);
    d->writeRegister(15, pc);
  }
  ARMGenericTargetInterface t;
  QString path;
  GenericCortexAState *s = nullptr;
  GenericARMv7ARDebugInterface *d = nullptr;
};

} // namespace

// Every Cortex-A/R core but the Cortex-A7 gets the Cortex-A/R interface on
// ADIv5; it names the core from its debug ID register; a Cortex-A9 is
// selected with core code 18.
TEST_F(GenericAR, TheFactoryMakesTheCortexARInterfaceForSixCoresAndNoneForTheCortexA7)
{
  struct Case
  {
    int core;
    bool made;
  } cases[] = {{19, true}, {20, true}, {21, true}, {22, true}, {23, false}, {24, true}, {25, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.core);
    helper.core = c.core;
    Rig r(*this);
    ASSERT_NE(r.s, nullptr);
    if (!c.made) {
      EXPECT_EQ(errorOf([&] { r.t.connect(QString(), true); }).toStdString(),
                "No ARM debug interface for core type " + std::to_string(c.core) + " on the ADIv5 debug interface");
      continue;
    }
    r.connect();
    ASSERT_NE(r.d, nullptr);
    const uint32_t didr = CortexAV7DebugModel::didrValue;
    EXPECT_EQ(r.d->coreName(), QString::asprintf("Cortex-A9 r%dp%d", int((didr >> 4) & 0xF), int(didr & 0xF)));
    EXPECT_EQ(r.d->numBreakpointPairs, int((didr >> 24) & 0xF) + 1);
    EXPECT_EQ(r.d->idcode(), r.s->idcode);
    EXPECT_TRUE(r.s->model->halted()) << "the connect stops the core";
    if (c.core == 25) {
      EXPECT_EQ(r.s->coreCode, 18);
    }
    r.t.disconnect();
  }
}

TEST_F(GenericAR, AnIdcodeOfZeroFailsTheConnectWithTheThreeLineMessage)
{
  Rig r(*this, [](GenericCortexAState &s) { s.idcode = 0; });
  ASSERT_NE(r.s, nullptr);
  EXPECT_EQ(errorOf([&] { r.t.connect(QString(), true); }),
            "Failed to connect to target.\nNo idcode detected.\nPlease check connection and Target Interface Type");
  EXPECT_FALSE(r.t.isConnected());
}

// The identification registers of access ports 0 to 9 are read in turn;
// the AHB-AP (bits 27:0 0x4770001) and APB-AP (0x4770002) found become the
// ports used, whatever their revision in bits 31:28; BASE is read from the
// APB-AP.  A wrong choice leaves the core unidentified.
TEST_F(GenericAR, TheAccessPortWalkFindsTheAHBAndAPBAccessPorts)
{
  struct Case
  {
    std::vector<std::pair<int, uint32_t>> aps;
    int ahb, apb;
  } cases[] = {
      {{{0, 0x04770001u}, {1, 0x24770002u}}, 0, 1},
      {{{0, 0x24770002u}, {1, 0x04760010u}, {2, 0x14770001u}}, 2, 0},
      {{{3, 0x44770001u}, {4, 0x24770011u}, {9, 0x34770002u}}, 3, 9},
      {{{5, 0x24770002u}, {6, 0x24770002u}, {7, 0x04770001u}}, 7, 5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.ahb) + " " + std::to_string(c.apb));
    Rig r(*this, [&](GenericCortexAState &s) { layAccessPorts(s, c.aps, c.apb, c.ahb); });
    ASSERT_NE(r.s, nullptr);
    r.connect();
    ASSERT_NE(r.d, nullptr);
    EXPECT_EQ(r.d->ahbAccessPort, c.ahb);
    EXPECT_EQ(r.d->apbAccessPort, c.apb);
    EXPECT_EQ(r.s->idrReads, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    ASSERT_FALSE(r.s->baseReads.empty());
    EXPECT_EQ(r.s->baseReads.back(), c.apb);
    EXPECT_EQ(r.d->coreDebugBase, uint32_t(CortexAV7DebugModel::DEBUG_BASE));
    EXPECT_GT(r.s->apReads[c.apb], 0u) << "the debug block is read through the APB-AP";
    for (int ap = 0; ap < 16; ++ap)
      if (ap != c.apb && ap != c.ahb) {
        EXPECT_EQ(r.s->apReads[ap] + r.s->apWrites[ap], 0u) << ap;
      }
    r.t.disconnect();
  }
}

// Stepping: each step restarts the core with the register set for one
// instruction and halts it where the instruction leads (the branch target
// objdump shows, the return address after a call, else the next
// instruction), in the instruction set it leads to.  The registers are
// the simulated core's.
TEST_F(GenericAR, StepsGoWhereTheEncodingLeadsWithTheCoresRegisters)
{
  const Program p;
  Rig r(*this);
  ASSERT_NE(r.s, nullptr);
  r.connect();
  ASSERT_NE(r.d, nullptr);
  const uint32_t start = p.symbol("_start");
  r.load(p, start);
  ASSERT_TRUE(r.d->stepsInHardware());
  uint32_t pc = start, link = 0;
  bool thumb = false;
  for (int step = 0; step < 12; ++step) {
    auto it = p.lines.find(pc);
    ASSERT_NE(it, p.lines.end()) << std::hex << pc;
    const Program::Line &l = it->second;
    SCOPED_TRACE((QString::number(pc, 16) + " " + l.mnemonic + " " + l.operands).toStdString());
    uint32_t next = pc + l.size;
    if (l.mnemonic == "b" || l.mnemonic == "b.n" || l.mnemonic == "bl" || l.mnemonic == "blx") {
      if (l.mnemonic.startsWith("bl"))
        link = next;
      next = l.operands.section(' ', 0, 0).toUInt(nullptr, 16);
      if (l.mnemonic == "blx")
        thumb = !thumb;
    } else if (l.mnemonic == "bx" && l.operands == "lr") {
      next = link & ~1u;
      thumb = (link & 1u) != 0;
    }
    const int restarts = r.s->restarts;
    r.d->step();
    EXPECT_EQ(r.s->restarts, restarts + 1);
    EXPECT_EQ(r.s->lastStep, 1);
    ASSERT_TRUE(r.s->model->halted());
    EXPECT_EQ(r.reg(15), next);
    EXPECT_EQ((r.reg(16) & 0x20u) != 0, thumb);
    for (int n = 0; n <= 15; ++n)
      EXPECT_EQ(r.reg(n), r.core().registerValue(n)) << "r" << n;
    EXPECT_EQ(r.reg(16), r.core().values[16]);
    pc = next;
  }
  EXPECT_EQ(pc, p.symbol("back"));
}

// Halt and restart carry the whole register set: what the debugger wrote
// is what the core runs with; the halt hands up the core's own values.
TEST_F(GenericAR, HaltAndRestartCarryTheRegisterSetThroughTheLibrary)
{
  const Program p;
  Rig r(*this);
  ASSERT_NE(r.s, nullptr);
  r.connect();
  ASSERT_NE(r.d, nullptr);
  r.load(p, p.symbol("_start"));
  r.d->writeRegister(9, 0x13572468u);
  r.d->writeRegister(ARMRegisters::bankedNumberInMode(13, 0x12), 0x60070000u); // IRQ stack
  const int halts = r.s->halts;
  r.d->go();
  EXPECT_FALSE(r.s->model->halted());
  EXPECT_EQ(r.s->lastStep, 0);
  EXPECT_FALSE(r.d->inDebugAccess);
  EXPECT_EQ(r.core().registerValue(9), 0x13572468u);
  EXPECT_EQ(r.core().values[ARMRegisters::bankedNumberInMode(13, 0x12)], 0x60070000u);
  // Running until the program reaches its closing loop.
  bool halted = true;
  r.d->pollStopped(halted);
  EXPECT_FALSE(halted);
  r.d->stop();
  EXPECT_EQ(r.s->halts, halts + 1);
  EXPECT_TRUE(r.d->inDebugAccess);
  ASSERT_TRUE(r.s->model->halted());
  for (int n = 0; n <= 15; ++n)
    EXPECT_EQ(r.reg(n), r.core().registerValue(n)) << "r" << n;
  EXPECT_EQ(r.reg(15), p.symbol("back"));
  EXPECT_EQ(r.reg(9), 0x13572468u);
  r.t.disconnect();
}

// Memory: bytes and unaligned blocks through the library's memory
// operations, halfwords and word blocks through its own operations; a
// word block wholly inside a "use_adiv5_AHB" range goes word by word
// through the AHB access port, one that runs past its end through the
// library.
TEST_F(GenericAR, MemoryGoesThroughTheLibraryAndAHBRangesThroughTheAHBAccessPort)
{
  Rig r(*this, [](GenericCortexAState &s) { layAccessPorts(s, {{1, 0x24770002u}, {3, 0x14770001u}}, 1, 3); });
  ASSERT_NE(r.s, nullptr);
  r.connect();
  ASSERT_NE(r.d, nullptr);
  MemoryAccessPort &bus = r.s->model->systemBus();
  auto word = [&](uint32_t a) {
    uint32_t v = 0;
    EXPECT_TRUE(bus.readWord(a, v));
    return v;
  };
  const uint8_t seven[7] = {1, 2, 3, 4, 5, 6, 7};
  r.d->writeMemory(0x60030001u, 7, seven);
  ASSERT_FALSE(r.s->byteWrites.empty());
  EXPECT_EQ(r.s->byteWrites.back(), std::make_pair(0x60030001u, 7));
  EXPECT_EQ(r.s->byteAccessFlags.back(), 0);
  uint8_t back[7] = {};
  ASSERT_TRUE(bus.readBytes(0x60030001u, 7, back));
  EXPECT_EQ(std::vector<uint8_t>(back, back + 7), std::vector<uint8_t>(seven, seven + 7));
  uint8_t read[7] = {};
  r.d->readMemory(0x60030001u, 7, read);
  EXPECT_EQ(std::vector<uint8_t>(read, read + 7), std::vector<uint8_t>(seven, seven + 7));
  uint8_t one = 0;
  ASSERT_TRUE(r.d->readMemoryBytes(0x60030002u, 1, &one));
  EXPECT_EQ(one, 2);
  EXPECT_EQ(r.s->byteAccessFlags.back(), 1);
  r.d->writeHalfword(0x60030010u, 0xBEEF);
  EXPECT_EQ(r.s->halfwordWrites.back(), std::make_pair(0x60030010u, 1));
  EXPECT_EQ(word(0x60030010u) & 0xFFFFu, 0xBEEFu);
  EXPECT_EQ(r.d->readHalfword(0x60030010u), 0xBEEFu);
  EXPECT_TRUE(r.s->ahbReadAddresses.empty() && r.s->ahbWriteAddresses.empty()) << "no range given yet";
  // Memory the library cannot reach: its own text.
  uint8_t none[8];
  EXPECT_EQ(errorOf([&] { r.d->readMemory(0x40000000u, 8, none); }), "the test probe's memory access failed");
  EXPECT_EQ(errorOf([&] { r.d->writeHalfword(0x40000000u, 1); }), "the test probe's memory access failed");

  // The script form: "use_adiv5_AHB" with the first address and the size.
  ASSERT_TRUE(r.d->useAHBRegion(0x60040000u, false, 0x100u, 0));
  ASSERT_EQ(r.d->ahbRanges.size(), 1u);
  EXPECT_EQ(r.d->ahbRanges[0], std::make_pair(0x60040000u, 0x600400FFu));
  for (uint32_t i = 0; i < 0x48; i += 4)
    ASSERT_TRUE(bus.writeWord(0x600400C0u + i, 0xA0000000u + i));
  struct Case
  {
    uint32_t address, count;
    bool throughAHB;
  } cases[] = {{0x60040000u, 4, true}, {0x600400F0u, 4, true}, {0x600400F4u, 4, false}, {0x6003FFFCu, 2, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.address));
    r.s->ahbReadAddresses.clear();
    r.s->wordReads.clear();
    std::vector<uint32_t> got(c.count);
    ASSERT_TRUE(r.d->readMemoryWords(c.address, c.count, got.data()));
    for (uint32_t i = 0; i < c.count; ++i)
      EXPECT_EQ(got[i], word(c.address + 4 * i)) << i;
    if (c.throughAHB) {
      std::vector<uint32_t> expected;
      for (uint32_t i = 0; i < c.count; ++i)
        expected.push_back(c.address + 4 * i);
      EXPECT_EQ(r.s->ahbReadAddresses, expected);
      EXPECT_TRUE(r.s->wordReads.empty());
    } else {
      EXPECT_TRUE(r.s->ahbReadAddresses.empty());
      EXPECT_EQ(r.s->wordReads, (std::vector<std::pair<uint32_t, int>>{{c.address, int(c.count)}}));
    }
  }
  // Writes inside the range, and any-alignment memory lying in it.
  const uint32_t data[2] = {0x11223344u, 0x55667788u};
  r.s->wordWrites.clear();
  ASSERT_TRUE(r.d->writeMemoryWords(0x60040010u, 2, data));
  EXPECT_EQ(r.s->ahbWriteAddresses, (std::vector<uint32_t>{0x60040010u, 0x60040014u}));
  EXPECT_TRUE(r.s->wordWrites.empty());
  EXPECT_EQ(word(0x60040010u), data[0]);
  EXPECT_EQ(word(0x60040014u), data[1]);
  const size_t byteWrites = r.s->byteWrites.size();
  const uint8_t three[3] = {0xAA, 0xBB, 0xCC};
  r.d->writeMemory(0x60040013u, 3, three);
  EXPECT_EQ(r.s->byteWrites.size(), byteWrites) << "not through the library";
  EXPECT_EQ(word(0x60040010u), 0xAA223344u);
  EXPECT_EQ(word(0x60040014u), 0x5566CCBBu);
  EXPECT_GT(r.s->apReads[3], 0u);
  r.t.disconnect();
}

// Without the library deciding, the stop reason follows DBGDSCR's method
// of entry: a halt request (0) and a breakpoint (1) are ordinary stops, a
// synchronous watchpoint (10) a data breakpoint, a vector catch (5) a
// vector catch.
TEST_F(GenericAR, TheStopReasonFollowsTheMethodOfEntryInDSCR)
{
  const Program p;
  Rig r(*this);
  ASSERT_NE(r.s, nullptr);
  r.connect();
  ASSERT_NE(r.d, nullptr);
  auto methodOfEntry = [&] {
    uint32_t dscr = 0;
    r.s->model->readWord(CortexAV7DebugModel::DEBUG_BASE + 4 * 34, dscr);
    return int((dscr >> 2) & 0xF);
  };
  struct Case
  {
    const char *what;
    int entry, reason;
  } cases[] = {{"halt request", 0, 0}, {"breakpoint", 1, 0}, {"watchpoint", 10, 1}, {"vector catch", 5, 2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string what = c.what;
    if (what == "halt request") {
      r.load(p, p.symbol("_start"));
      r.d->go();
      r.d->stop();
    } else if (what == "breakpoint") {
      r.load(p, p.symbol("_start"));
      ASSERT_TRUE(r.d->runToAddress(p.symbol("back"), 30000));
    } else if (what == "watchpoint") {
      r.load(p, p.symbol("store_loop"));
      r.d->writeRegister(1, 0x60031000u);
      std::unique_ptr<ARMBreakpoint> w(r.d->setHardwareBreakpoint(0x60031000u, 4, 0, 0xFFFFFFFFu, 0, 0x10));
      w->apply();
      r.d->go();
      ASSERT_TRUE(r.d->waitForDebugState(30000));
      w->lift();
    } else {
      r.d->resetAndStop(0);
    }
    ASSERT_TRUE(r.s->model->halted());
    EXPECT_EQ(methodOfEntry(), c.entry);
    EXPECT_EQ(r.d->stopReason(), c.reason);
    EXPECT_EQ(r.d->methodOfEntry(), c.entry);
    if (c.reason == 2) {
      EXPECT_EQ(r.d->vectorCatchCause(), 1u) << "the reset vector";
    }
  }
  r.t.disconnect();
}

// A library that handles breakpoints decides: its third word a data
// breakpoint, else its second a vector catch.
TEST_F(GenericAR, ALibraryThatHandlesBreakpointsDecidesTheStopReason)
{
  Rig r(*this, [](GenericCortexAState &s) { s.handlesBreakpoints = true; });
  ASSERT_NE(r.s, nullptr);
  r.connect();
  ASSERT_NE(r.d, nullptr);
  struct Case
  {
    uint32_t b, c;
    int reason;
  } cases[] = {{0, 1, 1}, {1, 1, 1}, {1, 0, 2}, {0, 0, 0}};
  for (const Case &c : cases) {
    r.s->stopB = c.b;
    r.s->stopC = c.c;
    EXPECT_EQ(r.d->stopReason(), c.reason) << c.b << " " << c.c;
  }
  r.t.disconnect();
}

// VMOV between two core registers and a doubleword register is done with
// coprocessor 10 (CRn the register, words 0 and 4); anything else is not.
TEST_F(GenericAR, OnlyTheVMOVBetweenCoreAndDoublewordRegistersIsExecuted)
{
  const Program p;
  Rig r(*this);
  ASSERT_NE(r.s, nullptr);
  r.connect();
  ASSERT_NE(r.d, nullptr);
  const Program::Line &toCore = p.lines.at(p.symbol("vmov_to_core"));
  const Program::Line &toDouble = p.lines.at(p.symbol("vmov_to_double"));
  const Program::Line &mrc = p.lines.at(p.symbol("not_vmov"));
  ASSERT_EQ(toCore.operands, "r0, r1, d5");
  ASSERT_EQ(toDouble.operands, "d7, r2, r3");
  r.s->vfp[10] = 0x89ABCDEFu;
  r.s->vfp[11] = 0x01234567u;
  r.s->coprocessorCalls.clear();
  uint32_t out[2] = {};
  ASSERT_TRUE(r.d->executeInstruction(toCore.encoding, 0, nullptr, 2, out));
  EXPECT_EQ(out[0], 0x89ABCDEFu);
  EXPECT_EQ(out[1], 0x01234567u);
  ASSERT_EQ(r.s->coprocessorCalls.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const auto &call = r.s->coprocessorCalls[size_t(i)];
    EXPECT_FALSE(call.write);
    EXPECT_EQ(call.cp, 10);
    EXPECT_EQ(call.crn, 5);
    EXPECT_EQ(call.crm, 0);
    EXPECT_EQ(call.opc1, 0);
    EXPECT_EQ(call.opc2, 4 * i);
  }
  const uint32_t in[2] = {0xCAFEF00Du, 0x0BADBEEFu};
  ASSERT_TRUE(r.d->executeInstruction(toDouble.encoding, 2, in, 0, nullptr));
  EXPECT_EQ(r.s->vfp[14], in[0]);
  EXPECT_EQ(r.s->vfp[15], in[1]);
  ASSERT_EQ(r.s->coprocessorCalls.size(), 4u);
  EXPECT_TRUE(r.s->coprocessorCalls[2].write && r.s->coprocessorCalls[3].write);
  EXPECT_EQ(r.s->coprocessorCalls[3].opc2, 4);
  EXPECT_FALSE(r.d->executeInstruction(mrc.encoding, 0, nullptr, 1, out));
  EXPECT_EQ(r.s->coprocessorCalls.size(), 4u);
  // CP15 through the library: SCTLR as the core holds it; a write of the
  // user read/write thread ID register (c13, c0, 2) reaches the core.
  ARMBaseSimulator &m = r.s->model->machine();
  uint32_t sctlr = 0;
  ASSERT_TRUE(r.d->readCP15(1, 0, 0, 0, sctlr));
  EXPECT_EQ(sctlr, m.cp15[1 * 1024]);
  r.d->writeCP15(13, 0, 0, 2, 0x600D1D00u);
  EXPECT_EQ(m.cp15[13 * 1024 + 2], 0x600D1D00u);
  uint32_t back = 0;
  ASSERT_TRUE(r.d->readCP15(13, 0, 0, 2, back));
  EXPECT_EQ(back, 0x600D1D00u);
  r.t.disconnect();
}

// The library's trace kinds: the serial wire output (1) and the trace port
// (2) need the library to offer them; its ETB (0) is started and read out.
TEST_F(GenericAR, TraceKindsAreTheLibrarys)
{
  struct Case
  {
    unsigned offered;
    const char *swo, *port;
  } cases[] = {{0, "SWO Tracing Not Supported", "ETM Tracing Not Supported"},
               {1u << 1, "(no exception)", "ETM Tracing Not Supported"},
               {1u << 2, "SWO Tracing Not Supported", "(no exception)"},
               {7, "(no exception)", "(no exception)"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.offered);
    Rig r(*this, [&](GenericCortexAState &s) {
      s.traceOffered = c.offered;
      s.traceWords = {0x11u, 0x22u, 0x33u};
    });
    ASSERT_NE(r.s, nullptr);
    r.connect();
    ASSERT_NE(r.d, nullptr);
    EXPECT_EQ(errorOf([&] { r.d->configureSWO(72000000u, 115200u); }), c.swo);
    EXPECT_EQ(errorOf([&] { r.d->configureTracePort(4); }), c.port);
    std::vector<std::pair<int, int>> starts;
    if (c.offered & 2u)
      starts.emplace_back(1, 115200);
    if (c.offered & 4u)
      starts.emplace_back(2, 0);
    EXPECT_EQ(r.s->traceStarts, starts);
    if (c.offered & 1u) {
      r.d->startETBCapture(50, 0);
      EXPECT_EQ(r.s->traceStarts.back(), std::make_pair(0, 0));
      EXPECT_EQ(r.d->readETBCapture(), (std::vector<uint32_t>{0x11u, 0x22u, 0x33u}));
      EXPECT_EQ(r.s->traceBuffersReleased, r.s->traceBuffersOut);
      r.d->stopETBCapture();
      EXPECT_EQ(r.s->traceStops.back(), 0);
    }
    r.t.disconnect();
  }
}

// Reset and stop by the library when it offers one: the core stops at its
// reset vector with its registers handed up; a failure is the library's
// text.  Without the offer the architecture's reset runs (the reset line
// through the library).
TEST_F(GenericAR, ResetAndStopIsTheLibrarysWhenOffered)
{
  Rig r(*this, [](GenericCortexAState &s) { s.resetAndStopOffered = true; });
  ASSERT_NE(r.s, nullptr);
  r.connect();
  ASSERT_NE(r.d, nullptr);
  r.d->writeRegister(15, 0x60020000u);
  r.s->nsrstLevels.clear();
  r.d->resetAndStop(25);
  EXPECT_EQ(r.s->resetDelays, std::vector<int>{25});
  EXPECT_TRUE(r.s->nsrstLevels.empty()) << "the library's own reset";
  ASSERT_TRUE(r.s->model->halted());
  EXPECT_EQ(r.reg(15), r.core().registerValue(15));
  EXPECT_EQ(r.reg(16), r.core().values[16]);
  r.s->refuseReset = true;
  EXPECT_EQ(errorOf([&] { r.d->resetAndStop(10); }), "the test probe could not reset the core");
  r.s->refuseReset = false;
  r.s->resetAndStopOffered = false;
  r.d->resetAndStop(0);
  EXPECT_EQ(r.s->nsrstLevels, (std::vector<int>{0, 1})) << "the architecture's reset";
  EXPECT_EQ(r.d->stopReason(), 2);
  r.t.disconnect();
}

// The JTAG sequences through shiftBits, and the comms channel: a word the
// ready check found is delivered first.
TEST_F(GenericAR, TheTAPSequencesAndTheCommsChannelGoThroughTheLibrary)
{
  Rig r(*this);
  ASSERT_NE(r.s, nullptr);
  r.connect();
  ASSERT_NE(r.d, nullptr);
  r.s->shifts.clear();
  r.d->hardResetDebugInterface();
  r.d->runTestIdle();
  EXPECT_EQ(r.s->shifts, (std::vector<std::pair<int, uint32_t>>{{6, 0x1Fu}, {1, 0u}}));
  ARMBaseSimulator &m = r.s->model->machine();
  EXPECT_FALSE(r.d->commWordReady());
  m.dccToHost = 0x5A5A1234u;
  m.dccToHostFull = 1;
  ASSERT_TRUE(r.d->commWordReady());
  const int reads = r.s->commReads;
  uint32_t w = 0;
  ASSERT_TRUE(r.d->commReadWord(w, 100));
  EXPECT_EQ(w, 0x5A5A1234u);
  EXPECT_EQ(r.s->commReads, reads) << "the pending word, not another read";
  EXPECT_FALSE(r.d->commReadWord(w, 0));
  ASSERT_TRUE(r.d->commWriteWord(0xFEEDu, 100));
  EXPECT_EQ(m.dccFromHost, 0xFEEDu);
  EXPECT_TRUE(m.dccFromHostFull);
  r.t.disconnect();
}

// The script's debug-interface properties: access-port numbers chosen by
// name stay over the access-port walk (BASE is then read from the chosen
// APB-AP); "max_ap_num" is taken and changes nothing; "use_adiv5_AHB"
// appends the range first ... first + size - 1; an unknown name is refused.
TEST_F(GenericAR, TheScriptChoosesAccessPortsAndAHBRanges)
{
  Rig r(*this, [](GenericCortexAState &s) {
    layAccessPorts(s, {{0, 0x24770002u}, {1, 0x24770002u}, {2, 0x04770001u}, {4, 0x04770001u}}, 0, 2);
  });
  ASSERT_NE(r.s, nullptr);
  r.connect();
  ASSERT_NE(r.d, nullptr);
  EXPECT_EQ(r.d->apbAccessPort, 0);
  EXPECT_EQ(r.d->ahbAccessPort, 2);
  struct Case
  {
    const char *name;
    uint32_t value;
    bool taken;
    int apb, ahb;
  } cases[] = {{"max_ap_num", 3, true, 0, 2},
               {"set_adiv5_APB_ap_num", 1, true, 1, 2},
               {"set_adiv5_AHB_ap_num", 4, true, 1, 4},
               {"no_such_property", 7, false, 1, 4}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(r.d->setDebugInterfaceProperty(QString::fromLatin1(c.name), c.value), c.taken);
    r.s->baseReads.clear();
    r.d->romTableBase();
    EXPECT_EQ(r.d->apbAccessPort, c.apb);
    EXPECT_EQ(r.d->ahbAccessPort, c.ahb);
    EXPECT_EQ(r.s->baseReads, std::vector<int>{c.apb});
  }
  // The library's own helper operation chooses the same two ports; names
  // it does not know, and "component_base", change nothing.
  r.t.setDebugInterfaceParameter("set_adiv5_APB_ap_num", 3);
  r.t.setDebugInterfaceParameter("set_adiv5_AHB_ap_num", 5);
  r.t.setDebugInterfaceParameter("component_base", 0x80001000);
  r.t.setDebugInterfaceParameter("no_such_parameter", 7);
  r.s->baseReads.clear();
  r.d->romTableBase();
  EXPECT_EQ(r.d->apbAccessPort, 3);
  EXPECT_EQ(r.d->ahbAccessPort, 5);
  EXPECT_EQ(r.s->baseReads, std::vector<int>{3});
  r.d->setDebugInterfaceProperty(QStringLiteral("set_adiv5_APB_ap_num"), 1);
  r.d->setDebugInterfaceProperty(QStringLiteral("set_adiv5_AHB_ap_num"), 4);
  ASSERT_TRUE(r.d->ahbRanges.empty());
  ASSERT_TRUE(r.d->useAHBRegion(0x60050000u, false, 0x20u, 0));
  ASSERT_TRUE(r.d->useAHBRegion(0x60060000u, false, 0x4u, 0));
  EXPECT_EQ(r.d->ahbRanges, (std::vector<std::pair<uint32_t, uint32_t>>{{0x60050000u, 0x6005001Fu},
                                                                         {0x60060000u, 0x60060003u}}));
  EXPECT_TRUE(r.d->insideAHBRange(0x6005001Cu, 1));
  EXPECT_FALSE(r.d->insideAHBRange(0x6005001Cu, 2));
  EXPECT_TRUE(r.d->insideAHBRange(0x60060000u, 1));
  // The same from a target script, with the reset it asks for.
  r.d->ahbRanges.clear();
  helper.target = &r.t;
  helper.properties["target_reset_script"] =
      "TargetInterface.setDebugInterfaceProperty(\"use_adiv5_AHB\", 0x60040000, 0x100);"
      "TargetInterface.setDebugInterfaceProperty(\"set_adiv5_AHB_ap_num\", 2);"
      "TargetInterface.setDebugInterfaceProperty(\"set_adiv5_APB_ap_num\", 0);"
      "TargetInterface.setDebugInterfaceProperty(\"max_ap_num\", 5);"
      "TargetInterface.resetAndStop(0); 1";
  r.t.prepareConnection();
  EXPECT_EQ(errorOf([&] { r.t.reset(true, false); }), "(no exception)") << helper.calls.join('\n').toStdString();
  EXPECT_EQ(r.d->ahbRanges, (std::vector<std::pair<uint32_t, uint32_t>>{{0x60040000u, 0x600400FFu}}));
  EXPECT_EQ(r.d->ahbAccessPort, 2);
  EXPECT_EQ(r.d->apbAccessPort, 0) << "the debug block's port again, so the reset reaches the core";
  ASSERT_TRUE(r.s->model->halted());
  EXPECT_EQ(r.d->stopReason(), 2) << "stopped by the reset vector catch";
  helper.properties.remove("target_reset_script");
  helper.target = nullptr;
  r.t.disconnect();
}

// Through the target as the debugger drives it: a step, a hardware
// breakpoint the program runs into (the stop where objdump puts the
// function, the return address after its call), and a stop while the
// program loops.
TEST_F(GenericAR, TheTargetStepsRunsToABreakpointAndStopsThroughTheLibrary)
{
  const Program p;
  Rig r(*this);
  ASSERT_NE(r.s, nullptr);
  r.connect();
  ASSERT_NE(r.d, nullptr);
  r.s->model->load(Program::loadAddress, p.image);
  ARMTargetInterfaceRegisters *regs = r.t.registers();
  ASSERT_NE(regs, nullptr);
  const uint32_t start = p.symbol("_start");
  regs->writeRegister(16, 0x000001D3u);
  regs->writeRegister(15, start);
  r.t.step(0, 0);
  EXPECT_EQ(regs->readRegister(15), start + p.lines.at(start).size);
  EXPECT_EQ(regs->readRegister(0), r.core().registerValue(0));
  const uint32_t func = p.symbol("func"), call = p.symbol("skip");
  ASSERT_EQ(p.lines.at(call).mnemonic, "bl");
  ARMBreakpoint *b = r.t.setBreakpoint(func, 4, 0, 0xFFFFFFFFu, 0, 0x24, true);
  ASSERT_NE(b, nullptr);
  r.t.go();
  int stopped = 0;
  QElapsedTimer clock;
  clock.start();
  while (!stopped && clock.elapsed() < 30000)
    r.t.pollStop(&stopped);
  ASSERT_TRUE(stopped) << "the breakpoint was not reached in 30 s";
  EXPECT_EQ(regs->readRegister(15), func);
  // The Supervisor mode's link register.
  const int lr = ARMRegisters::bankedNumberInMode(14, 0x13);
  EXPECT_EQ(regs->readRegister(lr), call + p.lines.at(call).size);
  EXPECT_EQ(regs->readRegister(lr), r.core().registerValue(14));
  r.t.deleteBreakpoint(b);
  r.t.go();
  r.t.pollStop(&stopped);
  EXPECT_FALSE(stopped);
  r.t.stop();
  EXPECT_EQ(regs->readRegister(15), p.symbol("back"));
  r.t.disconnect();
}

// The debug block word by word through the APB access port: a block of
// words is that many transfers at consecutive addresses, the FIFO form
// reads one address again and again.
TEST_F(GenericAR, TheDebugBlockIsReachedWordByWordThroughTheAPBAccessPort)
{
  Rig r(*this);
  ASSERT_NE(r.s, nullptr);
  r.connect();
  ASSERT_NE(r.d, nullptr);
  const int apb = r.d->apbAccessPort;
  const uint32_t pairs = CortexAV7DebugModel::DEBUG_BASE + 4 * ARMv7ARDebugInterface::DBGBVR;
  const uint32_t values[3] = {0x60020000u, 0x60020010u, 0x60020020u};
  uint64_t writes = r.s->apWrites[apb], reads = r.s->apReads[apb];
  ASSERT_TRUE(r.d->writeDebugWords(pairs, 3, values));
  EXPECT_EQ(r.s->apWrites[apb], writes + 3);
  for (uint32_t i = 0; i < 3; ++i) {
    uint32_t v = 0;
    ASSERT_TRUE(r.s->model->readWord(pairs + 4 * i, v));
    EXPECT_EQ(v, values[i]) << i;
  }
  uint32_t back[3] = {};
  ASSERT_TRUE(r.d->readDebugWords(pairs, 3, back));
  EXPECT_EQ(std::vector<uint32_t>(back, back + 3), std::vector<uint32_t>(values, values + 3));
  EXPECT_EQ(r.s->apReads[apb], reads + 3);
  uint32_t fifo[4] = {};
  ASSERT_TRUE(r.d->readDebugFIFO(pairs + 4, 4, fifo));
  EXPECT_EQ(std::vector<uint32_t>(fifo, fifo + 4), std::vector<uint32_t>(4, values[1]));
  EXPECT_EQ(r.s->apReads[apb], reads + 7);
  EXPECT_EQ(r.s->ahbReadAddresses.size() + r.s->ahbWriteAddresses.size(), 0u);
  r.t.disconnect();
}

// A library that handles breakpoints takes every hardware breakpoint: an
// ARM-state one at its address, a Thumb one with bit 0 set, a data range
// with its address mask and access kinds; the interface's own pairs stay
// free; the program stops at the library's breakpoint; a refusal is the
// library's text.
TEST_F(GenericAR, ALibraryThatHandlesBreakpointsTakesThemOver)
{
  const Program p;
  Rig r(*this, [](GenericCortexAState &s) { s.handlesBreakpoints = true; });
  ASSERT_NE(r.s, nullptr);
  r.connect();
  ASSERT_NE(r.d, nullptr);
  r.s->model->load(Program::loadAddress, p.image);
  ARMTargetInterfaceRegisters *regs = r.t.registers();
  regs->writeRegister(16, 0x000001D3u);
  regs->writeRegister(15, p.symbol("_start"));
  const uint32_t func = p.symbol("func"), thumb = p.symbol("thumb_part") & ~1u;
  ARMBreakpoint *arm = r.t.setBreakpoint(func, 4, 0, 0xFFFFFFFFu, 0, 0x24, false);
  ARMBreakpoint *t16 = r.t.setBreakpoint(thumb, 2, 0, 0xFFFFFFFFu, 0, 0x4, false);
  ARMBreakpoint *data = r.t.setBreakpoint(0x60031000u, 16, 0, 0xFFFFFFFFu, 0, 0x10, false);
  ASSERT_TRUE(arm && t16 && data);
  EXPECT_EQ(r.s->executionBreakpoints, (std::vector<uint32_t>{func, thumb | 1u}));
  ASSERT_EQ(r.s->dataBreakpoints.size(), 1u);
  EXPECT_EQ(r.s->dataBreakpoints[0].address, 0x60031000u);
  EXPECT_EQ(r.s->dataBreakpoints[0].addressMask, 15u);
  EXPECT_EQ(r.s->dataBreakpoints[0].access, 7 + 0x10);
  EXPECT_EQ(r.d->usedBreakpointPairs, 0u);
  EXPECT_EQ(r.d->usedWatchpointPairs, 0u);
  r.t.go();
  int stopped = 0;
  QElapsedTimer clock;
  clock.start();
  while (!stopped && clock.elapsed() < 30000)
    r.t.pollStop(&stopped);
  ASSERT_TRUE(stopped) << "the library's breakpoint was not reached in 30 s";
  EXPECT_EQ(regs->readRegister(15), func);
  EXPECT_EQ(r.d->stopReason(), 0);
  r.t.deleteBreakpoint(arm);
  EXPECT_EQ(r.s->clearedExecution, std::vector<uint32_t>{func});
  r.t.deleteBreakpoint(data);
  EXPECT_EQ(r.s->clearedData, std::vector<uint32_t>{0x60031000u});
  r.t.deleteBreakpoint(t16);
  r.s->refuseBreakpoints = true;
  try {
    delete r.t.setBreakpoint(func, 4, 0, 0xFFFFFFFFu, 0, 0x24, false);
    ADD_FAILURE() << "a refused breakpoint was set";
  } catch (const DebuggerBreakpointFailure &e) {
    EXPECT_EQ(e.message, "the test probe has no breakpoint left");
  }
  r.t.disconnect();
}

#endif
