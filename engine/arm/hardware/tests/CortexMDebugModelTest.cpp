// The Cortex-M model against the register definitions of the architecture
// manual and the identification tables of the Cortex-M3 r2p1 technical
// reference manual.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "CM3BaseSimulator.h"
#include "CortexMDebugModel.h"

namespace {

const uint32_t KEY = 0xA05F0000u;
const uint32_t C_DEBUGEN = 1, C_HALT = 2, C_STEP = 4;
const uint32_t S_REGRDY = 1u << 16, S_HALT = 1u << 17, S_RETIRE_ST = 1u << 24, S_RESET_ST = 1u << 25;

uint32_t rd(CortexMDebugModel &m, uint32_t address)
{
  uint32_t v = 0xDEADBEEFu;
  EXPECT_TRUE(m.readWord(address, v)) << std::hex << address;
  return v;
}

void wr(CortexMDebugModel &m, uint32_t address, uint32_t value)
{
  EXPECT_TRUE(m.writeWord(address, value)) << std::hex << address;
}

// Vector table (SP 0x20001000, reset 0x100, HardFault 0x200) and halfwords
// of Thumb code at 0x100; an endless loop at 0x200.
void load(CortexMDebugModel &m, const std::vector<uint16_t> &code)
{
  const uint32_t vectors[4] = {0x20001000u, 0x101u, 0x201u, 0x201u};
  ASSERT_TRUE(m.writeBytes(0, sizeof vectors, reinterpret_cast<const uint8_t *>(vectors)));
  ASSERT_TRUE(m.writeBytes(0x100, uint32_t(2 * code.size()), reinterpret_cast<const uint8_t *>(code.data())));
  const uint16_t loop = 0xE7FE; // b .
  ASSERT_TRUE(m.writeBytes(0x200, 2, reinterpret_cast<const uint8_t *>(&loop)));
  m.setSystemReset(true);
  m.setSystemReset(false);
}

// movs r0,#0; movs r1,#0x20; lsls r1,r1,#24; 1: adds r0,#1; str r0,[r1]; b 1b
const std::vector<uint16_t> kCounter = {0x2000, 0x2120, 0x0609, 0x3001, 0x6008, 0xE7FC};

uint32_t readCoreRegister(CortexMDebugModel &m, uint32_t regsel)
{
  wr(m, CortexMDebugModel::DCRSR, regsel);
  EXPECT_TRUE(rd(m, CortexMDebugModel::DHCSR) & S_REGRDY);
  return rd(m, CortexMDebugModel::DCRDR);
}

void writeCoreRegister(CortexMDebugModel &m, uint32_t regsel, uint32_t value)
{
  wr(m, CortexMDebugModel::DCRDR, value);
  wr(m, CortexMDebugModel::DCRSR, 0x10000u | regsel);
  EXPECT_TRUE(rd(m, CortexMDebugModel::DHCSR) & S_REGRDY);
}

void haltCore(CortexMDebugModel &m)
{
  wr(m, CortexMDebugModel::DHCSR, KEY | C_DEBUGEN | C_HALT);
  ASSERT_TRUE(rd(m, CortexMDebugModel::DHCSR) & S_HALT);
}

} // namespace

TEST(CortexMDebugModel, IdentificationValuesAreThoseOfACortexM3r2p1)
{
  CortexMDebugModel m;
  const struct
  {
    uint32_t address, value;
  } expected[] = {
      // ROM table entries and end marker.
      {0xE00FF000u, 0xFFF0F003u}, {0xE00FF004u, 0xFFF02003u}, {0xE00FF008u, 0xFFF03003u},
      {0xE00FF00Cu, 0xFFF01003u}, {0xE00FF010u, 0xFFF41003u}, {0xE00FF014u, 0xFFF42003u},
      {0xE00FF018u, 0x00000000u},
      // ROM table identification.
      {0xE00FFFD0u, 0x04}, {0xE00FFFD4u, 0}, {0xE00FFFD8u, 0}, {0xE00FFFDCu, 0}, {0xE00FFFE0u, 0xC3},
      {0xE00FFFE4u, 0xB4}, {0xE00FFFE8u, 0x0B}, {0xE00FFFECu, 0x00}, {0xE00FFFF0u, 0x0D}, {0xE00FFFF4u, 0x10},
      {0xE00FFFF8u, 0x05}, {0xE00FFFFCu, 0xB1},
      // SCS, DWT, FPB and ITM: peripheral IDs 0 to 2, component ID 1.
      {0xE000EFE0u, 0x00}, {0xE000EFE4u, 0xB0}, {0xE000EFE8u, 0x0B}, {0xE000EFF4u, 0xE0}, {0xE000EFD0u, 0x04},
      {0xE0001FE0u, 0x02}, {0xE0001FE4u, 0xB0}, {0xE0001FE8u, 0x3B}, {0xE0001FF4u, 0xE0},
      {0xE0002FE0u, 0x03}, {0xE0002FE4u, 0xB0}, {0xE0002FE8u, 0x2B}, {0xE0002FF4u, 0xE0},
      {0xE0000FE0u, 0x01}, {0xE0000FE4u, 0xB0}, {0xE0000FE8u, 0x3B}, {0xE0000FF4u, 0xE0},
      // TPIU and ETM are debug components (class 9).
      {0xE0040FE0u, 0x23}, {0xE0040FE4u, 0xB9}, {0xE0040FF4u, 0x90},
      {0xE0041FE0u, 0x24}, {0xE0041FE4u, 0xB9}, {0xE0041FF4u, 0x90},
      // CPUID: ARM, variant 2, Cortex-M3 (0xC23), revision 1.
      {0xE000ED00u, 0x412FC231u},
      // FP_CTRL: version 1, two literal and six code comparators, disabled.
      {0xE0002000u, 0x00000260u},
      // FP_REMAP: RMPSPT, remapping supported.
      {0xE0002004u, 0x20000000u},
      // DWT_CTRL: four comparators.
      {0xE0001000u, 0x40000000u},
  };
  for (const auto &e : expected)
    EXPECT_EQ(rd(m, e.address), e.value) << std::hex << e.address;
}

TEST(CortexMDebugModel, UnimplementedRegistersReadAsZeroAndUnmappedMemoryFaults)
{
  CortexMDebugModel m;
  // Beyond the eight FPB comparators, beyond the four DWT comparators, a
  // reserved word of the ROM table after the end marker, an absent
  // component in the private peripheral bus.
  for (uint32_t address : {0xE0002028u, 0xE0001060u, 0xE0001068u, 0xE00FF01Cu, 0xE0043000u, 0xE0043FF0u}) {
    wr(m, address, 0xFFFFFFFFu);
    EXPECT_EQ(rd(m, address), 0u) << std::hex << address;
  }
  uint32_t v;
  EXPECT_FALSE(m.readWord(0x60000000u, v));
  EXPECT_FALSE(m.writeWord(0x60000000u, 1));
  EXPECT_FALSE(m.readWord(0x20000002u, v)) << "word accesses must be aligned";
}

TEST(CortexMDebugModel, HaltingThroughDHCSRNeedsTheKeyAndDebugEnable)
{
  CortexMDebugModel m;
  load(m, kCounter);
  uint32_t s = rd(m, CortexMDebugModel::DHCSR);
  EXPECT_TRUE(s & S_RESET_ST) << "reset since the last read";
  EXPECT_FALSE(rd(m, CortexMDebugModel::DHCSR) & S_RESET_ST) << "S_RESET_ST clears on read";
  EXPECT_TRUE(m.instructionsExecuted() > 0) << "the core runs while polled";

  // Without DBGKEY nothing is written.
  wr(m, CortexMDebugModel::DHCSR, C_DEBUGEN | C_HALT);
  s = rd(m, CortexMDebugModel::DHCSR);
  EXPECT_EQ(s & 0xFFFFu, 0u);
  EXPECT_FALSE(s & S_HALT);
  // C_HALT without C_DEBUGEN does not halt.
  wr(m, CortexMDebugModel::DHCSR, KEY | C_HALT);
  EXPECT_FALSE(rd(m, CortexMDebugModel::DHCSR) & S_HALT);

  wr(m, CortexMDebugModel::DHCSR, KEY | C_DEBUGEN | C_HALT);
  s = rd(m, CortexMDebugModel::DHCSR);
  EXPECT_TRUE(s & S_HALT);
  EXPECT_EQ(s & 0xFFFFu, C_DEBUGEN | C_HALT);
  EXPECT_EQ(s >> 26, 0u) << "reserved bits read as zero";
  EXPECT_EQ(rd(m, CortexMDebugModel::DFSR) & 0x1Fu, 1u) << "DFSR.HALTED";
  const uint64_t executed = m.instructionsExecuted();
  rd(m, CortexMDebugModel::DHCSR);
  EXPECT_EQ(m.instructionsExecuted(), executed) << "a halted core does not run";
  EXPECT_FALSE(rd(m, CortexMDebugModel::DHCSR) & S_RETIRE_ST);

  // DFSR bits are cleared by writing ones.
  wr(m, CortexMDebugModel::DFSR, 1);
  EXPECT_EQ(rd(m, CortexMDebugModel::DFSR), 0u);

  // Clearing C_HALT restarts the core.
  wr(m, CortexMDebugModel::DHCSR, KEY | C_DEBUGEN);
  s = rd(m, CortexMDebugModel::DHCSR);
  EXPECT_FALSE(s & S_HALT);
  EXPECT_TRUE(s & S_RETIRE_ST);
  EXPECT_GT(m.instructionsExecuted(), executed);
  // The counter the program stores has advanced.
  uint32_t counter;
  ASSERT_TRUE(m.readWord(0x20000000u, counter));
  EXPECT_GT(counter, 0u);
}

TEST(CortexMDebugModel, RegisterTransferCoversEveryCoreRegister)
{
  CortexMDebugModel m;
  load(m, kCounter);
  haltCore(m);
  // r0-r12, LR, DebugReturnAddress, xPSR, MSP, PSP and the special
  // registers word (REGSEL 0b0010100).
  const struct
  {
    uint32_t regsel, value, readBack;
  } cases[] = {
      {0, 0x11111111u, 0x11111111u},  {1, 0x22222222u, 0x22222222u},  {2, 3, 3},   {3, 4, 4},
      {4, 5, 5},   {5, 6, 6},   {6, 7, 7},   {7, 8, 8},   {8, 9, 9},   {9, 10, 10},  {10, 11, 11}, {11, 12, 12},
      {12, 0xCAFEF00Du, 0xCAFEF00Du}, {14, 0xFFFFFFF9u, 0xFFFFFFF9u}, {15, 0x00000106u, 0x00000106u},
      {16, 0x81000000u, 0x81000000u}, {17, 0x20000800u, 0x20000800u}, {18, 0x20000400u, 0x20000400u},
      // PRIMASK 1, BASEPRI 0x40, FAULTMASK 0, CONTROL 0.
      {20, 0x00004001u, 0x00004001u},
  };
  for (const auto &c : cases)
    writeCoreRegister(m, c.regsel, c.value);
  for (const auto &c : cases)
    EXPECT_EQ(readCoreRegister(m, c.regsel), c.readBack) << "REGSEL " << c.regsel;
  // SP (REGSEL 13) is the main stack pointer while CONTROL.SPSEL is 0.
  EXPECT_EQ(readCoreRegister(m, 13), 0x20000800u);
  writeCoreRegister(m, 13, 0x20000900u);
  EXPECT_EQ(readCoreRegister(m, 17), 0x20000900u);
  // The core resumes from the written PC with the written r0 (0x106:
  // adds r0,#1 then str r0,[r1]).
  writeCoreRegister(m, 0, 41);
  writeCoreRegister(m, 1, 0x20000000u);
  writeCoreRegister(m, 16, 0x01000000u);
  wr(m, CortexMDebugModel::DHCSR, KEY | C_DEBUGEN | C_STEP);
  EXPECT_EQ(readCoreRegister(m, 0), 42u);
  EXPECT_EQ(readCoreRegister(m, 15), 0x108u) << "one instruction stepped";
  EXPECT_EQ(rd(m, CortexMDebugModel::DFSR) & 1u, 1u) << "a step ends with DFSR.HALTED";
  // Transfers while running are not made.
  wr(m, CortexMDebugModel::DHCSR, KEY | C_DEBUGEN);
  wr(m, CortexMDebugModel::DCRDR, 5);
  wr(m, CortexMDebugModel::DCRSR, 0x10000u);
  haltCore(m);
  EXPECT_NE(readCoreRegister(m, 0), 5u);
}

TEST(CortexMDebugModel, FloatingPointRegistersOfTheCortexM4)
{
  CortexMDebugModel::Options options;
  options.coreType = 17;
  CortexMDebugModel m(options);
  EXPECT_EQ(rd(m, 0xE000ED00u), 0x410FC241u);
  EXPECT_EQ(rd(m, 0xE000EFE0u), 0x0Cu) << "the Cortex-M4 SCS part number";
  load(m, kCounter);
  haltCore(m);
  for (uint32_t i = 0; i < 32; ++i)
    writeCoreRegister(m, 64 + i, 0x3F800000u + i);
  writeCoreRegister(m, 33, 0x03C00000u);
  for (uint32_t i = 0; i < 32; ++i)
    EXPECT_EQ(readCoreRegister(m, 64 + i), 0x3F800000u + i) << "S" << i;
  EXPECT_EQ(readCoreRegister(m, 33), 0x03C00000u);
}

TEST(CortexMDebugModel, FlashPatchComparatorsOfBothVersions)
{
  // Version 1: REPLACE selects the halfword; version 2: the address itself.
  for (int version : {0, 1}) {
    CortexMDebugModel::Options options;
    options.fpbVersion = version;
    CortexMDebugModel m(options);
    EXPECT_EQ(rd(m, CortexMDebugModel::FP_CTRL) >> 28, uint32_t(version));
    load(m, kCounter);
    haltCore(m);
    // A write without KEY does not enable the unit.
    wr(m, CortexMDebugModel::FP_CTRL, 1);
    EXPECT_EQ(rd(m, CortexMDebugModel::FP_CTRL) & 1u, 0u);
    wr(m, CortexMDebugModel::FP_CTRL, 3);
    EXPECT_EQ(rd(m, CortexMDebugModel::FP_CTRL) & 3u, 1u) << "KEY reads as zero";
    // Break on 0x10A (b 1b): bit 1 set, the upper halfword of its word.
    const uint32_t comp = version ? 0x10Au | 1u : 0x80000000u | 0x108u | 1u;
    wr(m, CortexMDebugModel::FP_COMP0 + 4, comp);
    EXPECT_EQ(rd(m, CortexMDebugModel::FP_COMP0 + 4), comp);
    wr(m, CortexMDebugModel::DFSR, 0x1F);
    wr(m, CortexMDebugModel::DHCSR, KEY | C_DEBUGEN);
    ASSERT_TRUE(rd(m, CortexMDebugModel::DHCSR) & S_HALT);
    EXPECT_EQ(readCoreRegister(m, 15), 0x10Au);
    EXPECT_EQ(rd(m, CortexMDebugModel::DFSR), 2u) << "DFSR.BKPT";
    if (!version) {
      // The lower halfword of the same word (0x108) does not match.
      wr(m, CortexMDebugModel::FP_COMP0 + 4, 0x40000000u | 0x108u | 1u);
      writeCoreRegister(m, 15, 0x106u);
      wr(m, CortexMDebugModel::DHCSR, KEY | C_DEBUGEN);
      ASSERT_TRUE(rd(m, CortexMDebugModel::DHCSR) & S_HALT);
      EXPECT_EQ(readCoreRegister(m, 15), 0x108u);
    }
  }
}

TEST(CortexMDebugModel, DataWatchpointAndCycleCounter)
{
  CortexMDebugModel m;
  load(m, kCounter);
  haltCore(m);
  // CYCCNT counts only with DEMCR.TRCENA and CYCCNTENA.
  wr(m, CortexMDebugModel::DWT_CYCCNT, 0);
  wr(m, CortexMDebugModel::DWT_CTRL, 1);
  wr(m, CortexMDebugModel::DHCSR, KEY | C_DEBUGEN);
  rd(m, CortexMDebugModel::DHCSR);
  haltCore(m);
  EXPECT_EQ(rd(m, CortexMDebugModel::DWT_CYCCNT), 0u);
  wr(m, CortexMDebugModel::DEMCR, 0x01000000u);
  const uint64_t before = m.instructionsExecuted();
  wr(m, CortexMDebugModel::DHCSR, KEY | C_DEBUGEN);
  rd(m, CortexMDebugModel::DHCSR);
  haltCore(m);
  const uint32_t cycles = rd(m, CortexMDebugModel::DWT_CYCCNT);
  EXPECT_EQ(cycles, uint32_t(m.instructionsExecuted() - before));
  EXPECT_GT(cycles, 0u);
  EXPECT_EQ(rd(m, CortexMDebugModel::DWT_PCSR), 0xFFFFFFFFu) << "PCSR reads all ones while halted";

  // A write watchpoint on the counter word, comparator 3.
  wr(m, CortexMDebugModel::DWT_COMP0 + 48, 0x20000000u);
  wr(m, CortexMDebugModel::DWT_COMP0 + 52, 2);
  wr(m, CortexMDebugModel::DWT_COMP0 + 56, 6);
  wr(m, CortexMDebugModel::DFSR, 0x1F);
  wr(m, CortexMDebugModel::DHCSR, KEY | C_DEBUGEN);
  ASSERT_TRUE(rd(m, CortexMDebugModel::DHCSR) & S_HALT);
  EXPECT_EQ(rd(m, CortexMDebugModel::DFSR), 4u) << "DFSR.DWTTRAP";
  EXPECT_EQ(readCoreRegister(m, 15), 0x10Au) << "halted after the store";
  EXPECT_EQ(rd(m, CortexMDebugModel::DWT_COMP0 + 56), (1u << 24) | 6u) << "MATCHED";
  EXPECT_EQ(rd(m, CortexMDebugModel::DWT_COMP0 + 56), 6u) << "MATCHED clears on read";
  // A read watchpoint on the same word does not match stores.
  wr(m, CortexMDebugModel::DWT_COMP0 + 56, 5);
  wr(m, CortexMDebugModel::DHCSR, KEY | C_DEBUGEN);
  for (int i = 0; i < 3; ++i)
    EXPECT_FALSE(rd(m, CortexMDebugModel::DHCSR) & S_HALT);
}

TEST(CortexMDebugModel, VectorCatchOfHardFaultAndReset)
{
  CortexMDebugModel m;
  // udf #0 with the UsageFault disabled: a forced HardFault.
  load(m, {0xDE00, 0xE7FE});
  haltCore(m);
  wr(m, CortexMDebugModel::DEMCR, 0x400u | 1u);
  EXPECT_EQ(rd(m, CortexMDebugModel::DEMCR), 0x401u);
  wr(m, CortexMDebugModel::DFSR, 0x1F);
  wr(m, CortexMDebugModel::DHCSR, KEY | C_DEBUGEN);
  ASSERT_TRUE(rd(m, CortexMDebugModel::DHCSR) & S_HALT);
  EXPECT_EQ(rd(m, CortexMDebugModel::DFSR), 8u) << "DFSR.VCATCH";
  EXPECT_EQ(readCoreRegister(m, 15), 0x200u) << "first instruction of the handler";
  EXPECT_EQ(readCoreRegister(m, 16) & 0x1FFu, 3u) << "IPSR: HardFault";
  EXPECT_TRUE(rd(m, 0xE000ED2Cu) & 0x40000000u) << "HFSR.FORCED";

  // VC_CORERESET: a reset through AIRCR halts before the first instruction.
  wr(m, CortexMDebugModel::DFSR, 0x1F);
  wr(m, 0xE000ED0Cu, 0x05FA0004u);
  const uint32_t s = rd(m, CortexMDebugModel::DHCSR);
  EXPECT_TRUE(s & S_HALT);
  EXPECT_TRUE(s & S_RESET_ST);
  EXPECT_EQ(rd(m, CortexMDebugModel::DFSR), 8u);
  EXPECT_EQ(readCoreRegister(m, 15), 0x100u);
  EXPECT_EQ(m.instructionsExecuted(), 0u);
}

TEST(CortexMDebugModel, ITMStimulusPortsNeedTheEnableBits)
{
  CortexMDebugModel m;
  EXPECT_EQ(rd(m, CortexMDebugModel::ITM_STIM0) & 1u, 1u) << "FIFOREADY";
  wr(m, CortexMDebugModel::ITM_STIM0 + 4, 0x41);
  EXPECT_TRUE(m.itmOutput().empty()) << "ITMENA clear";
  wr(m, CortexMDebugModel::ITM_TCR, 1);
  wr(m, CortexMDebugModel::ITM_TER, 0x2);
  wr(m, CortexMDebugModel::ITM_STIM0, 0x41);
  EXPECT_TRUE(m.itmOutput().empty()) << "port 0 not enabled";
  wr(m, CortexMDebugModel::ITM_STIM0 + 4, 0x44434241u);
  ASSERT_EQ(m.itmOutput().size(), 4u);
  EXPECT_EQ(m.itmOutput()[0], std::make_pair(1, uint8_t('A')));
  EXPECT_EQ(m.itmOutput()[3], std::make_pair(1, uint8_t('D')));
}

TEST(CortexMDebugModel, TheProgramsStimulusWritesFollowTheEnables)
{
  CortexMDebugModel m;
  // movs r1,#0xE0; lsls r1,r1,#24; movs r0,#0x41; strb r0,[r1,#4];
  // str r0,[r1]; b .
  load(m, {0x21E0, 0x0609, 0x2041, 0x7108, 0x6008, 0xE7FE});
  haltCore(m);
  wr(m, CortexMDebugModel::ITM_TCR, 1);
  wr(m, CortexMDebugModel::ITM_TER, 0x2); // port 1 only
  wr(m, CortexMDebugModel::DHCSR, KEY | C_DEBUGEN);
  rd(m, CortexMDebugModel::DHCSR);
  ASSERT_EQ(m.itmOutput().size(), 1u) << "one byte to port 1, none to the disabled port 0";
  EXPECT_EQ(m.itmOutput()[0], std::make_pair(1, uint8_t('A')));
}

TEST(CortexMDebugModel, ALockedUpCoreShowsS_LOCKUPAndCanBeHalted)
{
  CortexMDebugModel m;
  // cpsid f; udf: a fault that FAULTMASK keeps from escalating to
  // HardFault locks the core up.
  load(m, {0xB671, 0xDE00});
  wr(m, CortexMDebugModel::DHCSR, KEY | C_DEBUGEN);
  const uint32_t s = rd(m, CortexMDebugModel::DHCSR);
  EXPECT_TRUE(s & (1u << 19)) << "S_LOCKUP";
  EXPECT_FALSE(s & S_HALT);
  EXPECT_TRUE(m.lockedUp());
  wr(m, CortexMDebugModel::DHCSR, KEY | C_DEBUGEN | C_HALT);
  EXPECT_TRUE(rd(m, CortexMDebugModel::DHCSR) & S_HALT);
}
