// The "condition failed" mark of instruction trace records, against an
// independent computation: before every step the test reads PC and the
// status register, takes the instruction's condition from its own encoding
// (or from the IT state in Thumb state) and evaluates it on the flags; the
// step's instruction record must be marked exactly when that condition
// failed.  The programs loop over pseudo-random values so that conditional
// branches are taken and not taken, IT blocks pass and fail, and ARM-state
// conditional and unconditional-space instructions follow each other in
// every order.
#include <gtest/gtest.h>

#include <map>
#include <ostream>

#include "ARMArchitecture.h"
#include "ARMBaseSimulator.h"
#include "CM3BaseSimulator.h"
#include "SimulatorAssembler.h"
#include "SimulatorTestMemory.h"

using namespace simtest;

namespace {

const uint32_t kCode = 0x1000, kRAM = 0x20000000;

bool holds(uint32_t cond, uint32_t psr)
{
  const bool n = (psr >> 31) & 1, z = (psr >> 30) & 1, c = (psr >> 29) & 1, v = (psr >> 28) & 1;
  bool result = false;
  switch (cond >> 1) {
  case 0: result = z; break;
  case 1: result = c; break;
  case 2: result = n; break;
  case 3: result = v; break;
  case 4: result = c && !z; break;
  case 5: result = n == v; break;
  case 6: result = !z && n == v; break;
  default: return true; // AL (and the unconditional space)
  }
  return (cond & 1) ? !result : result;
}

uint32_t halfwordAt(const std::string &code, uint32_t address)
{
  const size_t o = address - kCode;
  if (address < kCode || o + 2 > code.size())
    return 0;
  return uint8_t(code[o]) | uint32_t(uint8_t(code[o + 1])) << 8;
}

// Whether the instruction at PC runs, from the state before its step.
// thumbBit: the state's Thumb bit in the status register (0 for none).
bool expectedToRun(const std::string &code, uint32_t pc, uint32_t psr, uint32_t thumbBit, bool &conditional)
{
  conditional = false;
  if (!(psr & thumbBit)) {
    const uint32_t word = halfwordAt(code, pc) | halfwordAt(code, pc + 2) << 16;
    const uint32_t cond = word >> 28;
    conditional = cond < 14;
    return holds(cond, psr);
  }
  const uint32_t it = ((psr >> 8) & 0xFC) | ((psr >> 25) & 3);
  if (it & 0xF) {
    conditional = true;
    return holds(it >> 4, psr);
  }
  const uint32_t first = halfwordAt(code, pc);
  uint32_t cond = 14;
  if ((first & 0xF000) == 0xD000)
    cond = (first >> 8) & 15; // B<c> 16-bit (14 and 15 are UDF and SVC)
  else if ((first & 0xF800) == 0xF000 && (halfwordAt(code, pc + 2) & 0xD000) == 0x8000)
    cond = (first >> 6) & 15; // B<c>.W (14 and 15 are other encodings)
  if (cond >= 14)
    return true;
  conditional = true;
  return holds(cond, psr);
}

// A loop over a linear congruential sequence in r0: its bits set the flags
// the conditional instructions test.  r7 counts the iterations down.
const char *const kThumbLoop = R"(
  .syntax unified
  .thumb
  ldr r6, =1103515245
  movs r7, #200
  movs r0, #1
  ldr r5, =0x20000000
loop:
  muls r0, r6
  adds r0, #57
  lsls r1, r0, #1
  bcc 1f
  ldr r2, [r5]
  adds r2, #1
1:
  ldr r3, [r5, #4]
  tst r0, #0x100
  itte ne
  addne r3, #1
  strne r3, [r5, #4]
  subeq r3, #1
  ldr r4, [r5, #8]
  lsrs r1, r0, #20
  cmp r1, #0x800
  it hi
  bhi 2f
  it cc
  movcc r4, #3
  bne.w 2f
  nop
2:
  ldr r1, [r5, #12]
  cbz r1, 3f
3:
  tst r0, #0x40000
  ittee mi
  movmi r1, #1
  movmi r2, #2
  movpl r1, #3
  ldrpl r2, [r5]
  ldr r3, [r5, #4]
  subs r7, #1
  bne loop
  bkpt #0
  .ltorg
)";

const char *const kARMLoop = R"(
  .syntax unified
  .arm
  ldr r6, =1103515245
  mov r7, #200
  mov r0, #1
  ldr r5, =0x20000000
loop:
  mul r0, r0, r6
  add r0, r0, #57
  lsls r1, r0, #1
  ldrcs r2, [r5]
  addcs r2, r2, #1
  pld [r5]
  ldr r3, [r5, #4]
  tst r0, #0x100
  addne r3, r3, #1
  strne r3, [r5, #4]
  ldr r4, [r5, #8]
  lsrs r1, r0, #20
  cmp r1, #0x800
  bhi 2f
  movcc r4, #3
  ldrne r1, [r5, #12]
2:
  tst r0, #0x40000
  blx thumb
  movmi r1, #1
  pld [r5, #4]
  ldrpl r2, [r5]
  ldr r3, [r5, #4]
  subs r7, r7, #1
  bne loop
  bkpt #0
  .ltorg
)";

// The ARM loop's Thumb function: its start (Thumb-2 with an IT block, or
// the classic Thumb of v5TE) and its common end.
const char *const kThumb2Start = R"(
  .syntax unified
  .thumb
  .thumb_func
thumb:
  tst r0, #0x200
  ite eq
  moveq r1, #1
  movne r1, #2
)";

const char *const kThumbStart = R"(
  .syntax unified
  .thumb
  .thumb_func
thumb:
  movs r1, #1
  lsls r2, r0, #22
  bmi 5f
  movs r1, #2
5:
)";

const char *const kThumbEnd = R"(
  ldr r2, [r5]
  lsrs r3, r0, #31
  beq 4f
  adds r3, #1
4:
  ldr r2, [r5, #4]
  bx lr
  .ltorg
)";

void loadProgram(SimulatorTestMemory &memory, const std::string &code)
{
  memory.addRegion(0, 0x4000);
  memory.addRegion(kRAM, 0x1000);
  memory->load(kCode, code.data(), (uint32_t)code.size());
}

// Steps the machine to its BKPT with tracing on and checks the mark of every
// step's instruction record; answers the numbers of conditional
// instructions that ran and that failed.
template <typename Machine>
void checkMarks(Machine &machine, const std::string &code, uint32_t thumbBit, int &passed, int &failed)
{
  passed = failed = 0;
  machine.setTraceCapacity(4);
  uint32_t *r = machine.registerFile.values;
  machine.running = 1;
  int mismatches = 0, unconditional = 0;
  machine.executionCounts.clear();
  std::map<uint32_t, uint32_t> executions;
  for (int step = 0; step < 20000 && machine.running; ++step) {
    const uint32_t pc = r[15] & ~1u, psr = r[16];
    ASSERT_TRUE(pc >= kCode && pc - kCode < code.size()) << "step " << step << " left the code: 0x" << std::hex << pc;
    if (halfwordAt(code, pc) == 0xBE00 || (halfwordAt(code, pc + 2) == 0xE120 && halfwordAt(code, pc) == 0x0070))
      break; // BKPT #0
    bool conditional = false;
    const bool runs = expectedToRun(code, pc, psr, thumbBit, conditional);
    machine.traceWriteIndex = 0;
    machine.step();
    ASSERT_EQ(machine.message[0], 0) << machine.message;
    ASSERT_EQ(machine.traceWriteIndex, 1u) << "step " << step << " at 0x" << std::hex << pc;
    const SimulatorTraceRecord &record = machine.traceBuffer[0];
    EXPECT_EQ(record.word[1] & ~1u, pc) << "step " << step;
    if (record.word[0] != (runs ? 0u : 1u) && ++mismatches <= 10)
      ADD_FAILURE() << "step " << step << " at 0x" << std::hex << pc << " psr 0x" << psr << ": marked "
                    << record.word[0] << ", condition " << (runs ? "held" : "failed");
    if (runs)
      ++executions[record.word[1]];
    if (!conditional)
      ++unconditional;
    else if (runs)
      ++passed;
    else
      ++failed;
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(unconditional, 0);
  // The execution counts leave out exactly the failed ones.
  const std::map<uint32_t, uint32_t> counted(machine.executionCounts.begin(), machine.executionCounts.end());
  EXPECT_EQ(counted, executions);
}

TEST(SimulatorTraceMark, ThumbOnTheCortexMMachine)
{
  std::string error;
  const std::string code = assemble(kThumbLoop, "-march=armv7-m -mthumb", error);
  ASSERT_FALSE(code.empty()) << error;
  SimulatorTestMemory memory;
  loadProgram(memory, code);
  CM3BaseSimulator machine(memory.plugin(), v7M, 16);
  machine.reset();
  machine.registerFile.values[15] = kCode | 1;
  machine.registerFile.values[16] = 0x01000000;
  int passed = 0, failed = 0;
  checkMarks(machine, code, 0x01000000u, passed, failed);
  // The sequence drives both ways through every condition.
  EXPECT_GT(passed, 200);
  EXPECT_GT(failed, 200);
}

struct ARMMachineCase
{
  const char *name;
  int architecture;
  const char *march;
  const char *thumbStart;
};

void PrintTo(const ARMMachineCase &c, std::ostream *out) { *out << c.name; }

class SimulatorTraceMarkARM : public ::testing::TestWithParam<ARMMachineCase>
{
};

TEST_P(SimulatorTraceMarkARM, ARMAndThumbOnTheARMMachine)
{
  const ARMMachineCase &c = GetParam();
  std::string error;
  const std::string code =
      assemble(std::string(kARMLoop) + c.thumbStart + kThumbEnd, std::string("-march=") + c.march, error);
  ASSERT_FALSE(code.empty()) << error;
  SimulatorTestMemory memory;
  loadProgram(memory, code);
  ARMBaseSimulator machine(memory.plugin(), c.architecture, 8);
  machine.reset();
  machine.registerFile.values[15] = kCode;
  machine.registerFile.values[16] = 0x1F;
  int passed = 0, failed = 0;
  checkMarks(machine, code, 0x20u, passed, failed);
  EXPECT_GT(passed, 200);
  EXPECT_GT(failed, 200);
}

const ARMMachineCase kARMMachines[] = {
  {"v7A", v7A, "armv7-a", kThumb2Start},
  {"v5TE", v5TE, "armv5te", kThumbStart},
};

INSTANTIATE_TEST_SUITE_P(Architectures, SimulatorTraceMarkARM, ::testing::ValuesIn(kARMMachines),
                         [](const ::testing::TestParamInfo<ARMMachineCase> &info) {
                           return std::string(info.param.name);
                         });

} // namespace
