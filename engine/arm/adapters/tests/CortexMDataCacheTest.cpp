// The Cortex-M leaf on a Cortex-M7 model with its data cache, over the
// debug wire: the debugger's accesses go beside the cache on the bus, so
// its reads must see what the core holds dirty in the cache and the core
// must see what the debugger wrote under a line it had cached.  The truth
// is the simulated core's own registers and the cache's contents.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ARMRegisters.h"
#include "CM3BaseSimulator.h"
#include "CortexMDataCache.h"
#include "CortexMDebugModel.h"
#include "DebugWireModel.h"
#include "TarvikARMv7MDebugInterface.h"

namespace {

// movs r0,#0; movs r1,#0x20; lsls r1,r1,#24 (r1 = 0x20000000); [adds r1,#off];
// loop: ldr r2,[r1,#0x40]; adds r0,#1; str r0,[r1]; b loop
std::vector<uint16_t> program(uint8_t offset)
{
  std::vector<uint16_t> code = {0x2000, 0x2120, 0x0609};
  if (offset)
    code.push_back(uint16_t(0x3100 | offset));
  const std::vector<uint16_t> loop = {0x6C0A, 0x3001, 0x6008, 0xE7FB};
  code.insert(code.end(), loop.begin(), loop.end());
  return code;
}

struct CacheRig
{
  CortexMDebugModel model;
  DebugWireModel wire{&model};
  ARMDState state;
  std::unique_ptr<TarvikARMv7MDebugInterface> leaf;
  uint32_t counter; // where the core stores its count

  static CortexMDebugModel::Options options(bool enabled)
  {
    CortexMDebugModel::Options o;
    o.dataCache = true;
    o.dataCacheEnabled = enabled;
    return o;
  }
  explicit CacheRig(uint8_t offset = 0, bool enabled = true) : model(options(enabled)), counter(0x20000000u + offset)
  {
    const uint32_t vectors[4] = {0x20001000u, 0x101u, 0x201u, 0x201u};
    model.writeBytes(0, sizeof vectors, reinterpret_cast<const uint8_t *>(vectors));
    const std::vector<uint16_t> code = program(offset);
    model.writeBytes(0x100, uint32_t(2 * code.size()), reinterpret_cast<const uint8_t *>(code.data()));
    model.setSystemReset(true);
    model.setSystemReset(false);
    ARMD_initPinOperations(&state, &wire);
    ARMDConfig config;
    config.configFlags = ARMD_SWDMode;
    state.operations.ARMD_open(&state, "wire", &config, nullptr);
    ARMv7MDebugInterface::Host host;
    host.stopTimeoutMs = 30000;
    leaf = std::make_unique<TarvikARMv7MDebugInterface>(&state, host, TarvikADIv5DebugInterface::Host{});
    leaf->connect(true, false);
    leaf->identify(true);
  }
  ARMDebugInterface &debug() { return *leaf; }
  // Runs the program a while, then halts it with its registers read.
  void runAndHalt(uint32_t steps)
  {
    debug().go();
    model.advance(steps);
    debug().stop();
    ARMRegisters cache(false);
    leaf->readRegister(0, cache);
  }
  uint32_t coreRegister(int n) { return model.machine().registerFile.values[n]; }
  // The word in memory behind the cache.
  uint32_t onTheBus(uint32_t address)
  {
    uint32_t v = 0;
    EXPECT_TRUE(model.readWord(address, v));
    return v;
  }
};

} // namespace

TEST(CortexMDataCache, TheLeafFindsTheCortexM7sDataCache)
{
  CacheRig rig;
  EXPECT_TRUE(rig.leaf->hasDCache);
  EXPECT_FALSE(rig.leaf->hasICache);
  EXPECT_TRUE(rig.leaf->dCacheEnabled);
  rig.runAndHalt(200);
  EXPECT_TRUE(rig.leaf->stateRead);
}

// Reads see the core's cached writes: the counter the core stored is dirty
// in the cache and stale on the bus, and the debugger reads the core's.
TEST(CortexMDataCache, ReadsSeeTheCoresCachedWrites)
{
  struct Case
  {
    const char *what;
    uint8_t offset;       // where in the RAM the counter lives
    uint32_t readAt, length; // the debugger's read
  };
  const Case cases[] = {
      {"a word read", 0, 0x20000000u, 4},
      {"a block read from the line's start", 0, 0x20000000u, 64},
      // 32 bytes from the middle of a line reach into the next one, where
      // the counter is: that line is cleaned too.
      {"a read ending in the next line", 0x20, 0x20000010u, 32},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    CacheRig rig(c.offset);
    rig.runAndHalt(300);
    const uint32_t count = rig.coreRegister(0);
    ASSERT_GT(count, 5u);
    bool dirty = false;
    ASSERT_TRUE(rig.model.dataCache()->holds(rig.counter, &dirty));
    ASSERT_TRUE(dirty);
    ASSERT_NE(rig.onTheBus(rig.counter), count) << "the bus is stale before the read";
    std::vector<uint8_t> bytes(c.length);
    if (c.length == 4) {
      EXPECT_EQ(rig.debug().peekWord(c.readAt), count);
    } else {
      rig.debug().readMemory(c.readAt, c.length, bytes.data());
      const uint32_t at = rig.counter - c.readAt;
      const uint32_t got = uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
                           uint32_t(bytes[at + 3]) << 24;
      EXPECT_EQ(got, count);
    }
    EXPECT_EQ(rig.onTheBus(rig.counter), count) << "the line was cleaned";
  }
}

// Writes by the debugger are seen by the core: the core has the line of
// 0x20000040 cached from its loads; after the debugger's write it loads
// the new word.
TEST(CortexMDataCache, TheCoreSeesTheDebuggersWrites)
{
  for (bool byWords : {true, false}) {
    SCOPED_TRACE(byWords ? "word write" : "block write");
    CacheRig rig;
    rig.runAndHalt(300);
    ASSERT_TRUE(rig.model.dataCache()->holds(0x20000040u));
    const uint32_t value = 0xCAFEF00Du;
    if (byWords) {
      rig.debug().writeWord(0x20000040u, value);
    } else {
      const uint8_t bytes[8] = {0x0D, 0xF0, 0xFE, 0xCA, 1, 2, 3, 4};
      rig.debug().writeMemory(0x20000040u, 8, bytes);
    }
    EXPECT_FALSE(rig.model.dataCache()->holds(0x20000040u)) << "the stale line is gone";
    rig.runAndHalt(300);
    EXPECT_EQ(rig.coreRegister(2), value) << "the core loaded the debugger's word";
  }
}

// A debugger write into a line the core holds dirty keeps the core's other
// bytes of that line: the line is cleaned before the write.
TEST(CortexMDataCache, AWriteKeepsTheCoresDirtyBytesOfTheLine)
{
  CacheRig rig;
  rig.runAndHalt(300);
  const uint32_t count = rig.coreRegister(0);
  rig.debug().writeWord(0x20000004u, 0x11223344u);
  EXPECT_EQ(rig.onTheBus(0x20000004u), 0x11223344u);
  EXPECT_EQ(rig.onTheBus(0x20000000u), count) << "the core's counter survived";
  EXPECT_EQ(rig.debug().peekWord(0x20000000u), count);
}

// The whole cache by set and way: every dirty line reaches the bus and
// nothing stays cached.
TEST(CortexMDataCache, CleanAndInvalidateBySetAndWay)
{
  CacheRig rig;
  rig.runAndHalt(300);
  const uint32_t count = rig.coreRegister(0);
  ASSERT_TRUE(rig.model.dataCache()->holds(rig.counter));
  rig.leaf->cleanInvalidateDataCache();
  EXPECT_FALSE(rig.model.dataCache()->holds(rig.counter));
  EXPECT_FALSE(rig.model.dataCache()->holds(0x20000040u));
  EXPECT_EQ(rig.onTheBus(rig.counter), count);
  rig.leaf->cleanInvalidateDataCacheLines(0x20000000u, 64);
  EXPECT_EQ(rig.onTheBus(rig.counter), count);
}

// With the cache off the core writes through to the bus and the debugger
// reads the same without any upkeep.
TEST(CortexMDataCache, ACacheThatIsOffNeedsNothing)
{
  CacheRig rig(0, false);
  EXPECT_FALSE(rig.leaf->dCacheEnabled);
  rig.runAndHalt(300);
  const uint32_t count = rig.coreRegister(0);
  EXPECT_FALSE(rig.model.dataCache()->holds(rig.counter));
  EXPECT_EQ(rig.onTheBus(rig.counter), count);
  EXPECT_EQ(rig.debug().peekWord(rig.counter), count);
}
