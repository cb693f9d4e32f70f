// The jump calculator on hand-made register states, and on every step of
// the simulator's test programs: its prediction of the next PC must be
// where the simulated machine went.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ARMArchitecture.h"
#include "ARMBaseSimulator.h"
#include "ARMJumpCalculator.h"
#include "ARMRegisters.h"
#include "CM3BaseSimulator.h"
#include "HException.h"
#include "JumpTestTarget.h"
#include "SimulatorProgramRunner.h"
#include "SteppedCortexMProgram.h"
#include "SimulatorTestMemory.h"

using namespace simtest;

namespace {

// Holds what calculateJump hands back through its reference arguments. In the expectations below,
// state 1 means ARM and 2 means Thumb. pendingHalf goes in as well as out, so it must start false
// for the first halfword of an instruction.
struct Jump
{
  bool result = false;
  bool pcWritten = false;
  uint32_t target = 0;
  int state = 0;
  bool pendingHalf = false;
};

class JumpCalculatorTest : public ::testing::Test
{
protected:
  // The two register sets differ in numbering, not just in contents: true gives the ARM layout
  // with banked modes, false the M-profile one. memory is declared before target, so it exists
  // when target takes its address.
  JumpCalculatorTest() : armState(true), mProfile(false), target(&memory)
  {
    // The low 64 KB holds code addresses, stacks, tables and vectors. The second region is there
    // for the M-profile vector table offset at 0xE000ED08. Anything between the two, such as
    // 0x40000000, is unmapped.
    memory.addRegion(0, 0x10000);
    memory.addRegion(0xE000E000, 0x1000);
    armState.values[16] = 0x10; // User mode, ARM state
    // Bit 24 is the Thumb bit of xPSR. The exception number in the low bits is 0, which is thread
    // mode.
    mProfile.values[16] = 0x01000000;
  }

  // Each call builds a new calculator, so nothing carries over from one examined instruction to
  // the next. The register set is the caller's and keeps what the test put in it.
  Jump examine(ARMRegisters &r, uint32_t pc, uint32_t instruction, bool evaluate = true, bool followCalls = true)
  {
    ARMJumpCalculator calculator(&target);
    Jump j;
    // In Thumb state a value above 0xFFFF is split and fed in two calls: 0xE8BD8010 goes in as
    // 0xE8BD, then 0x8010. Both calls get the address of the first halfword, and j.pendingHalf
    // carries the "second half follows" answer into the second one.
    if (r.isThumbState() && (instruction >> 16) != 0) {
      // A 32-bit Thumb instruction given as first:second halfword.
      calculator.calculateJump(&r, pc, instruction >> 16, evaluate, followCalls, j.pcWritten, j.target, j.state,
                               j.pendingHalf);
      EXPECT_TRUE(j.pendingHalf);
      instruction &= 0xFFFF;
    }
    j.result = calculator.calculateJump(&r, pc, instruction, evaluate, followCalls, j.pcWritten, j.target, j.state,
                                        j.pendingHalf);
    // The calculator is gone when this function returns, so the stack pointer it worked out is
    // kept in the fixture for tests that check write-back.
    stackPointer = calculator.stackPointerValue();
    return j;
  }

  void word(uint32_t address, uint32_t value) { memory.writeWord(address, value); }

  SimulatorFlatMemory memory;
  ARMRegisters armState, mProfile;
  FlatTarget target;
  uint32_t stackPointer = 0;
};

TEST_F(JumpCalculatorTest, CallsAreFollowedOnlyWhenAsked)
{
  // bl 0x1100 at 0x1000
  Jump j = examine(armState, 0x1000, 0xEB00003E, true, false);
  // With followCalls false a BL is stepped over, so it does not count as a jump. The target in the
  // next call is 0x1000 + 8 + 4 * 0x3E = 0x1100, the 8 being the ARM-state PC offset.
  EXPECT_FALSE(j.result);
  j = examine(armState, 0x1000, 0xEB00003E, true, true);
  EXPECT_TRUE(j.result);
  EXPECT_TRUE(j.pcWritten);
  EXPECT_EQ(j.target, 0x1100u);
  EXPECT_EQ(j.state, 1);
  // A plain B is a change of flow either way, also when only classifying.
  j = examine(armState, 0x1000, 0xEA00003E, false, false);
  // evaluate is false here, yet the target is filled in: an unconditional immediate branch needs
  // neither flags nor registers to resolve.
  EXPECT_TRUE(j.result);
  EXPECT_TRUE(j.pcWritten);
  EXPECT_EQ(j.target, 0x1100u);
}

TEST_F(JumpCalculatorTest, ConditionalARMBranchFollowsTheFlags)
{
  // beq 0x1100
  Jump j = examine(armState, 0x1000, 0x0A00003E);
  EXPECT_FALSE(j.result);
  // Bit 30 is the Z flag, which EQ tests. The same instruction now changes from not taken to
  // taken.
  armState.values[16] |= 1u << 30;
  j = examine(armState, 0x1000, 0x0A00003E);
  EXPECT_TRUE(j.result);
  EXPECT_TRUE(j.pcWritten);
  EXPECT_EQ(j.target, 0x1100u);
  // Without evaluation the branch is still classified as a jump, but no target is promised. Z is
  // still set, so a false pcWritten comes from evaluate and not from a failed condition.
  j = examine(armState, 0x1000, 0x0A00003E, false);
  EXPECT_TRUE(j.result);
  EXPECT_FALSE(j.pcWritten);
}

TEST_F(JumpCalculatorTest, CompareAndBranchOnZero)
{
  mProfile.values[0] = 5;
  // cbz r0, .+8
  EXPECT_FALSE(examine(mProfile, 0x1000, 0xB110).result);
  mProfile.values[0] = 0;
  // The offset field of 0xB110 is 2, counted in halfwords, and the Thumb PC reads 4 ahead: 0x1000
  // + 4 + 2 * 2 = 0x1008.
  const Jump j = examine(mProfile, 0x1000, 0xB110);
  EXPECT_TRUE(j.result);
  EXPECT_EQ(j.target, 0x1008u);
  EXPECT_EQ(j.state, 2);
  // cbnz r0 with r0 = 0 falls through
  EXPECT_FALSE(examine(mProfile, 0x1000, 0xB910).result);
}

TEST_F(JumpCalculatorTest, RegisterBranchesAndTheirStates)
{
  armState.values[16] |= 0x20; // Thumb
  // Bit 0 of a BX operand selects the state and is no part of the address: 0x2001 means Thumb at
  // 0x2000, while the even 0x2000 set further down means ARM.
  armState.values[3] = 0x2001;
  Jump j = examine(armState, 0x1000, 0x4718, true, false); // bx r3
  EXPECT_TRUE(j.result);
  EXPECT_EQ(j.target, 0x2000u);
  EXPECT_EQ(j.state, 2);
  armState.values[3] = 0x2000;
  j = examine(armState, 0x1000, 0x4718, true, false);
  EXPECT_TRUE(j.result);
  EXPECT_EQ(j.state, 1);
  // blx r3 is a call
  EXPECT_FALSE(examine(armState, 0x1000, 0x4798, true, false).result);
  EXPECT_TRUE(examine(armState, 0x1000, 0x4798, true, true).result);

  // Back to ARM state with r3 still 0x2000. When calls are not followed, bx r3 is held back here,
  // although the Thumb encoding above was reported. bx lr is a return and is reported either way.
  armState.values[16] &= ~0x20u;
  armState.values[14] = 0x3001;
  EXPECT_FALSE(examine(armState, 0x1000, 0xE12FFF13, true, false).result); // bx r3
  j = examine(armState, 0x1000, 0xE12FFF1E, true, false);                  // bx lr
  EXPECT_TRUE(j.result);
  EXPECT_EQ(j.target, 0x3000u);
  EXPECT_EQ(j.state, 2);
}

TEST_F(JumpCalculatorTest, LoadOfThePCWithWriteBack)
{
  armState.values[13] = 0x8000;
  // The load is post-indexed: the PC comes from the old sp, 0x8000, and sp then moves to 0x8004.
  // Bit 0 of the loaded 0x1235 selects Thumb and is dropped from the target.
  word(0x8000, 0x1235);
  const Jump j = examine(armState, 0x1000, 0xE49DF004); // ldr pc, [sp], #4
  EXPECT_TRUE(j.result);
  EXPECT_EQ(j.target, 0x1234u);
  EXPECT_EQ(j.state, 2);
  EXPECT_EQ(stackPointer, 0x8004u);
}

TEST_F(JumpCalculatorTest, TableBranchReadsTheTable)
{
  mProfile.values[0] = 2;
  // The table starts at the Thumb PC, 0x1000 + 4. Memory is little endian, so the bytes are 01 02
  // 05 07 and index 2 picks 5. Entries count halfwords, giving 0x1004 + 10 = 0x100E.
  word(0x1004, 0x07050201);
  const Jump j = examine(mProfile, 0x1000, 0xE8DFF000); // tbb [pc, r0]
  EXPECT_TRUE(j.result);
  EXPECT_EQ(j.target, 0x1004u + 2 * 5);
  mProfile.values[0] = 1;
  // TBH scales the index by two: r0 = 1 reads the halfword at 0x1006, which is 0x0040, and the
  // target is 0x1004 + 0x80 = 0x1084.
  word(0x1004, 0x00400001);
  EXPECT_EQ(examine(mProfile, 0x1000, 0xE8DFF010).target, 0x1004u + 2 * 0x40); // tbh [pc, r0, lsl #1]
}

TEST_F(JumpCalculatorTest, InstructionInsideAnITBlock)
{
  // pop {pc} under IT EQ: IT state 0x08 in CPSR bits 15:10 and 26:25.
  armState.values[16] = 0x10 | 0x20 | (0x02u << 10);
  // The condition is the top four bits of the IT state, here 0000 for EQ. With Z clear the pop
  // must not count as a jump, although a valid return address lies on the stack.
  armState.values[13] = 0x8000;
  word(0x8000, 0x3001);
  EXPECT_FALSE(examine(armState, 0x1000, 0xBD00).result);
  armState.values[16] |= 1u << 30;
  const Jump j = examine(armState, 0x1000, 0xBD00);
  EXPECT_TRUE(j.result);
  EXPECT_EQ(j.target, 0x3000u);
}

TEST_F(JumpCalculatorTest, ExceptionVectors)
{
  Jump j = examine(armState, 0x1000, 0xE7F000F0); // udf
  EXPECT_TRUE(j.result);
  EXPECT_EQ(j.target, 4u);
  EXPECT_EQ(j.state, 1);
  EXPECT_EQ(examine(armState, 0x1000, 0xEF000000).target, 8u); // svc
  armState.values[16] |= 0x20;
  j = examine(armState, 0x1000, 0xDF01); // svc #1
  EXPECT_TRUE(j.result);
  EXPECT_EQ(j.target, 8u);
  EXPECT_EQ(j.state, 2);

  // On the M profile the vectors are read from memory at the base held in 0xE000ED08. SVCall is
  // exception 11, so its vector is at 0x200 + 4 * 11 = 0x22C; UsageFault is 6, at 0x218. Bit 0 of
  // each entry is the Thumb bit and is not part of the target.
  word(0xE000ED08, 0x200);
  word(0x22C, 0x401);
  word(0x218, 0x501);
  j = examine(mProfile, 0x1000, 0xDF01);
  EXPECT_TRUE(j.result);
  EXPECT_EQ(j.target, 0x400u);
  EXPECT_EQ(j.state, 2);
  EXPECT_EQ(examine(mProfile, 0x1000, 0xDE00).target, 0x500u); // udf on M profile: UsageFault
}

TEST_F(JumpCalculatorTest, WidePopAndWideBranchWithLink)
{
  mProfile.values[13] = 0x8000;
  // Registers are popped in ascending order, so r4 takes 0x1111 and the PC takes the second word,
  // 0x3001. Two words popped leave sp at 0x8008.
  word(0x8000, 0x1111);
  word(0x8004, 0x3001);
  const Jump j = examine(mProfile, 0x1000, 0xE8BD8010); // pop.w {r4, pc}
  EXPECT_TRUE(j.result);
  EXPECT_EQ(j.target, 0x3000u);
  EXPECT_EQ(stackPointer, 0x8008u);

  // bl .+4: the first half alone answers nothing.
  ARMJumpCalculator calculator(&target);
  Jump first;
  first.result = calculator.calculateJump(&mProfile, 0x1000, 0xF000, true, true, first.pcWritten, first.target,
                                          first.state, first.pendingHalf);
  EXPECT_FALSE(first.result);
  EXPECT_TRUE(first.pendingHalf);
  // The second half is examined by the same calculator and starts from the first call's outputs,
  // pendingHalf included, just as examine() does. Both offset fields are zero, so the target is
  // the PC itself, 0x1000 + 4.
  Jump second = first;
  second.result = calculator.calculateJump(&mProfile, 0x1000, 0xF800, true, true, second.pcWritten, second.target,
                                           second.state, second.pendingHalf);
  EXPECT_TRUE(second.result);
  EXPECT_FALSE(second.pendingHalf);
  EXPECT_EQ(second.target, 0x1004u);
}

TEST_F(JumpCalculatorTest, OrdinaryInstructionsReadAndWriteNothing)
{
  mProfile.values[1] = 0x8000;
  // The counters belong to the target, so they show accesses made by the calculator. Reads are
  // compared with this baseline, while writes must still be zero for the whole test.
  const int before = target.flat.reads;
  EXPECT_FALSE(examine(mProfile, 0x1000, 0x6808).result); // ldr r0, [r1]
  EXPECT_FALSE(examine(mProfile, 0x1000, 0x6008).result); // str r0, [r1]
  EXPECT_FALSE(examine(mProfile, 0x1000, 0xB082).result); // sub sp, #8
  EXPECT_EQ(target.flat.reads, before);
  EXPECT_EQ(target.flat.writes, 0);
  // Classifying a load of the PC reads nothing either.
  const Jump j = examine(mProfile, 0x1000, 0xF8D1F000, false); // ldr.w pc, [r1]
  EXPECT_TRUE(j.result);
  EXPECT_FALSE(j.pcWritten);
  EXPECT_EQ(target.flat.reads, before);
}

TEST_F(JumpCalculatorTest, FailingTargetReadThrows)
{
  // The address lies in neither region of the fixture, so evaluating the load cannot yield a
  // target. The failure has to reach the caller as an exception and not as a made-up address.
  mProfile.values[1] = 0x40000000; // outside every region
  EXPECT_THROW(examine(mProfile, 0x1000, 0xF8D1F000), HException);
}

// ---------------------------------------------------------------------------
// Differential run on the simulated machines

struct Comparison
{
  // Tally of one run. first keeps the text of the first mismatch, since later ones are often just
  // consequences of it.
  uint64_t compared = 0, taken = 0, mismatches = 0;
  std::string first;
};

// The calculator's next PC and state for the instruction at the PC.
void predict(ARMJumpCalculator &calculator, TargetInterface &target, ARMRegisters &r, uint32_t &next, bool &thumb,
             bool &branch)
{
  // Must run before the machine steps: the PC still addresses the instruction to be executed, and
  // flags, registers and memory are those it will see.
  const uint32_t pc = r.values[15];
  bool pcWritten = false, pending = false;
  uint32_t to = 0;
  int state = 0;
  bool result;
  if (r.isThumbState()) {
    const uint32_t h1 = target.memory()->peekUint16(pc);
    result = calculator.calculateJump(&r, pc, h1, true, true, pcWritten, to, state, pending);
    next = pc + 2;
    // pending says that h1 opens a 32-bit instruction. The second halfword is fetched from pc + 2,
    // but the calculator still gets the instruction's own address, because PC-relative targets
    // count from there.
    if (pending) {
      result = calculator.calculateJump(&r, pc, target.memory()->peekUint16(pc + 2), true, true, pcWritten, to,
                                        state, pending);
      next = pc + 4;
    }
    thumb = true;
  } else {
    result = calculator.calculateJump(&r, pc, target.memory()->peekUint32(pc), true, true, pcWritten, to, state,
                                      pending);
    next = pc + 4;
    thumb = false;
  }
  // Both answers are needed: a jump without a written PC has no address to compare. In all other
  // cases next and thumb keep their fall-through values.
  branch = result && pcWritten;
  if (branch) {
    next = to;
    thumb = state == 2;
  }
}

// The state is the register view's, or on the M profile xPSR's Thumb bit,
// which a BX to an even address clears.
void compare(Comparison &c, ARMRegisters &r, uint32_t from, uint32_t next, bool thumb, bool branch,
             bool mProfile = false)
{
  ++c.compared;
  if (branch)
    ++c.taken;
  // isThumbState() answers true for an M-profile set whatever xPSR holds, so bit 24 is read
  // directly there.
  const bool actual = mProfile ? (r.values[16] & 0x01000000u) != 0 : r.isThumbState();
  if (r.values[15] == next && actual == thumb)
    return;
  if (c.mismatches++ == 0) {
    char text[120];
    // The longest possible text is 70 characters, well within the buffer.
    std::snprintf(text, sizeof text, "at 0x%08x predicted 0x%08x (%s), went to 0x%08x (%s)", from, next,
                  thumb ? "Thumb" : "ARM", r.values[15], actual ? "Thumb" : "ARM");
    c.first = text;
  }
}

class JumpCalculatorCortexMTest : public ::testing::TestWithParam<CortexMProgram>
{
};

TEST_P(JumpCalculatorCortexMTest, PredictsEveryStep)
{
  const CortexMProgram &p = GetParam();
  const std::string image = cortexMImage(p);
  ASSERT_FALSE(image.empty());
  SimulatorTestMemory memory;
  loadCortexMProgram(memory, p, image);
  CM3BaseSimulator machine(memory.plugin(), p.architecture, p.coreType, p.hasFPU);
  machine.reset();
  machine.running = 1;
  FlatTarget target(memory.operator->());
  // Addresses whose top hex digit is E, such as the vector table offset register, live in the
  // simulated core and not in the flat memory, so the calculator must ask the machine for them.
  // Returning false declines the address.
  target.flat.systemWord = [&machine](uint32_t address, uint32_t &value) {
    if ((address >> 28) != 0xE)
      return false;
    value = machine.readWord(address);
    return true;
  };
  ARMJumpCalculator calculator(&target);
  ARMRegisters &r = machine.registerFile;
  SimulatedRun run;
  Comparison c;
  // The step limit turns a program that never exits into a failed assertion after the loop instead
  // of a hang.
  for (uint64_t i = 0; i < 20000000 && !run.exited; ++i) {
    // r refers to the live register file, so the old PC and exception number have to be saved
    // before step() overwrites them. The low nine bits of xPSR are the exception number.
    const uint32_t from = r.values[15], exception = r.values[16] & 0x1FF;
    uint32_t next;
    bool thumb, branch;
    try {
      predict(calculator, target, r, next, thumb, branch);
    } catch (const HException &e) {
      FAIL() << "at 0x" << std::hex << from << ": " << e.text();
    }
    machine.step();
    if (!machine.running) {
      // A stop is accepted only if it is a semihosting request that can be served. That step is
      // not compared, and running is set again so that the program goes on.
      ASSERT_TRUE(handleSemihosting(machine, *memory.operator->(), run)) << machine.message;
      machine.running = 1;
      continue;
    }
    // Exception entry and return are the caller's business.
    if ((r.values[16] & 0x1FF) != exception || (branch && next >= 0xF0000000u))
      continue;
    compare(c, r, from, next, thumb, branch, true);
  }
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(c.mismatches, 0u) << c.first;
  EXPECT_GT(c.taken, 1000u);
  // The product works out as five times the taken count: with 2000 taken jumps, more than 10000
  // steps must have been compared. This and the check before it keep a run with few real
  // comparisons from passing.
  EXPECT_GT(c.compared, 10 * c.taken / 2);
}

INSTANTIATE_TEST_SUITE_P(Programs, JumpCalculatorCortexMTest, ::testing::ValuesIn(cortexMPrograms),
                         [](const ::testing::TestParamInfo<CortexMProgram> &info) { return std::string(info.param.name); });

class JumpCalculatorARMTest : public ::testing::TestWithParam<SteppedARMProgram>
{
};

TEST_P(JumpCalculatorARMTest, PredictsEveryStep)
{
  const SteppedARMProgram &p = GetParam();
  const std::string image = armProgramImage(p);
  ASSERT_FALSE(image.empty());
  SimulatorTestMemory memory;
  loadARMProgram(memory, image);
  ARMBaseSimulator machine(memory.plugin(), p.architecture, p.coreType);
  startARMProgram(machine);
  uint32_t *r = machine.registerFile.values;
  FlatTarget target(memory.operator->());
  ARMJumpCalculator calculator(&target);
  Comparison c;
  bool exited = false;
  for (uint64_t i = 0; i < 20000000 && !exited; ++i) {
    // The processor mode plays the part the exception number has in the Cortex-M loop: a step that
    // changes it is not compared.
    const uint32_t from = r[15], mode = r[16] & 0x1F;
    uint32_t next;
    bool thumb, branch;
    // No handler is needed here: an exception that escapes is reported by GoogleTest as a failure
    // of this program's test.
    predict(calculator, target, machine.registerFile, next, thumb, branch);
    machine.step();
    if (!machine.running) {
      // The system calls of the test programs: write and exit.
      ASSERT_EQ(machine.stopReason, 1u << 2) << machine.message;
      // A true answer means the program asked to exit, which ends the loop; after other calls the
      // run continues without comparing this step.
      if (serveARMSystemCall(machine))
        exited = true;
      continue;
    }
    if ((r[16] & 0x1F) != mode)
      continue;
    compare(c, machine.registerFile, from, next, thumb, branch);
  }
  ASSERT_TRUE(exited);
  EXPECT_EQ(c.mismatches, 0u) << c.first;
  EXPECT_GT(c.taken, 1000u);
}

INSTANTIATE_TEST_SUITE_P(Programs, JumpCalculatorARMTest, ::testing::ValuesIn(steppedARMPrograms),
                         [](const ::testing::TestParamInfo<SteppedARMProgram> &info) { return std::string(info.param.name); });

} // namespace
