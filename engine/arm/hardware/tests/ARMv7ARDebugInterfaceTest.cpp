// The Cortex-A/R debug interface on the Cortex-A9 debug block model behind
// its APB-AP: identification, halting with the PC offsets, the banked
// registers, memory through the core in Fast mode, vector catch,
// breakpoint and watchpoint pairs, cache upkeep and the refusals.
#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

#include "ARMBaseSimulator.h"
#include "ARMv7ARDebugInterface.h"
#include "CortexAV7DebugModel.h"
#include "DebuggerBreakpointFailure.h"
#include "HException.h"

namespace {

// Runs a debug interface against a modelled Cortex-A9 and compares what it reports with the
// model's own state. A rig owns the model, the interface that drives it and the text lines the
// interface puts out. A test stores code words, sets the registers with start, calls identify,
// then stops the core and works on it while it is halted. Values are checked from both ends:
// through the interface's register cache and memory calls, and directly in the model's register
// file and memory. The interface holds a pointer to the model, so it is declared last and
// destroyed first.
struct A9Rig
{
  // Any output handler in the host passed in is replaced by one that appends to lines. The handler
  // captures this, so a rig must stay where it was constructed.
  explicit A9Rig(ARMv7ARDebugInterface::Host host = {}, CortexAV7DebugModel::Options options = {})
      : model(options)
  {
    host.output = [this](const QString &line) { lines << line; };
    debug = std::make_unique<ARMv7ARDebugInterface>(&model, host);
  }
  void code(uint32_t address, std::initializer_list<uint32_t> words)
  {
    for (uint32_t w : words) {
      model.store(address, w);
      address += 4;
    }
  }
  // Halfwords are split low byte first, as a little-endian core fetches them: 0x3001 is loaded as
  // 01 30.
  void thumbCode(uint32_t address, std::initializer_list<uint16_t> halves)
  {
    std::vector<uint8_t> bytes;
    for (uint16_t h : halves) {
      bytes.push_back(uint8_t(h));
      bytes.push_back(uint8_t(h >> 8));
    }
    model.load(address, bytes);
  }
  // Gives each register a value that can be recognised after a halt, such as r2 = 0x03030303 and
  // r10_fiq = 0xF000000A, so a read from the wrong register or bank shows. The CPSR is 0xD3,
  // Supervisor mode with IRQ and FIQ masked; Thumb adds the T bit, giving 0xF3.
  void start(uint32_t pc, bool thumb = false)
  {
    ARMRegisters &r = model.machine().registerFile;
    r.values[16] = 0x000000D3u | (thumb ? 0x20u : 0u);
    for (int i = 0; i <= 12; ++i)
      r.setRegisterValue(i, 0x01010101u * uint32_t(i + 1));
    r.setRegisterValue(13, 0x60008000u);
    r.setRegisterValue(14, 0x1230);
    r.setRegisterValue(15, pc);
    // Number 17 with a mode stands for that mode's SPSR, here Supervisor's; below, mode 0x11 is
    // FIQ and 0x12 is IRQ.
    r.values[ARMRegisters::bankedNumberInMode(17, 0x13)] = 0x600001D0u;
    for (int i = 8; i <= 14; ++i)
      r.values[ARMRegisters::bankedNumberInMode(i, 0x11)] = 0xF0000000u + uint32_t(i);
    r.values[ARMRegisters::bankedNumberInMode(17, 0x11)] = 0x200000D1u;
    r.values[ARMRegisters::bankedNumberInMode(13, 0x12)] = 0x60007000u;
  }
  CortexAV7DebugModel model;
  QStringList lines;
  std::unique_ptr<ARMv7ARDebugInterface> debug;
};

// r0 counts, r1 = 2 * r0, the count stored at 0x2000.
void countingLoop(A9Rig &rig)
{
  // The loop proper is 0x108 to 0x114: add at 0x108, doubling at 0x10C, store at 0x110, branch
  // back at 0x114. The two moves before it run once, so r0 only grows afterwards. Other tests rely
  // on these addresses.
  rig.code(0x100, {0xE3A00000u, 0xE3A02A02u, 0xE2800001u, 0xE0801000u, 0xE5820000u, 0xEAFFFFFBu});
}

// Returns the message of the exception f throws, or "no failure". Callers delete the breakpoint
// inside f, so one that is created after all is not leaked.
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

// Expects 1 from the lock status register: the lock exists (bit 0) and is not engaged (bit 1). Bit
// 14 of DBGDSCR is the halting debug enable, without which breakpoints would not halt the core.
TEST(ARMv7ARDebugInterface, IdentifiesTheCortexA9)
{
  A9Rig rig;
  rig.debug->identify(true);
  EXPECT_TRUE(rig.lines.contains("Cortex-A9 r2p0")) << rig.lines.join("\n").toStdString();
  EXPECT_TRUE(rig.lines.contains("WRPs 4 BRPs 6 CTX_CMPs 2"));
  EXPECT_TRUE(rig.lines.contains("ARMv7 Debug architecture - Extended CP14 interface"));
  EXPECT_TRUE(rig.lines.contains("DEVID_imp 0 nSUSHD_imp 1, PCSR_imp 1, SE_imp 1"));
  EXPECT_EQ(rig.debug->numBreakpointPairs, 6);
  EXPECT_EQ(rig.debug->numWatchpointPairs, 4);
  EXPECT_EQ(rig.debug->coreDebugBase, CortexAV7DebugModel::DEBUG_BASE);
  EXPECT_EQ(rig.debug->readCoreDebugRegister(ARMv7ARDebugInterface::DBGLSR), 1u) << "unlocked";
  EXPECT_TRUE(rig.debug->readCoreDebugRegister(ARMv7ARDebugInterface::DBGDSCR) & 0x4000u);
}

TEST(ARMv7ARDebugInterface, HaltsWithThePCOfTheNextInstruction)
{
  for (bool thumb : {false, true}) {
    SCOPED_TRACE(thumb ? "Thumb" : "ARM");
    A9Rig rig;
    if (thumb) // movs r0,#0; adds r0,#1; lsls r1,r0,#1; b .-4
      rig.thumbCode(0x100, {0x2000, 0x3001, 0x0041, 0xE7FC});
    else
      countingLoop(rig);
    rig.start(0x100, thumb);
    // Lets the program get past its first move before the halt; otherwise that move would clear
    // the counter changed further down.
    rig.model.advance(257);
    rig.debug->identify(true);
    rig.debug->stop();
    ASSERT_TRUE(rig.model.halted());
    EXPECT_EQ(rig.model.methodOfEntry(), 0u);
    ARMRegisters &got = rig.debug->coreRegisters();
    // The model's own record of the registers at the halt is the reference, r15 included. In debug
    // state the PC reads 8 ahead in ARM and 4 ahead in Thumb, so the interface has to subtract a
    // different offset in each round.
    const uint32_t *expected = rig.model.registersAtHalt();
    for (int i = 0; i < 16; ++i)
      EXPECT_EQ(got.registerValue(i), expected[i]) << "r" << i;
    EXPECT_EQ(got.values[16], expected[16]);
    EXPECT_EQ(got.values[ARMRegisters::bankedNumberInMode(17, 0x13)], 0x600001D0u);
    // Resumed with a changed counter, the program goes on from there.
    const uint32_t r0 = got.registerValue(0);
    got.setRegisterValue(0, r0 + 500);
    // Each increment of r0 takes at least one instruction, so the number executed from here on
    // bounds how far the counter can have moved by the second halt.
    const uint64_t before = rig.model.instructionsExecuted();
    rig.debug->go();
    EXPECT_FALSE(rig.model.halted());
    rig.debug->stop();
    const uint32_t now = rig.debug->coreRegisters().registerValue(0);
    EXPECT_GT(now, r0 + 500);
    EXPECT_LE(now, r0 + 500 + uint32_t(rig.model.instructionsExecuted() - before));
    EXPECT_EQ(rig.debug->coreRegisters().registerValue(13), 0x60008000u);
    EXPECT_EQ((rig.debug->coreRegisters().values[16] & 0x20) != 0, thumb);
  }
}

TEST(ARMv7ARDebugInterface, ReadsAndWritesTheFIQBank)
{
  A9Rig rig;
  countingLoop(rig);
  rig.start(0x100);
  rig.debug->identify(true);
  rig.debug->stop();
  // A separate cache, so the values checked can only have come from the readRegister calls.
  // Numbers 17 to 24 are the eight FIQ registers, r8 to r14 and the SPSR.
  ARMRegisters cache(true);
  for (int n = 17; n <= 24; ++n)
    rig.debug->readRegister(n, cache);
  for (int i = 8; i <= 14; ++i)
    EXPECT_EQ(cache.values[ARMRegisters::bankedNumberInMode(i, 0x11)], 0xF0000000u + uint32_t(i)) << i;
  EXPECT_EQ(cache.values[ARMRegisters::bankedNumberInMode(17, 0x11)], 0x200000D1u);
  rig.debug->readRegister(ARMRegisters::bankedNumberInMode(13, 0x12), cache);
  EXPECT_EQ(cache.values[ARMRegisters::bankedNumberInMode(13, 0x12)], 0x60007000u);
  // A changed FIQ register reaches the core; the mode stays Supervisor.
  rig.debug->writeRegister(ARMRegisters::bankedNumberInMode(10, 0x11), 0xABCD0010u);
  rig.debug->go();
  const ARMRegisters &core = rig.model.machine().registerFile;
  EXPECT_EQ(core.values[ARMRegisters::bankedNumberInMode(10, 0x11)], 0xABCD0010u);
  EXPECT_EQ(core.values[16] & 0x1F, 0x13u);
  EXPECT_EQ(core.values[ARMRegisters::bankedNumberInMode(8, 0x11)], 0xF0000008u);
}

TEST(ARMv7ARDebugInterface, MemoryThroughTheCoreInFastMode)
{
  A9Rig rig;
  countingLoop(rig);
  rig.start(0x100);
  // The words all differ, so a read that is shifted or repeats a word shows. The read below starts
  // at word 4 and ends at word 40 of the 64.
  for (uint32_t i = 0; i < 64; ++i)
    rig.model.store(0x60001000u + 4 * i, 0x5A000000u ^ (i * 0x01030507u));
  rig.debug->identify(true);
  rig.debug->stop();
  const uint32_t r0 = rig.debug->coreRegisters().registerValue(0);
  std::vector<uint32_t> words(37);
  // Taken before the read to count the instructions it issues: 37 words may cost at most 44, which
  // leaves seven for setup. Two instructions per word would already make 74.
  const uint64_t itrBefore = rig.model.itrExecuted;
  ASSERT_TRUE(rig.debug->readMemoryWords(0x60001010u, 37, words.data()));
  for (uint32_t i = 0; i < 37; ++i)
    EXPECT_EQ(words[i], rig.model.fetch(0x60001010u + 4 * i)) << i;
  // One LDC per word: the Fast-mode reads issue it.
  EXPECT_LT(rig.model.itrExecuted - itrBefore, 37u + 8u);
  const uint32_t out[3] = {0x11111111u, 0x22222222u, 0x33333333u};
  ASSERT_TRUE(rig.debug->writeMemoryWords(0x60002000u, 3, out));
  EXPECT_EQ(rig.model.fetch(0x60002000u), 0x11111111u);
  EXPECT_EQ(rig.model.fetch(0x60002008u), 0x33333333u);
  // An unaligned write inside one word. The word at 0x60002004 held 0x22222222; bytes 5, 6 and 7
  // become AA, BB and CC while byte 4 keeps its 22, hence 0xCCBBAA22.
  const uint8_t bytes[3] = {0xAA, 0xBB, 0xCC};
  ASSERT_TRUE(rig.debug->writeMemoryBytes(0x60002005u, 3, bytes));
  EXPECT_EQ(rig.model.fetch(0x60002004u), 0xCCBBAA22u);
  // Outside the memory map: the abort is sticky, the read fails with 0xFE.
  uint8_t miss[4] = {};
  EXPECT_FALSE(rig.debug->readMemoryBytes(0x90000000u, 4, miss));
  EXPECT_EQ(miss[0], 0xFE);
  EXPECT_TRUE(rig.debug->readMemoryWords(0x60001000u, 1, words.data())) << "sticky abort cleared";
  // r0, which the transfers use, is the program's again after go.
  rig.debug->go();
  rig.debug->stop();
  EXPECT_GE(rig.debug->coreRegisters().registerValue(0), r0);
}

TEST(ARMv7ARDebugInterface, VectorCatchMaskAndStop)
{
  {
    ARMv7ARDebugInterface::Host host;
    host.coreType = 19; // Cortex-R4: written as given
    A9Rig rig(host);
    rig.debug->identify(true);
    // For this core type the mask reaches DBGVCR unchanged. For the default one below, bit 0 stays
    // while bits 1 and 4 move up by 24 to bits 25 and 28, which turns 0x13 into 0x12000001.
    rig.debug->setVectorCatch(0x13);
    EXPECT_EQ(rig.debug->readCoreDebugRegister(ARMv7ARDebugInterface::DBGVCR), 0x13u);
  }
  A9Rig rig;
  // mov r0,#0x90000000; ldr r1,[r0] (outside memory: a data abort); b .
  rig.code(0x100, {0xE3A00209u, 0xE5901000u, 0xEAFFFFFEu});
  // The data abort vector branches to itself, so a core that aborts before the catch is set waits
  // there instead of running on.
  rig.code(0x10, {0xEAFFFFFEu});
  rig.start(0x100);
  rig.debug->identify(true);
  rig.debug->stop();
  rig.debug->setVectorCatch(0x13);
  EXPECT_EQ(rig.debug->readCoreDebugRegister(ARMv7ARDebugInterface::DBGVCR), 0x12000001u);
  // From the start of the program (it may have run into its abort while
  // the interface identified the core).
  rig.debug->coreRegisters().values[16] = 0xD3;
  rig.debug->coreRegisters().setRegisterValue(15, 0x100);
  rig.debug->go();
  ASSERT_TRUE(rig.debug->waitForDebugState(5000));
  // Entry method 5 is a vector catch. The core halts with the exception already taken but the
  // vector's instruction not yet executed, so the PC is 0x10 and the mode is Abort.
  EXPECT_EQ(rig.debug->methodOfEntry(), 5);
  EXPECT_EQ(rig.debug->stopReason(), 2);
  EXPECT_EQ(rig.debug->coreRegisters().registerValue(15), 0x10u);
  EXPECT_EQ(rig.debug->coreRegisters().values[16] & 0x1F, 0x17u) << "Abort mode";
  EXPECT_EQ(rig.debug->coreRegisters().registerValue(14), 0x10Cu) << "lr_abt: the load + 8";
}

TEST(ARMv7ARDebugInterface, BreakpointAndWatchpointPairs)
{
  A9Rig rig;
  countingLoop(rig);
  rig.start(0x100);
  rig.debug->identify(true);
  rig.debug->stop();
  struct Case
  {
    uint32_t address, length;
    int flags;
    // Bits 5 to 8 select bytes within the word, bits 3 and 4 loads and stores, and bits 24 up the
    // number of address bits ignored. A store watch on 0x2002 for 2 bytes selects bytes 2 and 3:
    // 0x180 + 0x10 + 7 = 0x197. Eight bytes at 0x2000 ignore three address bits, which adds
    // 0x03000000.
    uint32_t control;
  } cases[] = {
      {0x1000, 4, 0x24, 0x1E7},  {0x1002, 2, 0x4, 0x187},       {0x1000, 2, 0x4, 0x67},
      {0x2002, 2, 0x10, 0x197},  {0x2003, 1, 0x8, 0x10F},       {0x2000, 8, 0x18, 0x030001FFu},
      {0x2000, 4, 0x10, 0x1F7},
  };
  for (const Case &c : cases) {
    std::unique_ptr<ARMv7ARBreakpoint> b(rig.debug->setHardwareBreakpoint(c.address, c.length, 0, 0xFFFFFFFFu, 0, c.flags));
    EXPECT_EQ(b->control(), c.control) << std::hex << c.address;
  }
  {
    std::unique_ptr<ARMv7ARBreakpoint> t(rig.debug->setHardwareBreakpoint(0x1002, 2, 0, 0xFFFFFFFFu, 0, 0x4));
    EXPECT_EQ(t->address(), 0x1002u);
  }
  // The refusals in turn: a length of 3 is no power of two, 0x2004 is not aligned to its length of
  // 8, and a value of 5 with mask 0 asks for a data comparison. The other calls pass 0 with a mask
  // of all ones, which asks for none.
  EXPECT_EQ(failureOf([&] { delete rig.debug->setHardwareBreakpoint(0x2000, 3, 0, 0xFFFFFFFFu, 0, 0x8); }),
            "Invalid ranged hardware breakpoint length");
  EXPECT_EQ(failureOf([&] { delete rig.debug->setHardwareBreakpoint(0x2004, 8, 0, 0xFFFFFFFFu, 0, 0x8); }),
            "Invalid ranged hardware breakpoint address");
  EXPECT_EQ(failureOf([&] { delete rig.debug->setHardwareBreakpoint(0x2000, 4, 5, 0, 0, 0x8); }),
            "Data valued breakpoints not supported");
  std::vector<std::unique_ptr<ARMv7ARBreakpoint>> all;
  // A pair is taken when the breakpoint is created, not when it is applied: six objects use up the
  // six pairs. Destroying them gives the pairs back, which the breakpoint created after clear
  // depends on.
  for (int i = 0; i < 6; ++i)
    all.emplace_back(rig.debug->setHardwareBreakpoint(0x3000 + 4 * i, 4, 0, 0xFFFFFFFFu, 0, 0x24));
  EXPECT_EQ(failureOf([&] { delete rig.debug->setHardwareBreakpoint(0x4000, 4, 0, 0xFFFFFFFFu, 0, 0x24); }),
            "Not enough hardware instruction breakpoints");
  all.clear();

  // Stop on the store, then on the store's write to the counter.
  std::unique_ptr<ARMv7ARBreakpoint> bp(rig.debug->setHardwareBreakpoint(0x110, 4, 0, 0xFFFFFFFFu, 0, 0x24));
  bp->apply();
  rig.debug->go();
  ASSERT_TRUE(rig.debug->waitForDebugState(5000));
  EXPECT_EQ(rig.debug->coreRegisters().registerValue(15), 0x110u);
  EXPECT_EQ(rig.debug->methodOfEntry(), 1);
  EXPECT_EQ(rig.debug->stopReason(), 0);
  // The core is still at 0x110. With the breakpoint lifted, the next go executes the store itself
  // and the watchpoint halts after it, at 0x114, with the new count already in memory.
  bp->lift();
  std::unique_ptr<ARMv7ARBreakpoint> wp(rig.debug->setHardwareBreakpoint(0x2000, 4, 0, 0xFFFFFFFFu, 0, 0x10));
  wp->apply();
  rig.debug->go();
  ASSERT_TRUE(rig.debug->waitForDebugState(5000));
  EXPECT_EQ(rig.debug->stopReason(), 1);
  EXPECT_EQ(rig.debug->coreRegisters().registerValue(15), 0x114u);
  EXPECT_EQ(rig.model.fetch(0x2000), rig.debug->coreRegisters().registerValue(0));
  wp->lift();
  // From 0x114 the branch leads to 0x108, and one add later the PC is 0x10C, so this run passes no
  // store.
  ASSERT_TRUE(rig.debug->runToAddress(0x10C, 5000));
  EXPECT_EQ(rig.debug->coreRegisters().registerValue(15), 0x10Cu);
  EXPECT_EQ(rig.debug->readCoreDebugRegister(ARMv7ARDebugInterface::DBGBCR), 0u) << "pair 0 cleared";
}

TEST(ARMv7ARDebugInterface, CacheUpkeepAfterABreakpointInstruction)
{
  A9Rig rig;
  countingLoop(rig);
  rig.start(0x100);
  rig.model.machine().cp15[1024] |= (1u << 2) | (1u << 12); // C and I
  rig.debug->identify(true);
  rig.debug->stop();
  // Drops whatever was logged up to the halt, so the comparison sees only the operations of the
  // breakpoint write.
  rig.model.cacheOperations.clear();
  rig.debug->writeBreakpointInstruction(0x124, 0xE1200070u, true);
  EXPECT_EQ(rig.model.fetch(0x124), 0xE1200070u);
  // Both operations name 0x120, the start of the cache line holding 0x124. The data cache clean
  // (c7, c10, 1) has to precede the instruction cache invalidate (c7, c5, 1), or the core could
  // refetch the old instruction from memory.
  const std::vector<std::pair<uint32_t, uint32_t>> expected = {{0xA1, 0x120}, {0x51, 0x120}};
  EXPECT_EQ(rig.model.cacheOperations, expected);
  // Both caches are turned off in the model while the core stays halted, and the next write must
  // then issue no cache operation. It is a Thumb breakpoint, so only the low halfword is compared.
  rig.model.machine().cp15[1024] &= ~((1u << 2) | (1u << 12));
  rig.model.cacheOperations.clear();
  rig.debug->writeBreakpointInstruction(0x128, 0xBE00, false);
  EXPECT_TRUE(rig.model.cacheOperations.empty());
  EXPECT_EQ(rig.model.fetch(0x128) & 0xFFFF, 0xBE00u);
}

TEST(ARMv7ARDebugInterface, ResetAndStopAndACoreThatNeverHalts)
{
  {
    A9Rig rig;
    countingLoop(rig);
    // The reset vector branches to the loop: 0 + 8 + 4 * 0x3E = 0x100. A PC of 0 after
    // resetAndStop therefore means that not even this branch has run.
    rig.code(0, {0xEA00003Eu});
    rig.start(0x100);
    rig.debug->identify(true);
    rig.debug->resetAndStop(1);
    EXPECT_EQ(rig.debug->coreRegisters().registerValue(15), 0u);
    EXPECT_EQ(rig.debug->stopReason(), 2);
  }
  ARMv7ARDebugInterface::Host host;
  // Both calls below have to run into a timeout, so a short one keeps the test quick. Each must
  // report its own message.
  host.stopTimeoutMs = 200;
  CortexAV7DebugModel::Options options;
  options.neverHalts = true;
  A9Rig rig(host, options);
  rig.debug->identify(true);
  EXPECT_EQ(failureOf([&] { rig.debug->stop(); }), "Cannot stop processor");
  EXPECT_EQ(failureOf([&] { rig.debug->resetAndStop(1); }), "Cannot stop processor after reset");
}
