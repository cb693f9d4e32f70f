// The XScale debug interface on the native engine, driving the XScale
// model through its pins: the handler download into the mini instruction
// cache, the stop at reset, the registers and memory through our handler,
// instruction and data breakpoints, stopping a running core, the vector
// line download on resume, and a core that never enters debug state.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <cstring>
#include <memory>
#include <vector>

#include "ARMBaseSimulator.h"
#include "HException.h"
#include "TarvikARMXScaleDebugInterface.h"
#include "XScaleDebugModel.h"
#include "XScaleHandlerImage.h"

#ifdef XSCALE_DEBUG_HANDLER
namespace {

// r0 counts, r1 = 2 * r0, the count stored at 0x2000 (ARM code at 0x100).
const uint32_t countingLoop[] = {0xE3A00000u, 0xE3A02A02u, 0xE2800001u, 0xE0801000u, 0xE5820000u, 0xEAFFFFFBu};

struct XScaleRig
{
  explicit XScaleRig(XScaleDebugModel::Options options = {}, QString handler = XSCALE_DEBUG_HANDLER) : model(options)
  {
    for (uint32_t i = 0; i < 6; ++i)
      model.writeWord(0x100 + 4 * i, countingLoop[i]);
    model.writeWord(0, 0xEA00003Eu); // b 0x100
    for (uint32_t i = 1; i < 8; ++i)
      model.writeWord(4 * i, 0xEAFFFFFEu); // b .
    ARMD_initPinOperations(&state, &model);
    ARMDConfig config;
    state.operations.ARMD_open(&state, "wire", &config, nullptr);
    TarvikARMXScaleDebugInterface::Host host;
    host.handlerFile = handler;
    host.resetTimeoutMs = 3000;
    host.stopTimeoutMs = 3000;
    debug = std::make_unique<TarvikARMXScaleDebugInterface>(&state, host);
    debug->setProperty("reset_delay", 0);
    debug->setProperty("post_reset_delay", 0);
  }
  // The handler loaded and the core stopped at the reset vector.
  void download()
  {
    debug->connect(true, false);
    debug->prepareReset();
  }
  uint32_t reg(int n) { return debug->registerBlock().values[n]; }
  XScaleDebugModel model;
  ARMDState state;
  std::unique_ptr<TarvikARMXScaleDebugInterface> debug;
};

template <class F> std::string failureOf(F f)
{
  try {
    f();
  } catch (const HException &e) {
    return e.message;
  }
  return "no failure";
}

} // namespace

TEST(XScaleOverWire, DownloadStopsAtResetWithTheMachinesRegisters)
{
  XScaleRig rig;
  rig.download();
  EXPECT_EQ(rig.debug->lastIdcode, XScaleDebugModel::pxa255Idcode);
  ASSERT_TRUE(rig.model.inDebugState());
  EXPECT_EQ(rig.model.lastEntry(), XScaleDebugModel::Reset);
  EXPECT_EQ(rig.debug->handlerVersion, 2);
  // The handler's lines are in the mini cache at its address, the vector
  // lines at 0 and 0xFFFF0000 with their branches to it.
  const XScaleHandlerImage image = XScaleHandlerImage::fromFile(XSCALE_DEBUG_HANDLER, QString());
  uint32_t line[8] = {};
  ASSERT_TRUE(rig.model.cacheLine(0xFEFFFC20u, line));
  uint32_t first = 0;
  std::memcpy(&first, image.code.constData(), 4);
  EXPECT_EQ(line[0], first);
  ASSERT_TRUE(rig.model.cacheLine(0, line));
  EXPECT_EQ(line[0], image.lowVectors[0]);
  ASSERT_TRUE(rig.model.cacheLine(0xFFFF0000u, line));
  EXPECT_EQ(line[0], image.highVectors[0]);
  EXPECT_EQ(rig.model.linesLoaded, image.cacheLines + 2);
  EXPECT_EQ(rig.model.linesRefused, 0);
  // The state the handler reported is the machine's at the reset.
  const uint32_t *at = rig.model.registersAtStop();
  for (int i = 0; i < 17; ++i)
    EXPECT_EQ(rig.reg(i), at[i]) << "register " << i;
  EXPECT_EQ(rig.reg(15), 0u);
  EXPECT_EQ(rig.reg(16) & 0x1F, 0x13u);
  const uint32_t *file = rig.model.fileAtStop();
  for (int i = 17; i < 37; ++i)
    if (i != 29 && i != 30) // the debug mode's r14 and SPSR are the abort bank's
      EXPECT_EQ(rig.reg(i), file[i]) << "banked register " << i;
  EXPECT_EQ(rig.debug->stopReason(), 2);
  EXPECT_EQ(rig.debug->vectorCatchCause(), 1u);
  // Debug register 5 (DCSR) got global enable through the handler.
  EXPECT_EQ(rig.model.dcsr() & 0xC0000000u, 0xC0000000u);
  EXPECT_EQ(rig.debug->readDebugControl(5), 0x80000000u);
}

TEST(XScaleOverWire, MemoryThroughTheHandler)
{
  XScaleRig rig;
  rig.download();
  std::vector<uint8_t> pattern(1030);
  for (size_t i = 0; i < pattern.size(); ++i)
    pattern[i] = uint8_t(i * 7 + 3);
  // Unaligned at both ends: bytes, words, bytes.
  rig.debug->writeMemory(0x3001, uint32_t(pattern.size()), pattern.data());
  for (size_t i = 0; i < pattern.size(); i += 97) {
    const uint32_t a = 0x3001 + uint32_t(i);
    EXPECT_EQ(uint8_t(rig.model.readWord(a & ~3u) >> (8 * (a & 3))), pattern[i]) << i;
  }
  std::vector<uint8_t> back(pattern.size(), 0);
  rig.debug->readMemory(0x3001, uint32_t(back.size()), back.data());
  EXPECT_EQ(back, pattern);
  EXPECT_TRUE(rig.debug->verifyMemory(0x3001, uint32_t(pattern.size()), pattern.data()));
  rig.model.writeWord(0x3100, 0xDEADBEEFu);
  EXPECT_FALSE(rig.debug->verifyMemory(0x3001, uint32_t(pattern.size()), pattern.data()));

  rig.debug->writeWord(0x4000, 0x12345678u);
  EXPECT_EQ(rig.model.readWord(0x4000), 0x12345678u);
  EXPECT_EQ(rig.debug->peekWord(0x4000), 0x12345678u);
  rig.debug->writeHalfword(0x4002, 0xABCDu);
  EXPECT_EQ(rig.model.readWord(0x4000), 0xABCD5678u);
  EXPECT_EQ(rig.debug->readHalfword(0x4002), 0xABCDu);
  EXPECT_EQ(rig.debug->readHalfword(0x4000), 0x5678u);
}

TEST(XScaleOverWire, RunsToAnInstructionBreakpointAndResumesWithWrittenRegisters)
{
  XScaleRig rig;
  rig.download();
  rig.debug->writeRegister(15, 0x100);
  rig.debug->writeRegister(16, 0xD3);
  rig.debug->writeRegister(13, 0x8000);
  rig.debug->writeRegister(5, 0x55555555u);
  std::unique_ptr<ARMXScaleBreakpoint> bp(rig.debug->setHardwareBreakpoint(0x10C, 4, 0, 0xFFFFFFFFu, 0, 0x4));
  bp->apply();
  EXPECT_EQ(rig.model.breakpointRegister(0), 0x10Du);
  rig.debug->go();
  EXPECT_FALSE(rig.debug->handlerRunning);
  ASSERT_TRUE(rig.debug->waitForDebugState(5000));
  EXPECT_EQ(rig.model.lastEntry(), XScaleDebugModel::InstructionBreakpoint);
  const uint32_t *at = rig.model.registersAtStop();
  EXPECT_EQ(at[15], 0x10Cu);
  for (int i = 0; i < 17; ++i)
    EXPECT_EQ(rig.reg(i), at[i]) << "register " << i;
  EXPECT_EQ(rig.reg(0), 1u);
  EXPECT_EQ(rig.reg(5), 0x55555555u) << "the written register went back to the core";
  EXPECT_EQ(rig.reg(13), 0x8000u);
  EXPECT_EQ(rig.reg(16) & 0xFF, 0xD3u);
  EXPECT_EQ(rig.debug->stopReason(), 0);
  // The breakpoint fires before its instruction: resuming on it stops at
  // once, nothing executed.
  rig.debug->go();
  ASSERT_TRUE(rig.debug->waitForDebugState(5000));
  EXPECT_EQ(rig.reg(15), 0x10Cu);
  EXPECT_EQ(rig.reg(0), 1u);
  EXPECT_EQ(rig.reg(1), 0xCDCDCDCDu) << "the simulated reset's filler";

  // Past it with runToAddress, which puts IBCR0 back, then once more round
  // the loop to the breakpoint.
  bp->lift();
  EXPECT_TRUE(rig.debug->runToAddress(0x110, 5000));
  EXPECT_EQ(rig.reg(15), 0x110u);
  EXPECT_EQ(rig.reg(1), 2u);
  EXPECT_EQ(rig.model.breakpointRegister(0), 0u);
  bp->apply();
  rig.debug->go();
  ASSERT_TRUE(rig.debug->waitForDebugState(5000));
  EXPECT_EQ(rig.reg(15), 0x10Cu);
  EXPECT_EQ(rig.reg(0), 2u);
  EXPECT_EQ(rig.reg(1), 2u);
  EXPECT_EQ(rig.model.readWord(0x2000), 1u);
  for (int i = 0; i < 17; ++i)
    EXPECT_EQ(rig.reg(i), rig.model.registersAtStop()[i]) << "register " << i;
}

TEST(XScaleOverWire, DataBreakpointAndStoppingARunningCore)
{
  XScaleRig rig;
  rig.download();
  rig.debug->writeRegister(15, 0x100);
  rig.debug->writeRegister(16, 0xD3);
  std::unique_ptr<ARMXScaleBreakpoint> watch(rig.debug->setHardwareBreakpoint(0x2000, 4, 0, 0xFFFFFFFFu, 0, 0x10));
  watch->apply();
  EXPECT_EQ(rig.model.breakpointRegister(4), 1u) << "DBCON: unit 0 on stores";
  rig.debug->go();
  ASSERT_TRUE(rig.debug->waitForDebugState(5000));
  EXPECT_EQ(rig.model.lastEntry(), XScaleDebugModel::DataBreakpoint);
  EXPECT_EQ(rig.debug->stopReason(), 1);
  EXPECT_EQ(rig.reg(15), 0x114u) << "the instruction after the store";
  EXPECT_EQ(rig.model.readWord(0x2000), 1u);
  watch->lift();

  rig.debug->go();
  rig.model.advance(1000);
  EXPECT_FALSE(rig.debug->isHalted());
  rig.debug->stop();
  EXPECT_TRUE(rig.debug->handlerRunning);
  EXPECT_EQ(rig.model.lastEntry(), XScaleDebugModel::ExternalBreak);
  const uint32_t *at = rig.model.registersAtStop();
  for (int i = 0; i < 17; ++i)
    EXPECT_EQ(rig.reg(i), at[i]) << "register " << i;
  EXPECT_GT(rig.reg(0), 100u);
  EXPECT_EQ(rig.model.readWord(0x2000) + (rig.reg(15) == 0x10Cu || rig.reg(15) == 0x110u ? 1 : 0), rig.reg(0))
      << "the count in memory is r0's but between the add and the store";
}

TEST(XScaleOverWire, ResumeLoadsChangedVectorsIntoTheCacheLine)
{
  XScaleRig rig;
  rig.download();
  // The program's own vectors change: the cache line follows on resume,
  // its first word still the branch to the handler.
  for (uint32_t i = 1; i < 8; ++i)
    rig.debug->writeWord(4 * i, 0xEA000000u + i);
  rig.debug->writeRegister(15, 0x100);
  rig.debug->writeRegister(16, 0xD3);
  const uint32_t branch = rig.debug->lowVectors[0];
  rig.debug->go();
  uint32_t line[8] = {};
  ASSERT_TRUE(rig.model.cacheLine(0, line));
  EXPECT_EQ(line[0], branch);
  for (uint32_t i = 1; i < 8; ++i) {
    EXPECT_EQ(line[i], 0xEA000000u + i);
    EXPECT_EQ(rig.debug->lowVectors[i], 0xEA000000u + i);
  }
  rig.debug->stop();
  EXPECT_EQ(rig.model.lastEntry(), XScaleDebugModel::ExternalBreak);
}

TEST(XScaleOverWire, VectorCatchStopsBeforeTheVector)
{
  XScaleRig rig;
  rig.download();
  rig.model.writeWord(0x200, 0xE7F000F0u); // an undefined instruction
  // Without the trap the core goes on into the vector (b .).
  rig.debug->setVectorCatch(0);
  rig.debug->writeRegister(15, 0x200);
  rig.debug->writeRegister(16, 0xD3);
  rig.debug->go();
  rig.model.advance(500);
  EXPECT_FALSE(rig.debug->isHalted());
  rig.debug->stop();
  EXPECT_EQ(rig.reg(15), 4u);
  EXPECT_EQ(rig.model.lastEntry(), XScaleDebugModel::ExternalBreak);
  // With the undefined-instruction trap (catch bit 1, DCSR bit 17).
  rig.debug->setVectorCatch(0x2);
  EXPECT_EQ(rig.model.dcsr() & 0x00FF0000u, 0x00030000u) << "the reset trap and the undefined trap";
  rig.debug->writeRegister(15, 0x200);
  rig.debug->writeRegister(16, 0xD3);
  rig.debug->go();
  ASSERT_TRUE(rig.debug->waitForDebugState(5000));
  EXPECT_EQ(rig.model.lastEntry(), XScaleDebugModel::VectorTrap);
  EXPECT_EQ(rig.reg(15), 4u);
  EXPECT_EQ(rig.reg(16) & 0x1F, 0x1Bu) << "in undefined mode";
  EXPECT_EQ(rig.reg(35), 0x204u) << "r14_und: the instruction after the undefined one";
  EXPECT_EQ(rig.debug->stopReason(), 2);
  EXPECT_EQ(rig.debug->vectorCatchCause(), 0x2u);
}

TEST(XScaleOverWire, RefusalsAndTimeOuts)
{
  {
    XScaleDebugModel::Options never;
    never.neverHalts = true;
    XScaleRig rig(never);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(failureOf([&] { rig.download(); }), "Debug monitor not responding");
    EXPECT_LT(clock.elapsed(), 60000);
  }
  {
    XScaleRig rig({}, "/nonexistent/XScaleDebugHandler.bin");
    rig.debug->connect(true, false);
    EXPECT_EQ(failureOf([&] { rig.debug->prepareReset(); }), "Cannot open file: /nonexistent/XScaleDebugHandler.bin");
  }
  {
    XScaleRig rig;
    rig.download();
    EXPECT_EQ(failureOf([&] { rig.debug->writeDebugControl(6, 0); }), "Cannot set debug register");
    // A handler of version 1 (high-vector word set) cannot give the control register.
    rig.debug->handlerVersion = 1;
    EXPECT_EQ(failureOf([&] { rig.debug->controlRegister(); }),
              "cannot get control register (incorrect debug handler version)");
  }
}

TEST(XScaleOverWire, WrongLineParityIsRefusedByTheCache)
{
  XScaleDebugModel model;
  ARMDState state;
  ARMD_initPinOperations(&state, &model);
  ARMDConfig config;
  state.operations.ARMD_open(&state, "wire", &config, nullptr);
  state.operations.ARMD_resetTAP(&state);
  state.operations.ARMD_runTestIdle(&state);
  const uint32_t words[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  state.operations.ARMD_xscaleLoadICache(&state, 0x1000, words, 1);
  uint32_t line[8] = {};
  ASSERT_TRUE(model.cacheLine(0x1000, line));
  EXPECT_EQ(line[7], 8u);
  state.operations.ARMD_xscaleInvalidateICache(&state, 0x1000, 1);
  EXPECT_FALSE(model.cacheLine(0x1000, line));
  // The same line with one parity bit wrong, scanned by hand.
  state.operations.ARMD_scanIRLong(&state, XScaleDebugModel::LDIC);
  uint8_t tdi[5] = {};
  for (int i = 0; i < 6; ++i)
    setScanBit(tdi, i, (0x3 >> i) & 1);
  for (int i = 0; i < 27; ++i)
    setScanBit(tdi, 6 + i, ((0x1000u >> 5) >> i) & 1);
  state.operations.ARMD_shiftInOut2(&state, 33, 1, tdi, nullptr, 4);
  for (int w = 0; w < 8; ++w) {
    uint8_t d[5] = {};
    for (int i = 0; i < 32; ++i)
      setScanBit(d, i, (uint32_t(w + 1) >> i) & 1);
    setScanBit(d, 32, w == 3 ? 0 : __builtin_parity(unsigned(w + 1)));
    state.operations.ARMD_shiftInOut2(&state, 33, 1, d, nullptr, 4);
  }
  EXPECT_FALSE(model.cacheLine(0x1000, line));
  EXPECT_EQ(model.linesRefused, 1);
}
#endif
