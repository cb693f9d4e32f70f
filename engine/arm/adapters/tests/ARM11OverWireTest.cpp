// The ARM11 debug interface on the native engine, driving the ARM1136
// scan-chain model through its pins: identification, halting through
// DSCR with the registers read through the ITR, resuming (bounded),
// breakpoint and watchpoint pairs, memory through the core and reset.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QStringList>
#include <memory>

#include "ARM11ScanChainModel.h"
#include "ARMBaseSimulator.h"
#include "DebuggerBreakpointFailure.h"
#include "HException.h"
#include "TarvikARM11DebugInterface.h"

namespace {

struct ARM11Rig
{
  explicit ARM11Rig(ARMv6DebugInterface::Host host = {}, ARM11ScanChainModel::Options options = {})
      : model(options)
  {
    ARMD_initPinOperations(&state, &model);
    ARMDConfig config;
    state.operations.ARMD_open(&state, "wire", &config, nullptr);
    host.output = [this](const QString &line) { log << line; };
    debug = std::make_unique<TarvikARM11DebugInterface>(&state, host);
    // r0 counts, r1 = 2 * r0, the count stored at 0x2000.
    const uint32_t code[] = {0xE3A00000u, 0xE3A02A02u, 0xE2800001u, 0xE0801000u, 0xE5820000u, 0xEAFFFFFBu};
    for (uint32_t i = 0; i < 6; ++i)
      model.store(0x100 + 4 * i, code[i]);
    model.store(0, 0xEA00003Eu); // b 0x100
    ARMRegisters &r = model.machine().registerFile;
    r.values[16] = 0xD3;
    for (int i = 0; i <= 12; ++i)
      r.setRegisterValue(i, 0x01010101u * uint32_t(i + 1));
    r.setRegisterValue(13, 0x8000);
    r.setRegisterValue(14, 0x1230);
    r.setRegisterValue(15, 0x100);
  }
  ARM11ScanChainModel model;
  ARMDState state;
  QStringList log;
  std::unique_ptr<TarvikARM11DebugInterface> debug;
};

template <class F> std::string failureOf(F f)
{
  try {
    f();
  } catch (const DebuggerBreakpointFailure &e) {
    return e.message;
  } catch (const HException &e) {
    return e.message;
  }
  return "no failure";
}

} // namespace

TEST(ARM11OverWire, ConnectsHaltsAndReadsTheRegisters)
{
  ARM11Rig rig;
  rig.model.advance(211);
  rig.debug->connect(true, false);
  EXPECT_EQ(rig.debug->lastIdcode, ARM11ScanChainModel::idcodeValue);
  EXPECT_TRUE(rig.log.contains("WRPs 2 BRPs 6"));
  EXPECT_EQ(rig.debug->numBreakpointPairs, 6);
  EXPECT_TRUE(rig.model.debugRegister(1) & 0x4000u) << "halting mode";
  rig.debug->stop();
  ASSERT_TRUE(rig.model.halted());
  const uint32_t *expected = rig.model.registersAtHalt();
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(rig.debug->coreRegisters().registerValue(i), expected[i]) << "r" << i;
  EXPECT_EQ(rig.debug->coreRegisters().values[16], expected[16]);
  EXPECT_NE(expected[0], 0x01010101u);
  const uint32_t r0 = expected[0];
  rig.debug->coreRegisters().setRegisterValue(0, r0 + 300);
  const uint64_t before = rig.model.instructionsExecuted();
  rig.debug->go();
  EXPECT_FALSE(rig.model.halted());
  rig.debug->stop();
  const uint32_t now = rig.debug->coreRegisters().registerValue(0);
  EXPECT_GT(now, r0 + 300);
  EXPECT_LE(now, r0 + 300 + uint32_t(rig.model.instructionsExecuted() - before));
  EXPECT_EQ(rig.debug->coreRegisters().registerValue(13), 0x8000u);
}

TEST(ARM11OverWire, BreakpointAndWatchpointPairsAndRunToAddress)
{
  ARM11Rig rig;
  rig.debug->connect(true, false);
  rig.debug->stop();
  {
    std::unique_ptr<ARMv6Breakpoint> thumb(rig.debug->setHardwareBreakpoint(0x1002, 2, 0, 0xFFFFFFFFu, 0, 0x4));
    EXPECT_EQ(thumb->control(), 0x187u);
    std::unique_ptr<ARMv6Breakpoint> half(rig.debug->setHardwareBreakpoint(0x2002, 2, 0, 0xFFFFFFFFu, 0, 0x10));
    EXPECT_EQ((half->control() >> 5) & 0xF, 0xCu);
    EXPECT_EQ(failureOf([&] { delete rig.debug->setHardwareBreakpoint(0x2000, 4, 1, 0, 0, 0x8); }),
              "Data valued breakpoints not supported");
  }
  std::unique_ptr<ARMv6Breakpoint> bp(rig.debug->setHardwareBreakpoint(0x110, 4, 0, 0xFFFFFFFFu, 0, 0x24));
  EXPECT_EQ(bp->control(), 0x1E7u);
  bp->apply();
  rig.debug->go();
  ASSERT_TRUE(rig.debug->waitForDebugState(5000));
  EXPECT_EQ(rig.debug->coreRegisters().registerValue(15), 0x110u);
  EXPECT_EQ(rig.debug->stopReason(), 0);
  bp->lift();
  std::unique_ptr<ARMv6Breakpoint> wp(rig.debug->setHardwareBreakpoint(0x2000, 4, 0, 0xFFFFFFFFu, 0, 0x10));
  wp->apply();
  rig.debug->go();
  ASSERT_TRUE(rig.debug->waitForDebugState(5000));
  EXPECT_EQ(rig.debug->stopReason(), 1);
  EXPECT_EQ(rig.debug->coreRegisters().registerValue(15), 0x114u);
  wp->lift();
  ASSERT_TRUE(rig.debug->runToAddress(0x10C, 5000));
  EXPECT_EQ(rig.debug->coreRegisters().registerValue(15), 0x10Cu);
  EXPECT_EQ(rig.model.debugRegister(80), 0u) << "pair 0 cleared";
}

TEST(ARM11OverWire, MemoryThroughTheCoreAndResetAndStop)
{
  ARM11Rig rig;
  for (uint32_t i = 0; i < 8; ++i)
    rig.model.store(0x3000 + 4 * i, 0xC0DE0000u + i);
  rig.debug->connect(true, false);
  rig.debug->stop();
  uint32_t words[8] = {};
  ASSERT_TRUE(rig.debug->readMemoryWords(0x3000, 8, words));
  for (uint32_t i = 0; i < 8; ++i)
    EXPECT_EQ(words[i], 0xC0DE0000u + i);
  rig.debug->writeWord(0x3100, 0x600DF00Du);
  EXPECT_EQ(rig.model.fetch(0x3100), 0x600DF00Du);
  rig.debug->writeHalfword(0x3102, 0xBEEF);
  EXPECT_EQ(rig.model.fetch(0x3100), 0xBEEFF00Du);
  rig.debug->go();
  rig.debug->resetAndStop(1);
  EXPECT_TRUE(rig.model.halted());
  EXPECT_EQ(rig.debug->coreRegisters().values[16] & 0x1F, 0x13u);
  // Reset again while halted (as a download does): the registers are read
  // again after it, not kept from before, and memory goes through the core.
  rig.debug->writeRegister(15, 0x3000u);
  rig.debug->resetAndStop(1);
  EXPECT_TRUE(rig.model.halted());
  EXPECT_EQ(rig.debug->coreRegisters().registerValue(15), rig.model.registersAtHalt()[15]);
  EXPECT_NE(rig.debug->coreRegisters().registerValue(15), 0x3000u);
  const uint32_t after = 0xAFAFAFAFu;
  ASSERT_TRUE(rig.debug->writeMemoryWords(0x3200, 1, &after));
  EXPECT_EQ(rig.model.fetch(0x3200), after);
}

TEST(ARM11OverWire, ACoreThatNeverRestartsOrHaltsIsReportedInTime)
{
  ARMv6DebugInterface::Host host;
  host.stopTimeoutMs = 300;
  {
    ARM11ScanChainModel::Options options;
    options.neverRestarts = true;
    ARM11Rig rig(host, options);
    rig.debug->connect(true, false);
    rig.debug->stop();
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(failureOf([&] { rig.debug->go(); }), "Cannot restart processor");
    EXPECT_LT(timer.elapsed(), 30000);
  }
  ARM11ScanChainModel::Options options;
  options.neverHalts = true;
  ARM11Rig rig(host, options);
  rig.debug->connect(true, false);
  EXPECT_EQ(failureOf([&] { rig.debug->stop(); }), "Cannot stop processor");
}
