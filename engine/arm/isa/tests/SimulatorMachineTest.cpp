// Behaviour of the two simulated machines: reset, exception entry and
// return, SysTick, ITM, bit-banding, the floating-point access check, the
// debug channel, the MMU, interrupts and faults of memory outside every
// region.
#include <gtest/gtest.h>

#include <cstring>

#include "ARMArchitecture.h"
#include "SimulatorTestMemory.h"
#include "ARMBaseSimulator.h"
#include "CM3BaseSimulator.h"
#include "HException.h"
#include "SimulatorAssembler.h"

using namespace simtest;

namespace {

// A Cortex-M machine with code at 0 (vector table first), RAM at
// 0x20000000, and the given Thumb source after the vector table at 0x100.
struct CortexM
{
  // Builds the image in memory first and resets last, because the reset loads the stack pointer
  // and entry from the vector table. The source is assembled as Armv7E-M with floating point
  // whatever architecture is given, so a test can run an instruction on a machine that refuses it.
  CortexM(const char *source, uint32_t initialSP = 0x20001000, int architecture = v7M, int coreType = 16,
          bool fpu = false)
    : machine(memory.plugin(), architecture, coreType, fpu)
  {
    memory.addRegion(0, 0x2000);
    memory.addRegion(0x20000000, 0x2000);
    std::string error;
    const std::string code = assemble(source, "-march=armv7e-m -mfpu=fpv4-sp-d16 -mthumb", error);
    EXPECT_FALSE(code.empty()) << error;
    memory->writeWord(0, initialSP);
    // Entry 0x100 with bit 0 set, which selects Thumb state; the PC then reads 0x100.
    memory->writeWord(4, 0x101);
    // Handlers: every vector points at a BKPT at 0x80 unless set.
    memory->writeHalfword(0x80, 0xBE00);
    // Vectors 2 to 47 hold 0x81, so an exception without a handler of its own arrives at PC 0x80,
    // the address many tests look for. A test may rewrite a vector after construction, before the
    // exception is taken.
    for (uint32_t v = 2; v < 48; ++v)
      memory->writeWord(4 * v, 0x81);
    if (!code.empty())
      memory->load(0x100, code.data(), (uint32_t)code.size());
    machine.reset();
    machine.running = 1;
  }
  // Calls step() n times without looking at running, so a test that expects a stop must not step
  // beyond it.
  void steps(int n)
  {
    for (int i = 0; i < n; ++i)
      machine.step();
  }
  uint32_t *r() { return machine.registerFile.values; }
  // Must stay declared before machine: members are constructed in this order, and the machine's
  // constructor receives memory.plugin().
  SimulatorTestMemory memory;
  CM3BaseSimulator machine;
};

// Registers 13 and 17 both show the main stack pointer, the active copy and the banked one. The
// entry 0x101 is split into PC 0x100 and the Thumb bit 24 of the status register.
TEST(SimulatorCortexMTest, ResetLoadsStackAndEntryFromTheVectorTable)
{
  CortexM m("nop");
  EXPECT_EQ(m.r()[13], 0x20001000u);
  EXPECT_EQ(m.r()[17], 0x20001000u);
  EXPECT_EQ(m.r()[15], 0x100u);
  EXPECT_EQ(m.r()[16], 0x01000000u);
  EXPECT_EQ(m.r()[14], 0xFFFFFFFFu);
  // General registers start from a fill value and not from zero, so a test has to set any register
  // its code reads.
  EXPECT_EQ(m.r()[0], 0xFEFEFEFEu);
  EXPECT_EQ(m.machine.scsWord(CM3Simulator::CPUID), 0x54FFC230u);
  EXPECT_EQ(m.machine.readWord(0xE0000000u), 1u);
}

// The stack starts at 0xFFC, a multiple of 4 but not of 8. A frame of 32 bytes would end at 0xFDC,
// so the entry goes down to 0xFD8 and notes the extra word in bit 9 of the stacked status. The
// return adds 32 and, because of that bit, 4 more, reaching 0xFFC again.
TEST(SimulatorCortexMTest, SVCWithStackAlignmentStacksAt8AndRestores)
{
  CortexM m("svc #1\n nop\n bx lr", 0x00000FFC);
  m.memory->writeWord(4 * 11, 0x105);
  m.machine.setSCS(CM3Simulator::CCR, 0x200);
  m.machine.reset();
  // Written again after the reset, so that the alignment bit is in force at the SVC whatever the
  // reset leaves in CCR.
  m.machine.setSCS(CM3Simulator::CCR, 0x200);
  m.machine.running = 1;
  m.steps(1);
  EXPECT_EQ(m.r()[13], 0xFD8u);
  EXPECT_EQ(m.r()[15], 0x104u);
  EXPECT_EQ(m.r()[14], 0xFFFFFFF9u);
  EXPECT_EQ(m.r()[16] & 0x1FF, 11u);
  uint32_t stackedPSR = 0, stackedPC = 0;
  // The frame holds r0 to r3, r12, LR, PC and status in that order, which puts the PC at offset 24
  // and the status at 28.
  m.memory->readWord(0xFD8 + 28, stackedPSR);
  m.memory->readWord(0xFD8 + 24, stackedPC);
  EXPECT_EQ(stackedPSR & 0x200, 0x200u);
  EXPECT_EQ(stackedPC, 0x102u);
  m.steps(1);
  EXPECT_EQ(m.r()[13], 0xFFCu);
  EXPECT_EQ(m.r()[15], 0x102u);
  EXPECT_EQ(m.machine.handlerMode, 0u);
  // The mask takes in bit 9 besides the exception number: the alignment note belongs to the
  // stacked copy and must not stay in the live register.
  EXPECT_EQ(m.r()[16] & 0x3FF, 0u);
}

// UsageFault is not enabled in SHCSR, so the undefined instruction arrives as HardFault, number 3.
// CFSR still records the cause in bit 16.
TEST(SimulatorCortexMTest, DisabledUsageFaultEscalatesToHardFault)
{
  CortexM m("udf #0");
  m.steps(1);
  EXPECT_EQ(m.r()[15], 0x80u);
  EXPECT_EQ(m.r()[14], 0xFFFFFFF9u);
  EXPECT_EQ(m.r()[16] & 0x1FF, 3u);
  EXPECT_EQ(m.machine.scsWord(CM3Simulator::CFSR) & (1u << 16), 1u << 16);
}

// The handler at 0x104 sets PENDSVSET, bit 28 of ICSR. Four steps run the SVC, two loads and the
// store. The fifth runs BX LR and takes PendSV in the same step, which is why the PC is already
// 0x80.
TEST(SimulatorCortexMTest, PendSVSetInAHandlerIsTakenAfterTheReturn)
{
  CortexM m("svc #0\n nop\n ldr r0, =0xE000ED04\n ldr r1, =0x10000000\n str r1, [r0]\n bx lr\n .ltorg");
  m.memory->writeWord(4 * 11, 0x105);
  m.steps(4);
  EXPECT_EQ(m.machine.handlerMode, 1u);
  EXPECT_EQ(m.r()[16] & 0x1FF, 11u) << "PendSV must wait while the SVC handler runs";
  m.steps(1);
  EXPECT_EQ(m.r()[16] & 0x1FF, 14u);
  EXPECT_EQ(m.r()[15], 0x80u);
}

// The handler's BX LR counts as an instruction too, so a period of three is that return plus two
// instructions of the loop.
TEST(SimulatorCortexMTest, SysTickWithReloadThreePendsEveryThirdInstruction)
{
  CortexM m("1: nop\n nop\n nop\n b 1b\n handler: bx lr");
  m.memory->writeWord(4 * 15, 0x109);
  m.machine.setSCS(CM3Simulator::SYST_RVR, 3);
  // The counter is started at the reload value, so the first interval is as long as the later ones
  // and needs no exception in the check.
  m.machine.setSCS(CM3Simulator::SYST_CVR, 3);
  m.machine.setSCS(CM3Simulator::SYST_CSR, 3);
  m.machine.setTraceCapacity(256);
  m.steps(30);
  std::vector<int> executedBetween;
  int count = 0;
  for (uint32_t i = 0; i < m.machine.traceWriteIndex; ++i) {
    const uint32_t kind = m.machine.traceBuffer[i].word[0];
    // A first word of 0 marks an executed instruction and 5 a taken exception, with the exception
    // number in the fourth word. Instructions after the last exception are never pushed, so a
    // cut-off interval does not spoil the comparison.
    if (kind == 0)
      ++count;
    if (kind == 5) {
      EXPECT_EQ(m.machine.traceBuffer[i].word[3], 15u);
      executedBetween.push_back(count);
      count = 0;
    }
  }
  ASSERT_GE(executedBetween.size(), 5u);
  for (int n : executedBetween)
    EXPECT_EQ(n, 3);
  // COUNTFLAG, bit 16, shows that the counter has reached zero.
  EXPECT_NE(m.machine.scsWord(CM3Simulator::SYST_CSR) & 0x10000, 0u);
}

// One cycle is counted per instruction here: 0xFFFFFFF0 + 40 = 0x100000018, whose low half is
// 0x18. The eight steps with the decoded instruction cache off must go on from the same count and
// reach 0x100000020.
TEST(SimulatorCortexMTest, CycleCountPassesTwoToThe32)
{
  CortexM m("1: nop\n b 1b");
  m.machine.cycleCount = 0xFFFFFFF0u;
  EXPECT_EQ(m.machine.run(40), 40u);
  EXPECT_EQ(m.machine.cycleCount, 0x100000018ull);
  EXPECT_EQ(m.machine.cycleCount32(), 0x18u);
  m.machine.setDecodedInstructionCache(false);
  m.steps(8);
  EXPECT_EQ(m.machine.cycleCount, 0x100000020ull);
}

// Exception number taken after `source` runs with PendSV pended in the
// given masking state (0 when none was taken).
TEST(SimulatorCortexMTest, MasksHoldBackPendSVUntilCleared)
{
  struct Case
  {
    const char *name;
    const char *mask;
    // Goes into the PendSV byte, bits 23 to 16 of the word at SHPR1 + 8. A lower number is more
    // urgent: BASEPRI 0x80 holds back priority 0x80 but lets 0x40 through.
    uint32_t pendSVPriority;
    bool held;
  };
  const Case cases[] = {
    {"PRIMASK", "cpsid i", 0, true},
    {"FAULTMASK", "cpsid f", 0, true},
    {"BASEPRI at or above the priority", "movs r3, #0x80\n msr basepri, r3", 0x80, true},
    {"BASEPRI below the priority", "movs r3, #0x80\n msr basepri, r3", 0x40, false},
    {"no mask", "nop\n nop", 0xFF, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    CortexM m((std::string(c.mask) + "\n ldr r0, =0xE000ED04\n ldr r1, =0x10000000\n str r1, [r0]\n nop\n"
               " cpsie i\n cpsie f\n movs r3, #0\n msr basepri, r3\n nop\n .ltorg")
                .c_str());
    m.memory->writeWord(4 * 14, 0x81);
    m.machine.setSCS(CM3Simulator::SHPR1 + 8, c.pendSVPriority << 16);
    // Tells the setups apart by their first letter. The BASEPRI ones start with "movs" and take 6
    // steps, the others 5, which is enough to run the store that pends PendSV. A new case with
    // another length needs this count adapted.
    m.steps(c.mask[0] == 'm' ? 6 : 5);
    if (c.held) {
      EXPECT_EQ(m.machine.handlerMode, 0u);
      EXPECT_NE(m.machine.scsWord(CM3Simulator::ICSR) & 0x10000000u, 0u) << "PendSV stays pending";
      // Steps through the instructions that lift the masks and stops as soon as the handler is
      // entered, since which of them releases PendSV depends on the case.
      for (int i = 0; i < 6 && !m.machine.handlerMode; ++i)
        m.steps(1);
    }
    EXPECT_EQ(m.machine.handlerMode, 1u);
    EXPECT_EQ(m.r()[16] & 0x1FF, 14u);
    // Taking the exception clears its pending bit; if it stayed set, PendSV would be taken again
    // after the return.
    EXPECT_EQ(m.machine.scsWord(CM3Simulator::ICSR) & 0x10000000u, 0u);
  }
}

// Covers three levels. PRIMASK turns the SVC into HardFault, with FORCED (bit 30) in HFSR and no
// SVC left pending in SHCSR. FAULTMASK keeps even HardFault out, so the undefined instruction
// stops the machine. NMI still gets through.
TEST(SimulatorCortexMTest, MaskedFaultEscalatesAndFaultmaskLocksUp)
{
  CortexM m("cpsid i\n svc #0");
  m.steps(2);
  EXPECT_EQ(m.r()[16] & 0x1FF, 3u) << "SVC under PRIMASK escalates";
  EXPECT_EQ(m.machine.scsWord(CM3Simulator::HFSR), 0x40000000u);
  EXPECT_EQ(m.machine.scsWord(CM3Simulator::SHCSR) & 0x8000u, 0u);
  CortexM f("cpsid f\n udf #0");
  f.steps(2);
  EXPECT_EQ(f.machine.running, 0u);
  EXPECT_STREQ(f.machine.message, "Unrecoverable exception");
  // NMI is taken under FAULTMASK.
  CortexM n("cpsid f\n ldr r0, =0xE000ED04\n ldr r1, =0x80000000\n str r1, [r0]\n nop\n .ltorg");
  // The fourth step is the store of bit 31 to ICSR, and the NMI is taken within it.
  n.steps(4);
  EXPECT_EQ(n.r()[16] & 0x1FF, 2u);
}

// Three records come from two instructions, because the store to the stimulus port adds one of its
// own. The store's record holds address 0x101, which is 0x100 with bit 0 set for Thumb. The load
// reads 1 and not the 0x41 written, as the port answers with its ready state.
TEST(SimulatorCortexMTest, ITMStimulusStoreWritesATraceRecord)
{
  CortexM m("str r1, [r0]\n ldr r2, [r0]");
  m.r()[0] = 0xE0000000u;
  m.r()[1] = 0x41;
  m.machine.setTraceCapacity(16);
  m.steps(2);
  // The stimulus record comes before the record of the store itself.
  ASSERT_EQ(m.machine.traceWriteIndex, 3u);
  EXPECT_EQ(m.machine.traceBuffer[1].word[1], 0x101u);
  const SimulatorTraceRecord &record = m.machine.traceBuffer[0];
  const uint32_t expected[7] = {4, 0, 4, 0x41, 0, 0, 1};
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(record.word[i], expected[i]) << "word " << i;
  EXPECT_EQ(m.r()[2], 1u);
}

// An alias word stands for one bit, at 0x22000000 + 32 * byte offset + 4 * bit. Offsets 4, 0 and 8
// are therefore bits 1, 0 and 2 of the word at 0x20000000. With 0x2 there, the loads give 1 and 0,
// and the store sets bit 2, giving 0x6.
TEST(SimulatorCortexMTest, BitBandAliasReadsAndWritesOneBit)
{
  CortexM m("ldr r0, [r3, #4]\n ldr r1, [r3]\n str r4, [r3, #8]");
  m.memory->writeWord(0x20000000, 0x2);
  m.r()[3] = 0x22000000u;
  m.r()[4] = 1;
  m.steps(3);
  EXPECT_EQ(m.r()[0], 1u);
  EXPECT_EQ(m.r()[1], 0u);
  uint32_t word = 0;
  m.memory->readWord(0x20000000, word);
  EXPECT_EQ(word, 0x6u);
}

// The debugger's word and halfword accesses see what the core's loads see:
// system control space registers and bit-band aliases included.
TEST(SimulatorCortexMTest, DebuggerWordAndHalfwordAccessesReachTheSystemControlSpace)
{
  CortexM m("ldr r0, [r5]\n ldr r1, [r6]\n ldrh r2, [r6, #2]\n ldr r3, [r7, #4]\n ldr r4, [r7, #8]");
  m.machine.setSCS(CM3Simulator::SYST_RVR, 0x00ABCDEFu);
  m.memory->writeWord(0x20000000, 0x2);
  m.r()[5] = 0xE000ED00u; // CPUID
  m.r()[6] = CM3Simulator::SYST_RVR;
  m.r()[7] = 0x22000000u;
  m.steps(5);
  // Pairs an address with the value the core loaded from it. The halfword at SYST_RVR + 2 is the
  // upper half of 0x00ABCDEF, so both sides must give 0xAB.
  struct Read
  {
    uint32_t address;
    int size;
    uint32_t core;
  } const reads[] = {{0xE000ED00u, 4, m.r()[0]},
                     {CM3Simulator::SYST_RVR, 4, m.r()[1]},
                     {CM3Simulator::SYST_RVR + 2, 2, m.r()[2]},
                     {0x22000004u, 4, m.r()[3]},
                     {0x22000008u, 4, m.r()[4]}};
  EXPECT_NE(m.r()[0], 0u);
  EXPECT_EQ(m.r()[1], 0x00ABCDEFu);
  for (const Read &r : reads) {
    // Starts from a pattern that no read here returns, so a call that reports success without
    // writing the value fails. It also shows whether a halfword read clears the upper half.
    uint32_t value = 0xFEFEFEFEu;
    EXPECT_TRUE(r.size == 4 ? m.machine.debugReadWord(r.address, value) : m.machine.debugReadHalfword(r.address, value))
        << std::hex << r.address;
    EXPECT_EQ(value, r.core) << std::hex << r.address;
  }
  // Writes through the same paths reach the register and the aliased bit.
  m.machine.debugWriteWord(CM3Simulator::SYST_RVR, 0x123456u);
  EXPECT_EQ(m.machine.scsWord(CM3Simulator::SYST_RVR), 0x123456u);
  // Replaces only the lower half: 0x123456 becomes 0x12BEEF.
  m.machine.debugWriteHalfword(CM3Simulator::SYST_RVR, 0xBEEFu);
  EXPECT_EQ(m.machine.scsWord(CM3Simulator::SYST_RVR), 0x12BEEFu);
  // Alias offset 0 is bit 0, so the word goes from 0x2 to 0x3.
  m.machine.debugWriteWord(0x22000000u, 1);
  uint32_t word = 0;
  m.memory->readWord(0x20000000, word);
  EXPECT_EQ(word, 0x3u);
}

// CPACR is left as the reset sets it, which denies the coprocessor access. The addition is refused
// with NOCP, bit 19 of CFSR, and s0 keeps its fill value.
TEST(SimulatorCortexMTest, FloatingPointWithoutAccessRaisesNOCP)
{
  CortexM m("vadd.f32 s0, s1, s2", 0x20001000, v7EM, 17, true);
  m.machine.s[1] = 0x3F800000u;
  m.machine.s[2] = 0x3F800000u;
  m.steps(1);
  EXPECT_NE(m.machine.scsWord(CM3Simulator::CFSR) & (1u << 19), 0u);
  EXPECT_EQ(m.machine.s[0], 0xFEFEFEFEu);
}

// The access check comes before any effect of the instruction: a refused
// VLDM or VPUSH leaves its base register as it was (the exception entry's
// frame is the only change of SP).
TEST(SimulatorCortexMTest, FloatingPointTransferWithoutAccessWritesNoBaseBack)
{
  CortexM load("vldmia r1!, {s0-s1}", 0x20001000, v7EM, 17, true);
  load.r()[1] = 0x20000100u;
  load.steps(1);
  EXPECT_NE(load.machine.scsWord(CM3Simulator::CFSR) & (1u << 19), 0u);
  uint32_t stacked = 0;
  // r1 is the second word of the exception frame, hence offset 4. Reading it there shows the value
  // at the moment of the fault.
  ASSERT_TRUE(load.memory->readWord(load.r()[13] + 4, stacked));
  EXPECT_EQ(stacked, 0x20000100u) << "r1 in the exception frame";
  CortexM push("vpush {s0-s3}", 0x20001000, v7EM, 17, true);
  const uint32_t sp = push.r()[13];
  push.steps(1);
  EXPECT_NE(push.machine.scsWord(CM3Simulator::CFSR) & (1u << 19), 0u);
  // A basic frame is eight words, 32 bytes. Had the VPUSH moved SP first, the four registers would
  // add 16 more.
  EXPECT_EQ(push.r()[13], sp - 32) << "one basic frame below the SP before the VPUSH";
}

// Writing 0xF to bits 23 to 20 of CPACR gives full access to coprocessors 10 and 11. The sum is
// 1.0 + 2.0 = 3.0, whose bit pattern is 0x40400000.
TEST(SimulatorCortexMTest, FloatingPointWithAccessExecutes)
{
  CortexM m("vadd.f32 s0, s1, s2", 0x20001000, v7EM, 17, true);
  m.machine.setSCS(CM3Simulator::CPACR, 0xF << 20);
  m.machine.s[1] = 0x3F800000u;
  m.machine.s[2] = 0x40000000u;
  m.steps(1);
  EXPECT_EQ(m.machine.s[0], 0x40400000u);
  EXPECT_EQ(m.machine.scsWord(CM3Simulator::CFSR), 0u);
  // Register 19 carries CONTROL in its top byte, so FPCA, bit 2 of CONTROL, appears as 0x04000000.
  EXPECT_NE(m.r()[19] & 0x04000000u, 0u) << "CONTROL.FPCA follows the automatic state preservation";
}

// Bit 1 of CONTROL selects the process stack, so r13 must take over the value of register 18 at
// once. Register 19 shows CONTROL in bits 31 to 24.
TEST(SimulatorCortexMTest, MSRControlSwitchesToTheProcessStack)
{
  CortexM m("msr control, r0");
  m.r()[0] = 2;
  m.r()[18] = 0x20000800u;
  m.steps(1);
  EXPECT_EQ(m.r()[13], 0x20000800u);
  EXPECT_EQ(m.r()[19] >> 24, 2u);
}

// One access that must fail. The source has to address through r1, since the test puts the address
// there, and message is the exact text left when the machine stops.
struct MemoryFaultCase
{
  const char *source;
  uint32_t address;
  const char *message;
};

// RAM ends at 0x20001FFF. The addresses lie far outside, one byte below RAM, directly behind it
// (0x20001FFF - 1 + 2 = 0x20002000) and across its end, where two bytes of the word are inside and
// two are not.
const MemoryFaultCase kMemoryFaults[] = {
  {"ldr r0, [r1]", 0x50000000, "Memory simulation error loading word from 0x50000000"},
  {"str r0, [r1]", 0x50000000, "Memory simulation error storing word to 0x50000000"},
  {"strb r0, [r1]", 0x1FFFFFFF, "Memory simulation error storing byte to 0x1fffffff"},
  {"ldrh r0, [r1]", 0x20001FFF - 1 + 2, "Memory simulation error loading half-word from 0x20002000"},
  // A word that starts inside RAM and runs past its end.
  {"ldr r0, [r1]", 0x20001FFE, "Memory simulation error loading word from 0x20001ffe"},
};

// Runs each case on three fresh machines: one that stops on the error, one that turns it into a
// HardFault and one that takes the BusFault itself.
TEST(SimulatorCortexMTest, AccessesOutsideEveryRegionAreMachineFaults)
{
  for (const MemoryFaultCase &c : kMemoryFaults) {
    CortexM m(c.source);
    m.r()[1] = c.address;
    m.r()[0] = 0x12345678;
    m.steps(1);
    EXPECT_EQ(m.machine.running, 0) << c.source;
    EXPECT_STREQ(m.machine.message, c.message) << c.source;
    // With stops on memory errors off, the access raises the BusFault: a
    // precise data access error at the address in BFAR, escalated to
    // HardFault (BusFault is not enabled), whose handler runs next with the
    // faulting instruction as the return address.
    CortexM quiet(c.source);
    quiet.machine.stopOnMemoryError = 0;
    quiet.r()[1] = c.address;
    quiet.r()[0] = 0x12345678;
    quiet.steps(1);
    EXPECT_EQ(quiet.machine.running, 1) << c.source;
    EXPECT_EQ(quiet.r()[15], 0x80u) << c.source;
    EXPECT_EQ(quiet.r()[16] & 0x1FF, 3u) << c.source;
    // 0x8200 is PRECISERR, bit 9, together with BFARVALID, bit 15, which says that BFAR holds the
    // failing address.
    EXPECT_EQ(quiet.machine.scsWord(CM3Simulator::CFSR), 0x8200u) << c.source;
    EXPECT_EQ(quiet.machine.scsWord(CM3Simulator::BFAR), c.address) << c.source;
    EXPECT_EQ(quiet.machine.scsWord(CM3Simulator::HFSR), 0x40000000u) << c.source;
    uint32_t stacked = 0;
    // Offset 24 is the PC slot of the frame.
    ASSERT_TRUE(quiet.memory->readWord(quiet.r()[13] + 24, stacked));
    EXPECT_EQ(stacked, 0x100u) << c.source;
    // With BusFault enabled (SHCSR.BUSFAULTENA) it is taken as itself.
    CortexM enabled(c.source);
    enabled.machine.stopOnMemoryError = 0;
    enabled.machine.setSCS(CM3Simulator::SHCSR, 0x20000u);
    enabled.r()[1] = c.address;
    enabled.steps(1);
    EXPECT_EQ(enabled.r()[16] & 0x1FF, 5u) << c.source;
    EXPECT_EQ(enabled.machine.scsWord(CM3Simulator::HFSR), 0u) << c.source;
  }
}

// A failed fetch sets IBUSERR, bit 8 of CFSR, instead of the data error bits, and the handler
// address is already in the PC after the same step.
TEST(SimulatorCortexMTest, FetchOutsideMemoryRaisesTheBusFaultUnlessStoppedOn)
{
  CortexM m("nop");
  m.machine.stopOnMemoryError = 0;
  m.r()[15] = 0x30000000u;
  m.steps(1);
  EXPECT_EQ(m.machine.running, 1);
  EXPECT_EQ(m.r()[15], 0x80u);
  EXPECT_EQ(m.machine.scsWord(CM3Simulator::CFSR), 0x0100u);
  // The stop on reads stops on fetches too.
  CortexM stopping("nop");
  stopping.machine.stopOnMemoryError = 4;
  stopping.r()[15] = 0x30000000u;
  stopping.steps(1);
  EXPECT_EQ(stopping.machine.running, 0);
}

// The failing address is put into the PC directly. The second one lies in the private peripheral
// space, where loads can work, as at 0xE0000000, but a fetch must fail with the same message.
TEST(SimulatorCortexMTest, FetchOutsideMemoryStopsTheRun)
{
  CortexM m("nop");
  m.r()[15] = 0x30000000u;
  m.steps(1);
  EXPECT_EQ(m.machine.running, 0);
  EXPECT_STREQ(m.machine.message, "Memory simulation error instruction fetching half-word from 0x30000000");
  CortexM e("nop");
  e.r()[15] = 0xE0001000u;
  e.steps(1);
  EXPECT_STREQ(e.machine.message, "Memory simulation error instruction fetching half-word from 0xe0001000");
}

// VTOR points outside both regions, so neither the SVC vector nor the HardFault vector it would
// escalate to can be read. The machine then locks up with the PC at 0xFFFFFFFE.
TEST(SimulatorCortexMTest, UnreadableVectorLocksUp)
{
  CortexM m("svc #0");
  m.machine.setSCS(CM3Simulator::VTOR, 0x50000000u);
  m.steps(1);
  EXPECT_EQ(m.r()[15], 0xFFFFFFFEu);
  EXPECT_STREQ(m.machine.message, "Unrecoverable exception");
  EXPECT_EQ(m.machine.stopReason, 0x200u);
  EXPECT_EQ(m.machine.running, 0);
}

// A failed read reports false and still fills the whole buffer, so no stale bytes remain. A failed
// write throws instead, and its text names the last byte written to: 0x60000100 + 8 - 1 =
// 0x60000107.
TEST(SimulatorCortexMTest, DebuggerReadOfUnmappedMemoryFillsWithCD)
{
  CortexM m("nop");
  uint8_t buffer[16];
  EXPECT_FALSE(m.machine.debugReadMemory(0x60000000u, sizeof buffer, buffer));
  for (uint8_t b : buffer)
    EXPECT_EQ(b, 0xCD);
  const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  try {
    m.machine.debugWriteMemory(0x60000100u, 8, data);
    // Reached only if the write returns; without it, a missing exception would pass unnoticed.
    ADD_FAILURE() << "write to unmapped memory succeeded";
  } catch (const HException &e) {
    EXPECT_STREQ(e.text(), "Simulator memory write 0x60000100-0x60000107 failed");
  }
}

// ---------------------------------------------------------------------------
// ARM machine

struct ARMMachine
{
  // Places the code at 0x1000 and sets the PC by hand, since the reset starts at address 0. It
  // also leaves Supervisor mode for System mode with interrupts enabled, the state the tests
  // expect to find saved as 0x1F. No exception vectors are written, so tests judge an exception by
  // the PC and the banked registers.
  ARMMachine(const char *source, int architecture = v5TE, const char *march = "armv5te")
    : machine(memory.plugin(), architecture, 8)
  {
    memory.addRegion(0, 0x8000);
    std::string error;
    const std::string code = assemble(source, std::string("-march=") + march, error);
    EXPECT_FALSE(code.empty()) << error;
    if (!code.empty())
      memory->load(0x1000, code.data(), (uint32_t)code.size());
    machine.reset();
    machine.registerFile.values[15] = 0x1000;
    machine.registerFile.values[16] = 0x1F;
    machine.running = 1;
  }
  uint32_t *r() { return machine.registerFile.values; }
  SimulatorTestMemory memory;
  ARMBaseSimulator machine;
};

// Resets a second time because the constructor has replaced the PC and status. 0xD3 is Supervisor
// mode with IRQ and FIQ masked.
TEST(SimulatorARMMachineTest, ResetTakesTheResetException)
{
  ARMMachine m("nop");
  m.machine.reset();
  EXPECT_EQ(m.r()[15], 0u);
  EXPECT_EQ(m.r()[16], 0xD3u);
  EXPECT_EQ(m.r()[0], 0xCDCDCDCDu);
  EXPECT_EQ(m.machine.cp15[0], 0x54059261u);
}

// The PC stays on the BKPT at 0x1004 and does not move behind it.
TEST(SimulatorARMMachineTest, BKPTStopsAtTheBreakpoint)
{
  ARMMachine m("nop\n bkpt #3");
  m.machine.step();
  m.machine.step();
  EXPECT_EQ(m.machine.running, 0);
  EXPECT_EQ(m.r()[15], 0x1004u);
}

// The halfword in memory, 0xDFFE, differs from the pattern 0xDFFF only in bit 0, which is set in
// the third argument, and it must still match. Status 0x3F is System mode with the Thumb bit, and
// both PC and status must come out unchanged.
TEST(SimulatorARMMachineTest, BreakpointPatternStopsBeforeTheInstruction)
{
  ARMMachine m("nop");
  m.machine.setBreakpointPattern(0xDFFF, 0xDFFFDFFF, 0x10001);
  m.memory->writeHalfword(0x2000, 0xDFFE);
  m.r()[15] = 0x2000;
  m.r()[16] = 0x3F;
  m.machine.step();
  EXPECT_EQ(m.machine.running, 0);
  EXPECT_EQ(m.r()[15], 0x2000u);
  EXPECT_EQ(m.r()[16], 0x3Fu);
}

// Bit 13 of the control register moves the vector base to 0xFFFF0000, so the SVC entry at offset 8
// becomes 0xFFFF0008. Registers 26 and 27 are Supervisor mode's link register and saved status.
// Nothing is mapped at the vector, so the test takes a single step.
TEST(SimulatorARMMachineTest, HighVectorsMoveTheSVCEntry)
{
  ARMMachine m("svc #0");
  m.machine.cp15[1024] |= 0x2000;
  m.machine.step();
  EXPECT_EQ(m.r()[15], 0xFFFF0008u);
  EXPECT_EQ(m.r()[16] & 0x1F, 0x13u);
  EXPECT_EQ(m.r()[26], 0x1004u);
  EXPECT_EQ(m.r()[27], 0x1Fu);
}

TEST(SimulatorARMMachineTest, UndefinedInstructionTakesTheUndefinedVector)
{
  ARMMachine m(".inst 0xE7F000F0");
  // Catch bits are numbered by vector: vector 1 is at address 4, and stopReason gives back the
  // same bit, 2.
  m.machine.vectorCatch = 1u << 1;
  m.machine.step();
  EXPECT_EQ(m.r()[15], 4u);
  EXPECT_EQ(m.r()[16] & 0x1F, 0x1Bu);
  EXPECT_EQ(m.machine.stopReason, 2u);
  EXPECT_EQ(m.machine.running, 0);
}

// The first instruction sends r0 to the host. The second reads the channel's status, where bit 1
// is set as long as that word has not been collected.
TEST(SimulatorARMMachineTest, DebugChannelOnV5TE)
{
  ARMMachine m("mcr p14, 0, r0, c1, c0, 0\n mrc p14, 0, r1, c0, c0, 0");
  m.r()[0] = 0xFACE;
  m.machine.step();
  m.machine.step();
  EXPECT_EQ(m.machine.dccToHostFull, 1);
  EXPECT_EQ(m.machine.dccToHost, 0xFACEu);
  EXPECT_EQ(m.r()[1], 0x10000002u);
}

// Address 0x00100000 has first-level index 1, so the entry at 0x4004 is used, which leads to the
// empty second-level entry at 0x5000. The status 0x37 is domain 3 in bits 7 to 4 and fault code 7,
// a page translation fault. Section 0 must be mapped, or the fetch at 0x1000 would fail first.
TEST(SimulatorARMMachineTest, CoarseTableFaultSetsStatusAndAddress)
{
  ARMMachine m("ldr r0, [r1]");
  m.memory->writeWord(0x4000, 0x00000002);                  // section 0 -> physical 0
  m.memory->writeWord(0x4004, 0x00005001 | (3u << 5));      // coarse table, domain 3
  m.memory->writeWord(0x5000, 0);                           // second level: fault
  // The cp15 array is indexed by 1024 times the register number plus the second opcode, as used
  // here: 2048 is the table base, 1024 the control register, 5120 and 6144 fault status and
  // address.
  m.machine.cp15[2048] = 0x4000;
  m.machine.cp15[1024] = 1;
  m.r()[1] = 0x00100000;
  m.machine.step();
  EXPECT_EQ(m.machine.cp15[5120], 0x37u);
  EXPECT_EQ(m.machine.cp15[6144], 0x00100000u);
  EXPECT_STREQ(m.machine.message, "Memory simulation error loading word from 0x00100000");
}

TEST(SimulatorARMMachineTest, AccessesOutsideMemoryTakeTheAbortsUnlessStoppedOn)
{
  // A load outside every region: the data abort, a precise external abort
  // in DFSR with the address in DFAR, abort mode with LR the instruction
  // + 8 and the saved status.
  ARMMachine load("ldr r0, [r1]");
  load.machine.stopOnMemoryError = 0;
  load.r()[1] = 0x50000000u;
  load.r()[0] = 0x1234u;
  load.machine.step();
  EXPECT_EQ(load.machine.running, 1);
  EXPECT_EQ(load.r()[15], 0x10u);
  EXPECT_EQ(load.r()[16] & 0x1F, 0x17u);
  // Registers 29 and 30 are Abort mode's link register and saved status.
  EXPECT_EQ(load.r()[29], 0x1008u);
  EXPECT_EQ(load.r()[30], 0x1Fu);
  EXPECT_EQ(load.machine.cp15[5120], 0x8u);
  EXPECT_EQ(load.machine.cp15[6144], 0x50000000u);
  // The aborted load must leave its destination alone, so that the instruction can be run again
  // after the handler.
  EXPECT_EQ(load.r()[0], 0x1234u);
  // A store says so in DFSR (WnR).
  ARMMachine store("str r0, [r1]");
  store.machine.stopOnMemoryError = 0;
  store.r()[1] = 0x50000000u;
  store.machine.step();
  EXPECT_EQ(store.r()[15], 0x10u);
  // The status 0x8 of the load plus bit 11, which marks a write.
  EXPECT_EQ(store.machine.cp15[5120], 0x808u);
  // A fetch outside: the prefetch abort, IFSR and IFAR, LR the instruction
  // + 4; with a vector catch on it the run stops at the vector.
  ARMMachine fetch("nop");
  fetch.machine.stopOnMemoryError = 0;
  // Vector 3 is the prefetch abort at address 0xC.
  fetch.machine.vectorCatch = 1u << 3;
  fetch.r()[15] = 0x60000000u;
  fetch.machine.step();
  EXPECT_EQ(fetch.r()[15], 0xCu);
  EXPECT_EQ(fetch.r()[16] & 0x1F, 0x17u);
  EXPECT_EQ(fetch.r()[29], 0x60000004u);
  EXPECT_EQ(fetch.machine.cp15[5121], 0x8u);
  EXPECT_EQ(fetch.machine.cp15[6146], 0x60000000u);
  EXPECT_EQ(fetch.machine.running, 0);
  EXPECT_EQ(fetch.machine.stopReason, 1u << 3);
  // Stopping on memory errors keeps the debugger's stop.
  ARMMachine stopping("ldr r0, [r1]");
  stopping.r()[1] = 0x50000000u;
  stopping.machine.step();
  EXPECT_EQ(stopping.machine.running, 0);
  EXPECT_STREQ(stopping.machine.message, "Memory simulation error loading word from 0x50000000");
  // A translation fault is a data abort with the translation's status.
  ARMMachine translated("ldr r0, [r1]");
  translated.machine.stopOnMemoryError = 0;
  translated.memory->writeWord(0x4000, 0x00000002);
  translated.memory->writeWord(0x4004, 0x00005001 | (3u << 5));
  translated.memory->writeWord(0x5000, 0);
  translated.machine.cp15[2048] = 0x4000;
  translated.machine.cp15[1024] = 1;
  translated.r()[1] = 0x00100000;
  translated.machine.step();
  EXPECT_EQ(translated.r()[16] & 0x1F, 0x17u);
  EXPECT_EQ(translated.machine.cp15[5120], 0x37u);
}

// The top 12 bits of 0x80000010 are 0x800, so its entry lies at 0x4000 + 4 * 0x800 = 0x6000, still
// inside the 0x8000 bytes of memory. It maps to physical section 0, so the load reads address
// 0x10.
TEST(SimulatorARMMachineTest, SectionTranslationMapsTheAccess)
{
  ARMMachine m("ldr r0, [r1]");
  m.memory->writeWord(0x4000, 0x00000002);
  m.memory->writeWord(0x4000 + 4 * 0x800, 0x00000002); // VA 0x80000000 -> PA 0
  m.memory->writeWord(0x10, 0xBEEF);
  m.machine.cp15[2048] = 0x4000;
  m.machine.cp15[1024] = 1;
  m.r()[1] = 0x80000010u;
  m.machine.step();
  EXPECT_EQ(m.r()[0], 0xBEEFu);
}

// An interrupt source that always requests IRQ.
class InterruptingMachine : public ARMBaseSimulator
{
public:
  explicit InterruptingMachine(ARMSimulatorMemoryInterface *memory) : ARMBaseSimulator(memory, v5TE, 8) {}
  int pollInterrupt(uint32_t) override { return 1; }
};

TEST(SimulatorARMMachineTest, IRQIsLatchedOnlyWhenEnabled)
{
  SimulatorTestMemory memory;
  memory.addRegion(0, 0x8000);
  InterruptingMachine m(memory.plugin());
  m.reset();
  uint32_t *r = m.registerFile.values;
  r[15] = 0x1000;
  r[16] = 0x9F; // System mode, I set
  m.step();
  EXPECT_EQ(r[15], 0x1004u);
  EXPECT_EQ(m.irqPending, 0);
  r[16] = 0x1F;
  m.step();
  EXPECT_EQ(r[16] & 0x1F, 0x12u);
  EXPECT_EQ(r[32], 0x1004u + 4) << "r14_irq is the next instruction + 4";
  EXPECT_EQ(r[15], 0x1Cu) << "the instruction at the vector has run";
}

} // namespace

namespace {

// Security Extension: BLXNS to Non-secure code, its return, and SG.
TEST(SimulatorCortexMTest, BLXNSCallsNonSecureCodeAndItsReturnComesBack)
{
  // Three pieces are assembled separately, because the caller, the Non-secure function and the
  // gateway must lie at fixed addresses of their own. They are Armv8-M code, which the shared
  // fixture does not assemble.
  SimulatorTestMemory memory;
  memory.addRegion(0, 0x2000);
  memory.addRegion(0x20000000, 0x2000);
  std::string error;
  const std::string secure = assemble("blxns r1\n nop", "-march=armv8-m.main -mthumb", error);
  const std::string nonSecure = assemble("bx lr", "-march=armv8-m.main -mthumb", error);
  const std::string gateway = assemble("sg\n nop", "-march=armv8-m.main -mthumb", error);
  ASSERT_FALSE(secure.empty() || nonSecure.empty() || gateway.empty()) << error;
  memory->writeWord(0, 0x20001000);
  memory->writeWord(4, 0x101);
  memory->load(0x100, secure.data(), (uint32_t)secure.size());
  memory->load(0x200, nonSecure.data(), (uint32_t)nonSecure.size());
  memory->load(0x300, gateway.data(), (uint32_t)gateway.size());
  CM3BaseSimulator machine(memory.plugin(), v8M_Mainline, 27, false, true);
  machine.reset();
  uint32_t *r = machine.registerFile.values;
  r[20] = 0x20000F00u; // MSP_NS
  // Bit 0 clear marks the target as Non-secure.
  r[1] = 0x200;
  machine.running = 1;
  machine.step();
  EXPECT_EQ(machine.nonSecure, 1u);
  EXPECT_EQ(r[15], 0x200u);
  // The special return value that BLXNS puts into LR in place of an address. The BX LR in
  // Non-secure code recognises it and takes the real address, 0x102 with the Thumb bit, from the
  // Secure stack.
  EXPECT_EQ(r[14], 0xFEFFFFFFu);
  EXPECT_EQ(r[13], 0x20000F00u);
  EXPECT_EQ(r[22], 0x20001000u - 8) << "the return address went onto the Secure stack";
  uint32_t stacked = 0;
  memory->readWord(0x20001000 - 8, stacked);
  EXPECT_EQ(stacked, 0x103u);
  machine.step();
  EXPECT_EQ(machine.nonSecure, 0u);
  EXPECT_EQ(r[15], 0x102u);
  EXPECT_EQ(r[13], 0x20001000u);
  EXPECT_EQ(machine.message[0], 0) << machine.message;
  // SG from Non-secure state enters Secure state and clears LR bit 0.
  machine.nonSecure = 1;
  r[15] = 0x300;
  r[14] = 0x201;
  machine.step();
  EXPECT_EQ(machine.nonSecure, 0u);
  EXPECT_EQ(r[14], 0x200u);
  // SG is a four-byte instruction, so execution goes on at 0x304.
  EXPECT_EQ(r[15], 0x304u);
}

// ---------------------------------------------------------------------------
// Register numbering

// Each machine's register set keeps the numbering of its machine, whatever
// the process-wide flag (which the target interfaces set) says when the
// machine is made, so machines of both kinds run side by side.
TEST(SimulatorMachineRegistersTest, EachMachineKeepsItsOwnNumbering)
{
  // Each machine is made while the flag says the opposite of its kind, so one that took its
  // numbering from the flag would fail. The old value is put back before the first check, which
  // keeps a failure here from disturbing later tests.
  const bool saved = ARMRegisters::armStateFlag();
  ARMRegisters::setARMStateFlag(false);
  ARMMachine arm("mov sp, #0x400\n msr cpsr_c, #0xd3\n mov sp, #0x800\n msr cpsr_c, #0xdf\n mov r0, sp");
  ARMRegisters::setARMStateFlag(true);
  CortexM cortexM("movs r1, #0x80\n mov sp, r1\n nop");
  ARMRegisters::setARMStateFlag(saved);

  EXPECT_TRUE(arm.machine.registerFile.hasARMState());
  EXPECT_EQ(arm.machine.registerFile.registerCount(), 40);
  EXPECT_FALSE(cortexM.machine.registerFile.hasARMState());
  EXPECT_EQ(cortexM.machine.registerFile.registerCount(), 30);
  // Five steps run the whole ARM sequence: set System's SP, change to Supervisor, set its SP,
  // change back, copy SP to r0. On the Cortex-M, two steps cover the write of SP.
  for (int i = 0; i < 5; ++i)
    arm.machine.step();
  for (int i = 0; i < 2; ++i)
    cortexM.machine.step();
  EXPECT_EQ(arm.machine.message[0], 0) << arm.machine.message;
  EXPECT_EQ(cortexM.machine.message[0], 0) << cortexM.machine.message;
  // System mode's r13 and Supervisor's own copy (r13_svc, number 25).
  EXPECT_EQ(arm.r()[13], 0x400u);
  EXPECT_EQ(arm.r()[25], 0x800u);
  EXPECT_EQ(arm.r()[0], 0x400u);
  EXPECT_EQ(arm.r()[16] & 0x1F, 0x1Fu);
  // The M-profile r13 write keeps the main stack pointer in step.
  EXPECT_EQ(cortexM.r()[13], 0x80u);
  EXPECT_EQ(cortexM.r()[17], 0x80u);
  EXPECT_EQ(cortexM.machine.registerFile.stackPointer(), 0x80u);
}

} // namespace
