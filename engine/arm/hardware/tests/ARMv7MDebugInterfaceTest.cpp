// The Cortex-M debug interface on the model: comparator allocation and its
// refusals, stop reasons, vector-catch causes, halting in bounded time.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QStringList>
#include <memory>
#include <vector>

#include "ARMBreakpoint.h"
#include "ARMRegisters.h"
#include "ARMv7MBreakpoint.h"
#include "ARMv7MDebugInterface.h"
#include "CortexMDebugModel.h"
#include "DebuggerBreakpointFailure.h"
#include "HException.h"

namespace {

// Each test builds a simulated Cortex-M with a small Thumb program in memory and drives it through
// the debug interface, then checks registers, memory, DFSR-based stop reasons or comparator
// numbers. The constructor loads vectors and code, resets the model, and identifies the core, so a
// test body starts with a known debug unit but a core that may already have run. Tests therefore
// stop or reset the core before relying on its state. Breakpoints handed out by the interface are
// owned by the test, and destroying one returns its comparator.
struct Rig
{
  // Declared before debug, which keeps a pointer to it, so that the interface is destroyed first.
  // The host callbacks capture this, so a Rig has to stay where it was constructed.
  CortexMDebugModel model;
  QStringList lines;
  int idleCalls = 0;
  std::unique_ptr<ARMv7MDebugInterface> debug;
  // The default program counts in RAM: 0x100 to 0x104 set r0 to 0 and r1 to 0x20000000, 0x106 adds
  // 1 to r0, 0x108 stores r0 at [r1], and 0x10A branches back to 0x106.
  explicit Rig(const CortexMDebugModel::Options &options = CortexMDebugModel::Options(),
               const std::vector<uint16_t> &code = {0x2000, 0x2120, 0x0609, 0x3001, 0x6008, 0xE7FC})
      : model(options)
  {
    // Initial SP, then the reset, NMI and HardFault handlers. Bit 0 marks Thumb code, so 0x101
    // starts execution at 0x100 and 0x201 enters the endless loop at 0x200.
    const uint32_t vectors[4] = {0x20001000u, 0x101u, 0x201u, 0x201u};
    model.writeBytes(0, sizeof vectors, reinterpret_cast<const uint8_t *>(vectors));
    model.writeBytes(0x100, uint32_t(2 * code.size()), reinterpret_cast<const uint8_t *>(code.data()));
    const uint16_t loop = 0xE7FE;
    model.writeBytes(0x200, 2, reinterpret_cast<const uint8_t *>(&loop));
    // The reset pulse has to follow the writes, because the core takes its SP and PC from the
    // vector table at reset.
    model.setSystemReset(true);
    model.setSystemReset(false);
    ARMv7MDebugInterface::Host host;
    host.output = [this](const QString &line) { lines << line; };
    host.idle = [this]() { ++idleCalls; };
    host.stopTimeoutMs = 200;
    debug = std::make_unique<ARMv7MDebugInterface>(&model, host);
    debug->identify(true);
  }
  // Uses a new register cache for each call, so a value from before a step or run cannot be
  // returned.
  uint32_t reg(int n)
  {
    ARMRegisters cache(false);
    debug->readRegister(n, cache);
    return cache.values[n];
  }
};

// Turns a refusal into its text for comparison. Other exception types pass through and fail the
// test.
std::string failureOf(const std::function<void()> &call)
{
  try {
    call();
  } catch (const DebuggerBreakpointFailure &failure) {
    return failure.message;
  }
  return "(no failure)";
}

} // namespace

TEST(ARMv7MDebugInterface, HaltsStepsAndMovesRegisters)
{
  Rig r;
  r.debug->stop();
  EXPECT_TRUE(r.debug->isHalted());
  EXPECT_GT(r.idleCalls, 0) << "the idle callback runs in the polling loop";
  // Starts at the add and sets both registers by hand, so the result does not depend on how far
  // the program ran before the stop. The first step makes r0 99 + 1 = 100, and the second stores
  // it.
  r.debug->writeRegister(15, 0x106);
  r.debug->writeRegister(0, 99);
  r.debug->writeRegister(1, 0x20000000u);
  r.debug->step();
  EXPECT_EQ(r.reg(15), 0x108u);
  EXPECT_EQ(r.reg(0), 100u);
  r.debug->step();
  uint32_t stored;
  ASSERT_TRUE(r.model.readWord(0x20000000u, stored));
  EXPECT_EQ(stored, 100u);
  EXPECT_EQ(r.debug->stopReason(), 0);
  // Run to the store.
  EXPECT_TRUE(r.debug->runToAddress(0x108 | 1, 200));
  // The run leaves 0x10A, branches to 0x106 and halts on reaching the store. Bit 0 of the
  // requested address is the Thumb bit and does not appear in the PC.
  EXPECT_EQ(r.reg(15), 0x108u);
}

TEST(ARMv7MDebugInterface, CoreThatNeverHaltsEndsWithTheMessage)
{
  CortexMDebugModel::Options options;
  options.neverHalts = true;
  Rig r(options);
  QElapsedTimer timer;
  timer.start();
  try {
    r.debug->stop();
    FAIL() << "stopped";
  } catch (const HException &e) {
    EXPECT_EQ(e.message, "Cannot stop processor");
  }
  // A generous bound over the 200 ms stop timeout, so a slow machine does not fail the test but an
  // endless poll does.
  EXPECT_LT(timer.elapsed(), 5000);
  // Here a timeout is a false result, whereas stop() throws.
  EXPECT_FALSE(r.debug->waitForDebugState(50));
}

TEST(ARMv7MDebugInterface, FPBComparatorValuesOfBothVersions)
{
  Rig v1;
  // Version 1 holds a word address and selects the halfword in the top bits: 0x10A has bit 1 set,
  // giving 0x80000000 | 0x108 | 1. The lower halfword at 0x108 gives 0x40000000 instead, and the
  // second argument supplies enable bit 0.
  EXPECT_EQ(v1.debug->fpbComparatorValue(0x0000010Au, true), 0x80000109u);
  EXPECT_EQ(v1.debug->fpbComparatorValue(0x00000108u, true), 0x40000109u);
  EXPECT_EQ(v1.debug->fpbComparatorValue(0x00000108u, false), 0x40000108u);
  CortexMDebugModel::Options options;
  // The field counts from zero, so 1 means FPB version 2. That version holds the full address with
  // the enable bit: 0x2000010A | 1.
  options.fpbVersion = 1;
  Rig v2(options);
  EXPECT_EQ(v2.debug->fpbComparatorValue(0x2000010Au, true), 0x2000010Bu);
}

TEST(ARMv7MDebugInterface, ComparatorAllocationAndRefusals)
{
  Rig r;
  r.debug->stop();
  std::vector<std::unique_ptr<ARMBreakpoint>> keep;
  // Six FPB comparators, then the refusal.
  for (int i = 0; i < 6; ++i) {
    keep.emplace_back(r.debug->setHardwareBreakpoint(0x100 + 2 * i, 2, 0, 0xFFFFFFFFu, 0, 4));
    EXPECT_EQ(static_cast<ARMv7MBreakpoint *>(keep.back().get())->comparator(), i);
  }
  // The request is refused although the DWT comparators are still free: a code-region address does
  // not fall back to them.
  EXPECT_EQ(failureOf([&] { r.debug->setHardwareBreakpoint(0x200, 2, 0, 0xFFFFFFFFu, 0, 4); }),
            "Not enough hardware instruction breakpoints");
  // Freeing one makes it available again.
  keep.erase(keep.begin() + 2);
  keep.emplace_back(r.debug->setHardwareBreakpoint(0x200, 2, 0, 0xFFFFFFFFu, 0, 4));
  // The freed comparator 2 is reused, since the other five are still held by keep.
  EXPECT_EQ(static_cast<ARMv7MBreakpoint *>(keep.back().get())->comparator(), 2);

  // An execute breakpoint above the code region on FPB version 1 takes a
  // DWT comparator with function 4.
  std::unique_ptr<ARMBreakpoint> sram(r.debug->setHardwareBreakpoint(0x20000100u, 2, 0, 0xFFFFFFFFu, 0, 4));
  auto *dataBp = dynamic_cast<ARMv7MDataBreakpoint *>(sram.get());
  ASSERT_NE(dataBp, nullptr);
  EXPECT_EQ(dataBp->function(), 4u);
  EXPECT_EQ(dataBp->comparator(), 3) << "the highest free comparator first";
  // Gives comparator 3 back, which the value watch below depends on.
  sram.reset();

  // A DWT mask ignores low address bits, so a range must be a power of two long and aligned to its
  // length. Length 3 breaks the first rule, and address 0x20000002 with length 4 the second.
  EXPECT_EQ(failureOf([&] { r.debug->setHardwareBreakpoint(0x20000000u, 3, 0, 0xFFFFFFFFu, 0, 0x10); }),
            "Invalid ranged hardware breakpoint length");
  EXPECT_EQ(failureOf([&] { r.debug->setHardwareBreakpoint(0x20000002u, 4, 0, 0xFFFFFFFFu, 0, 0x10); }),
            "Invalid ranged hardware breakpoint address");
  // Mask 0xFFFFFFFF ignores the value and mask 0 compares all of it. A partial mask such as 0xFF
  // is refused.
  EXPECT_EQ(failureOf([&] { r.debug->setHardwareBreakpoint(0x20000000u, 4, 5, 0xFF, 0, 0x10); }),
            "Masked data values not supported");
  // The model's comparator 1 keeps DATAVMATCH: value matching is there.
  EXPECT_TRUE(r.debug->dwtValueMatch == false);
  // Value matching is still reported as absent after identification and becomes available with
  // this call, so it must precede the value watch.
  r.debug->completeReset();
  EXPECT_TRUE(r.debug->dwtValueMatch);
  std::unique_ptr<ARMBreakpoint> value(r.debug->setHardwareBreakpoint(0x20000000u, 4, 7, 0, 0, 0x10));
  EXPECT_NE(static_cast<ARMv7MBreakpoint *>(value.get())->comparator(), 1) << "comparator 1 holds the value";
  // Comparators 2 and 0 are free, but a second value watch also needs comparator 1, which is
  // taken.
  EXPECT_EQ(failureOf([&] { r.debug->setHardwareBreakpoint(0x20000004u, 4, 8, 0, 0, 0x10); }),
            "Not enough hardware data breakpoints");
  std::vector<std::unique_ptr<ARMBreakpoint>> data;
  // Comparators 3 went to the value watch, 1 holds its value: 2 and 0 left.
  data.emplace_back(r.debug->setHardwareBreakpoint(0x20000010u, 4, 0, 0xFFFFFFFFu, 0, 0x8));
  data.emplace_back(r.debug->setHardwareBreakpoint(0x20000020u, 4, 0, 0xFFFFFFFFu, 0, 0x18));
  // Access type 0x8 is a read and gives DWT function 5; 0x18 adds the write bit 0x10 and gives
  // function 7.
  EXPECT_EQ(dynamic_cast<ARMv7MDataBreakpoint *>(data[0].get())->function(), 5u);
  EXPECT_EQ(dynamic_cast<ARMv7MDataBreakpoint *>(data[1].get())->function(), 7u);
  EXPECT_EQ(failureOf([&] { r.debug->setHardwareBreakpoint(0x20000030u, 4, 0, 0xFFFFFFFFu, 0, 0x10); }),
            "Not enough hardware data breakpoints");
}

TEST(ARMv7MDebugInterface, HardwareBreakpointAndWatchpointStops)
{
  Rig r;
  r.debug->stop();
  std::unique_ptr<ARMBreakpoint> bp(r.debug->setHardwareBreakpoint(0x10A, 2, 0, 0xFFFFFFFFu, 0, 4));
  bp->apply();
  uint32_t comp;
  ASSERT_TRUE(r.model.readWord(0xE0002008u, comp));
  EXPECT_EQ(comp, 0x80000109u);
  r.debug->writeRegister(15, 0x100);
  r.debug->go();
  ASSERT_TRUE(r.debug->waitForDebugState(200));
  EXPECT_EQ(r.debug->stopReason(), 0);
  EXPECT_EQ(r.reg(15), 0x10Au);
  bool ignored = false;
  EXPECT_TRUE(bp->shouldStop(0x10A, ignored));
  // Lifting clears the enable bit in the comparator, so the next go() can run on to the store.
  bp->lift();
  ASSERT_TRUE(r.model.readWord(0xE0002008u, comp));
  EXPECT_EQ(comp & 1u, 0u);

  // A write watchpoint on the counter.
  std::unique_ptr<ARMBreakpoint> watch(r.debug->setHardwareBreakpoint(0x20000000u, 4, 0, 0xFFFFFFFFu, 0, 0x10));
  watch->apply();
  r.debug->go();
  ASSERT_TRUE(r.debug->waitForDebugState(200));
  EXPECT_EQ(r.debug->stopReason(), 1) << "stopped by a data breakpoint";
  // Asking reads the comparator's function register, which clears MATCHED, so the answer can be
  // had once per stop. The address argument of 0 does not prevent the match.
  EXPECT_TRUE(watch->shouldStop(0, ignored));
  EXPECT_FALSE(watch->shouldStop(0, ignored)) << "MATCHED was cleared by the read";
}

TEST(ARMv7MDebugInterface, HardFaultVectorCatchGivesReasonTwoAndCause0x400)
{
  // cpsid i; svc #0: the SVC is masked and escalates to a forced HardFault.
  Rig r(CortexMDebugModel::Options(), {0xB672, 0xDF00, 0xE7FE});
  // The program ran into the fault while identified: reset it first.
  r.debug->resetAndHalt(0);
  r.debug->completeReset();
  // Bit 10 of DEMCR, VC_HARDERR, halts on HardFault entry. The PC is then the handler's first
  // instruction, 0x200.
  r.debug->setVectorCatch(0x400);
  r.debug->go();
  ASSERT_TRUE(r.debug->waitForDebugState(200));
  EXPECT_EQ(r.debug->stopReason(), 2);
  EXPECT_EQ(r.debug->vectorCatchCause(), 0x400u);
  EXPECT_EQ(r.reg(15), 0x200u);

  // An undefined instruction with the UsageFault disabled: forced HardFault
  // with UNDEFINSTR in the usage fault status, 0x400 + 0x80.
  Rig u(CortexMDebugModel::Options(), {0xDE00, 0xE7FE});
  u.debug->resetAndHalt(0);
  u.debug->setVectorCatch(0x400);
  u.debug->go();
  ASSERT_TRUE(u.debug->waitForDebugState(200));
  EXPECT_EQ(u.debug->stopReason(), 2);
  EXPECT_EQ(u.debug->vectorCatchCause(), 0x480u);
}

TEST(ARMv7MDebugInterface, ResetAndHaltStopsAtTheResetVector)
{
  Rig r;
  r.debug->resetAndHalt(0);
  EXPECT_TRUE(r.debug->isHalted());
  EXPECT_EQ(r.reg(15), 0x100u);
  EXPECT_EQ(r.reg(13), 0x20001000u);
  // The count restarts at reset, so zero shows that the core halted before its first instruction.
  EXPECT_EQ(r.model.instructionsExecuted(), 0u);
}

TEST(ARMv7MDebugInterface, VectorCatchWinsOverADataBreakpointInDFSR)
{
  Rig r;
  r.debug->stop();
  // DFSR reads VCATCH and DWTTRAP together.
  r.model.overrideWord(0xE000ED30u, 0x0Cu);
  EXPECT_EQ(r.debug->stopReason(), 2);
  r.model.overrideWord(0xE000ED30u, 0x06u);
  EXPECT_EQ(r.debug->stopReason(), 1) << "DWTTRAP wins over BKPT";
  r.model.overrideWord(0xE000ED30u, 0x02u);
  EXPECT_EQ(r.debug->stopReason(), 0);
}

TEST(ARMv7MDebugInterface, AnExecuteBreakpointAboveTheCodeRegionWithFPBVersion2)
{
  CortexMDebugModel::Options options;
  options.fpbVersion = 1;
  Rig r(options);
  r.debug->stop();
  // The same request on FPB version 1 takes a DWT comparator, because that version cannot hold an
  // address in SRAM.
  std::unique_ptr<ARMBreakpoint> b(r.debug->setHardwareBreakpoint(0x20000100u, 2, 0, 0xFFFFFFFFu, 0, 4));
  EXPECT_NE(dynamic_cast<ARMv7MInstructionBreakpoint *>(b.get()), nullptr) << "an FPB comparator";
  EXPECT_TRUE(r.debug->canSetBreakpointAt(0x20000100u, 2));
}

TEST(ARMv7MDebugInterface, ETMIdentificationAndAnEmptyETB)
{
  CortexMDebugModel::Options options;
  options.withETB = true;
  Rig r(options);
  EXPECT_EQ(r.debug->etbBase, 0xE0042000u);
  EXPECT_TRUE(r.debug->etbIsCoreSightETB);
  EXPECT_EQ(r.debug->identifyETM(), 10) << "ETMIDR 0x...24.: ETMv3.4";
  // An ETMv1: ETMCCR bit 31 clear and bits 30:28 zero.
  r.model.overrideWord(0xE0041004u, 0x00000000u);
  EXPECT_EQ(r.debug->identifyETM(), 0);
  // Nothing captured: nothing read, and capture stays on.
  r.debug->startETBCapture(0, 0);
  EXPECT_TRUE(r.debug->readETBCapture().empty());
  uint32_t ctl = 0;
  ASSERT_TRUE(r.model.readWord(0xE0042020u, ctl));
  EXPECT_EQ(ctl, 1u);
  uint32_t none[1];
  EXPECT_TRUE(r.debug->readDebugFIFO(0xE0042010u, 0, none)) << "a FIFO read of no words";
}

// Serial wire bytes by the ITM packet protocol of the ARMv7-M architecture:
// a PC sample (0x17, 0x08001000 | 1), 'A' on port 0 and 'B' on port 1.  The
// core's own ITM at 0xE0000000 sends DWT packets; an ITM found elsewhere
// sends only software packets and timestamps, so the same header bytes
// give no PC sample there.
TEST(ARMv7MDebugInterface, AnITMAwayFromTheCoreDecodesOnlySoftwarePackets)
{
  // In a source header, bits 1:0 give the payload size, bit 2 marks a hardware packet and bits 7:3
  // give the port or packet number. 0x17 is hardware packet 2 with four bytes; 0x09 is port 1 with
  // one byte.
  const uint8_t stream[] = {0x17, 0x00, 0x10, 0x00, 0x08, 0x01, 0x41, 0x09, 0x42};
  const struct
  {
    uint32_t itmBase;
    bool pcSample;
  } cases[] = {{0xE0000000u, true}, {0, true}, {0xE0044000u, false}, {0x80010000u, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.itmBase);
    Rig r;
    r.debug->itmBase = c.itmBase;
    r.debug->clearPCSamples();
    QString console;
    r.debug->decodeSerialWire(stream, sizeof stream, &console);
    // The same in all four cases: even where the PC sample is dropped, its four payload bytes must
    // be consumed, or they would be taken for headers. Port 1 goes to the records, not the
    // console.
    EXPECT_EQ(console, QStringLiteral("A"));
    const std::vector<SimulatorTraceRecord> &records = r.debug->pcSampleList();
    ASSERT_EQ(records.size(), c.pcSample ? 2u : 1u);
    if (c.pcSample) {
      EXPECT_EQ(records[0].word[0], 0u) << "kind: an executed instruction";
      // The payload is 0x08001000; the record carries it with the Thumb bit set.
      EXPECT_EQ(records[0].word[1], 0x08001001u);
    }
    // Records keep stream order, so the port 1 record is last with or without a PC sample before
    // it.
    const SimulatorTraceRecord &port1 = records.back();
    EXPECT_EQ(port1.word[0], 4u) << "kind: instrumentation";
    EXPECT_EQ(port1.word[1], 1u) << "port";
    EXPECT_EQ(port1.word[2], 1u) << "size";
    EXPECT_EQ(port1.word[3], 0x42u);
  }
}
