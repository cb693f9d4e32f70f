// The ARM register set as a cache in front of a core's debug interface.
#include <gtest/gtest.h>

#include <vector>

#include "ARMDebugInterface.h"
#include "ARMRegisters.h"
#include "ARMTargetInterfaceRegisters.h"

namespace {

// A core whose registers live behind the debug interface.
class FakeCore : public ARMDebugInterface
{
public:
  void readRegister(int number, ARMRegisters &cache) override
  {
    reads.push_back(number);
    cache.values[number] = core[number];
  }
  void writeRegister(int number, uint32_t value) override
  {
    writes.push_back(number);
    core[number] = value;
  }
  void writeWord(uint32_t, uint32_t) override {}
  void writeHalfword(uint32_t, uint32_t) override {}
  uint32_t readHalfword(uint32_t) override { return 0; }
  uint32_t peekWord(uint32_t) override { return 0; }

  uint32_t core[40] = {};
  std::vector<int> reads, writes;
};

TEST(ARMTargetInterfaceRegisters, CacheInFrontOfTheDebugInterface)
{
  FakeCore core;
  core.core[3] = 0x33;
  core.core[15] = 0x8000;
  ARMTargetInterfaceRegisters registers(&core);
  EXPECT_EQ(registers.values[3], 0u);
  EXPECT_EQ(registers.readRegister(3), 0x33u);
  EXPECT_EQ(registers.values[3], 0x33u);
  EXPECT_EQ(registers.readPC(), 0x8000u);
  registers.writeRegister(5, 0x55);
  EXPECT_EQ(core.core[5], 0x55u);
  EXPECT_EQ(registers.values[5], 0x55u);
  registers.writePC(0x9000);
  EXPECT_EQ(core.core[15], 0x9000u);
  EXPECT_EQ(core.reads, (std::vector<int>{3, 15}));
  EXPECT_EQ(core.writes, (std::vector<int>{5, 15}));
  // Numbers outside the set never reach the debug interface.
  EXPECT_EQ(registers.readRegister(40), 0u);
  registers.writeRegister(41, 1);
  EXPECT_EQ(core.reads.size(), 2u);
  EXPECT_EQ(core.writes.size(), 2u);
  // Without a debug interface it is a plain register set.
  ARMTargetInterfaceRegisters plain;
  plain.writeRegister(2, 7);
  EXPECT_EQ(plain.readRegister(2), 7u);
}

// The target interfaces set the process-wide flag before they make their
// register sets, which then number as the flag said.
TEST(ARMTargetInterfaceRegisters, NumberingFromTheFlagAtConstruction)
{
  const bool saved = ARMRegisters::armStateFlag();
  ARMRegisters::setARMStateFlag(false);
  ARMTargetInterfaceRegisters mProfile;
  ARMRegisters::setARMStateFlag(true);
  ARMTargetInterfaceRegisters armState;
  ARMRegisters::setARMStateFlag(saved);
  EXPECT_FALSE(mProfile.hasARMState());
  EXPECT_EQ(mProfile.registerCount(), 30);
  EXPECT_STREQ(mProfile.registerName(18), "sp_process");
  EXPECT_TRUE(armState.hasARMState());
  EXPECT_EQ(armState.registerCount(), 40);
  EXPECT_STREQ(armState.registerName(18), "r9_fiq");
  ARMTargetInterfaceRegisters copy(mProfile);
  EXPECT_FALSE(copy.hasARMState());
}

} // namespace
