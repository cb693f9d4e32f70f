// The Cortex-A9 on a DAP laid out as the part's is: the AHB-AP to system
// memory at AP 0 and the APB-AP to the debug block at AP 1.  The native
// leaf finds both, runs the debug registers through the APB-AP and moves
// memory through the AHB-AP or the core as its regions say, keeping the
// core's caches and the bus in step.  The programs' words are the
// encodings arm-none-eabi-as gives for the instructions in the comments.
#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "ARMBaseSimulator.h"
#include "CortexAV7DebugModel.h"
#include "DebugWireModel.h"
#include "TarvikARMv7ARDebugInterface.h"

namespace {

const uint32_t VAR = 0x60003000u;

// mov r2, #0x60000000; add r2, r2, #0x3000
// loop: add r5, r5, #1; str r5, [r2]; ldr r6, [r2, #0x40]; str r6, [r2, #0x80]; b loop
const uint32_t counting[] = {0xE3A02206u, 0xE2822A03u, 0xE2855001u, 0xE5825000u,
                             0xE5926040u, 0xE5826080u, 0xEAFFFFFAu};

// mov r2, #0x60000000; add r2, r2, #0x3000
// mrc p15, 0, r1, c1, c0, 0; orr r1, r1, #4; orr r1, r1, #0x1000; mcr p15, 0, r1, c1, c0, 0
// mov r0, #0x5A; str r0, [r2]; ldr r3, [r2, #0x40]
// loop: ldr r4, [r2, #0x40]; str r4, [r2, #0x80]; add r5, r5, #1; b loop
const uint32_t caching[] = {0xE3A02206u, 0xE2822A03u, 0xEE111F10u, 0xE3811004u, 0xE3811A01u,
                            0xEE011F10u, 0xE3A0005Au, 0xE5820000u, 0xE5923040u, 0xE5924040u,
                            0xE5824080u, 0xE2855001u, 0xEAFFFFFBu};

template <size_t N> void loadProgram(CortexAV7DebugModel &model, const uint32_t (&code)[N])
{
  for (size_t i = 0; i < N; ++i)
    model.store(0x100 + 4 * uint32_t(i), code[i]);
  ARMRegisters &r = model.machine().registerFile;
  r.values[16] = 0x1D3;
  r.setRegisterValue(13, 0x60008000u);
  r.setRegisterValue(15, 0x100);
}

// The model behind a two-AP DAP and a leaf connected to it.
struct Rig
{
  explicit Rig(CortexAV7DebugModel &m, bool swd) : model(m), wire(&m.systemBus(), CortexAV7DebugModel::ahbIDR)
  {
    wire.addAccessPort(&model, CortexAV7DebugModel::apbIDR);
    ARMD_initPinOperations(&state, &wire);
    ARMDConfig config;
    config.configFlags = swd ? ARMD_SWDMode : 0;
    state.operations.ARMD_open(&state, "wire", &config, nullptr);
    TarvikADIv5DebugInterface::Host adi;
    adi.logText = [this](const QString &l) { lines << l; };
    ARMv7ARDebugInterface::Host host;
    host.output = [this](const QString &l) { lines << l; };
    leaf = std::make_unique<TarvikARMv7ARDebugInterface>(&state, adi, host);
    leaf->connect(true, false);
  }
  uint64_t ahbAccesses() const { return wire.memoryAccessesThrough(0); }
  CortexAV7DebugModel &model;
  DebugWireModel wire;
  ARMDState state;
  QStringList lines;
  std::unique_ptr<TarvikARMv7ARDebugInterface> leaf;
};

uint32_t word(const uint8_t *b) { return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24; }

} // namespace

class CortexAAHB : public ::testing::TestWithParam<bool>
{
};

TEST_P(CortexAAHB, FindsBothAccessPortsAndIdentifiesTheCoreThroughTheAPBAP)
{
  CortexAV7DebugModel model;
  loadProgram(model, counting);
  model.advance(100);
  Rig rig(model, GetParam());
  const QString log = rig.lines.join("\n");
  SCOPED_TRACE(log.toStdString());
  EXPECT_EQ(rig.leaf->ahbAPNumber, 0);
  EXPECT_EQ(rig.leaf->apbAPNumber, 1);
  EXPECT_TRUE(rig.lines.contains("AP 0 0x24770011 AHB-AP Rev 2 Little Endian"));
  EXPECT_TRUE(rig.lines.contains("AP 1 0x24770002 APB-AP Rev 2 Little Endian"));
  // The ROM table comes from the APB-AP's BASE, the debug block behind it.
  EXPECT_TRUE(rig.lines.contains("ROM Table 0x80000000"));
  EXPECT_TRUE(rig.lines.contains("Cortex-A9 r2p0"));
  EXPECT_EQ(rig.leaf->coreDebugBase, CortexAV7DebugModel::DEBUG_BASE);
  rig.leaf->stop();
  ASSERT_TRUE(model.halted());
  const uint32_t *at = model.registersAtHalt();
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(rig.leaf->coreRegisters().registerValue(i), at[i]) << "r" << i;
}

TEST_P(CortexAAHB, ReadsAndWritesMemoryWhileTheCoreRuns)
{
  CortexAV7DebugModel model;
  loadProgram(model, counting);
  model.store(VAR + 0x40, 0x1234u);
  model.advance(200);
  Rig rig(model, GetParam());
  ARMv7ARDebugInterface &a9 = rig.leaf->core();
  ASSERT_FALSE(model.halted());
  const uint64_t itr = model.itrExecuted, ahb = rig.ahbAccesses();
  uint8_t bytes[12] = {};
  a9.readMemory(VAR, 12, bytes);
  EXPECT_EQ(word(bytes), model.fetch(VAR));
  EXPECT_NE(word(bytes), 0u); // the program has counted
  EXPECT_EQ(word(bytes + 8), model.fetch(VAR + 8));
  // A running core takes no instructions: the bus moved the data.
  EXPECT_EQ(model.itrExecuted, itr);
  EXPECT_GT(rig.ahbAccesses(), ahb);
  // The running program copies what the bus wrote.
  a9.writeWord(VAR + 0x40, 0xC0FFEE00u);
  EXPECT_EQ(model.fetch(VAR + 0x40), 0xC0FFEE00u);
  bool stopped = false;
  for (int i = 0; i < 5; ++i)
    a9.pollStopped(stopped);
  EXPECT_FALSE(stopped);
  EXPECT_EQ(a9.peekWord(VAR + 0x80), 0xC0FFEE00u);
  EXPECT_EQ(model.itrExecuted, itr);
  // Unaligned and odd lengths come back as the memory holds them.
  const uint8_t pattern[7] = {0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07};
  a9.writeMemory(VAR + 0x103, 7, pattern);
  uint8_t back[7] = {}, there[7] = {};
  a9.readMemory(VAR + 0x103, 7, back);
  ASSERT_TRUE(model.systemBus().readBytes(VAR + 0x103, 7, there));
  EXPECT_EQ(0, memcmp(back, pattern, 7));
  EXPECT_EQ(0, memcmp(there, pattern, 7));
  a9.writeHalfword(VAR + 0x112, 0xBEEF);
  EXPECT_EQ(model.fetch(VAR + 0x110) >> 16, 0xBEEFu);
  EXPECT_EQ(a9.readHalfword(VAR + 0x112), 0xBEEFu);
}

INSTANTIATE_TEST_SUITE_P(Transports, CortexAAHB, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return std::string(info.param ? "SWD" : "JTAG"); });

// Which path an access takes: the AHB-AP unless the first region holding
// the address leaves its unit size out; never the AHB-AP when none is set.
TEST(CortexAAHBPaths, RegionsAndUnitSizesChooseTheBusOrTheCore)
{
  struct Region
  {
    uint32_t mask;
    bool ranged;
    uint32_t start, length;
  };
  struct Case
  {
    const char *name;
    std::vector<Region> regions;
    uint32_t address, length; // length 2: readHalfword; otherwise readMemory
    bool throughAHB;
    bool noAHB = false;
  };
  const std::vector<Case> cases = {
      {"no region, word", {}, VAR, 4, true},
      {"no region, byte", {}, VAR + 1, 1, true},
      {"bytes only, word", {{1, false, 0, 0}}, VAR, 4, false},
      {"bytes only, byte", {{1, false, 0, 0}}, VAR + 1, 1, true},
      {"bytes only, halfword", {{1, false, 0, 0}}, VAR + 2, 2, false},
      {"bytes only, eight words", {{1, false, 0, 0}}, VAR, 32, false},
      {"halfwords and words, byte", {{6, true, VAR, 0x100}}, VAR + 3, 1, false},
      {"halfwords and words, halfword", {{6, true, VAR, 0x100}}, VAR + 2, 2, true},
      {"halfwords and words, word", {{6, true, VAR, 0x100}}, VAR + 4, 4, true},
      {"outside the region", {{1, true, VAR, 0x100}}, VAR + 0x100, 4, true},
      {"last byte of the region", {{1, true, VAR, 0x100}}, VAR + 0xFC, 4, false},
      {"first region decides", {{4, true, VAR, 0x100}, {1, false, 0, 0}}, VAR, 4, true},
      {"second region past the first", {{4, true, VAR, 0x100}, {1, false, 0, 0}}, VAR + 0x1000, 4, false},
      {"same bounds take the new mask", {{4, true, VAR, 0x100}, {1, true, VAR, 0x100}}, VAR, 4, false},
      {"no AHB-AP", {}, VAR, 4, false, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    CortexAV7DebugModel model;
    loadProgram(model, counting);
    for (uint32_t i = 0; i < 0x400; i += 4)
      model.store(VAR + i, 0x01020304u * (i + 1));
    model.advance(3);
    Rig rig(model, false);
    rig.leaf->stop();
    for (const Region &r : c.regions) {
      if (r.ranged)
        rig.leaf->useAHBRegion(r.mask, true, r.start, r.length);
      else
        EXPECT_TRUE(rig.leaf->setDebugInterfaceProperty("use_adiv5_AHB", r.mask));
    }
    if (c.noAHB)
      EXPECT_TRUE(rig.leaf->setDebugInterfaceProperty("set_adiv5_AHB_ap_num", 0xFFFFFFFFu));
    const uint64_t itr = model.itrExecuted, ahb = rig.ahbAccesses();
    std::vector<uint8_t> got(c.length), want(c.length);
    ASSERT_TRUE(model.systemBus().readBytes(c.address, c.length, want.data()));
    if (c.length == 2) {
      const uint32_t h = rig.leaf->readHalfword(c.address);
      got[0] = uint8_t(h);
      got[1] = uint8_t(h >> 8);
    } else {
      rig.leaf->readMemory(c.address, c.length, got.data());
    }
    EXPECT_EQ(got, want);
    // (The bus path executes instructions too, reading SCTLR for the
    // cache upkeep; the core path never touches the AHB-AP.)
    EXPECT_EQ(rig.ahbAccesses() > ahb, c.throughAHB);
    if (!c.throughAHB)
      EXPECT_GT(model.itrExecuted, itr);
  }
}

// The AHB-AP does not see the core's data cache: the leaf cleans the lines
// of a read and cleans and invalidates those of a write while the core is
// halted, and invalidates the instruction cache's lines after a write.
TEST(CortexAAHBCaches, TheBusAndTheCoreSeeTheSameMemory)
{
  CortexAV7DebugModel model;
  loadProgram(model, caching);
  model.store(VAR, 0x11u);
  model.store(VAR + 0x40, 0x22u);
  model.store(VAR + 0x80, 0x33u);
  model.advance(100);
  // The program's stores sit in dirty lines: memory still holds the old
  // words.
  ASSERT_TRUE(model.lineDirty(VAR));
  ASSERT_EQ(model.fetch(VAR), 0x11u);
  ASSERT_EQ(model.coreView(VAR), 0x5Au);
  ASSERT_TRUE(model.lineCached(VAR + 0x40));
  Rig rig(model, false);
  ARMv7ARDebugInterface &a9 = rig.leaf->core();
  a9.stop();
  ASSERT_TRUE(model.halted());
  const uint64_t ahb = rig.ahbAccesses();
  uint8_t b[4];
  a9.readMemory(VAR, 4, b);
  EXPECT_EQ(word(b), 0x5Au);
  EXPECT_GT(rig.ahbAccesses(), ahb);
  EXPECT_EQ(model.fetch(VAR), 0x5Au);
  EXPECT_FALSE(model.lineDirty(VAR));
  EXPECT_EQ(a9.peekWord(VAR + 0x80), 0x22u); // the loop's copy

  // Written on the bus alone, the core would keep its stale line.
  ASSERT_TRUE(model.systemBus().writeWord(VAR + 0x40, 0x99u));
  ASSERT_EQ(model.coreView(VAR + 0x40), 0x22u);
  model.cacheOperations.clear();
  a9.writeWord(VAR + 0x40, 0x77u);
  EXPECT_EQ(model.fetch(VAR + 0x40), 0x77u);
  EXPECT_EQ(model.coreView(VAR + 0x40), 0x77u);
  using Op = std::pair<uint32_t, uint32_t>;
  const std::vector<Op> &ops = model.cacheOperations;
  EXPECT_NE(std::find(ops.begin(), ops.end(), Op{0xE1, VAR + 0x40}), ops.end()); // clean and invalidate
  EXPECT_NE(std::find(ops.begin(), ops.end(), Op{0x51, VAR + 0x40}), ops.end()); // instruction line
  EXPECT_NE(std::find_if(ops.begin(), ops.end(), [](const Op &o) { return o.first == 0x56; }), ops.end());

  // A write that covers part of a dirty line keeps the line's other bytes.
  a9.go();
  bool stopped = false;
  for (int i = 0; i < 3; ++i)
    a9.pollStopped(stopped);
  a9.stop();
  ASSERT_TRUE(model.lineDirty(VAR + 0x80));
  EXPECT_EQ(model.coreView(VAR + 0x80), 0x77u);
  const uint8_t two[2] = {0xAB, 0xCD};
  a9.writeMemory(VAR + 0x86, 2, two);
  EXPECT_EQ(model.fetch(VAR + 0x80), 0x77u);
  EXPECT_EQ(model.coreView(VAR + 0x84) >> 16, 0xCDABu);
  EXPECT_EQ(a9.peekWord(VAR + 0x80), 0x77u);

  // A breakpoint written over the bus into cached code is what the core
  // fetches.
  const uint32_t loop = 0x100 + 9 * 4;
  ASSERT_TRUE(model.lineCached(loop));
  a9.writeBreakpointInstruction(loop, 0xE1200070u, true); // bkpt #0
  EXPECT_EQ(model.fetch(loop), 0xE1200070u);
  EXPECT_EQ(model.coreView(loop), 0xE1200070u);
  a9.writeBreakpointInstruction(loop, caching[9], true);
  EXPECT_EQ(model.coreView(loop), caching[9]);
}
