// Instruction semantics of the simulator core: short sequences assembled
// with arm-none-eabi-as, run from a known register state on the Cortex-M
// machine (Thumb) or the ARM machine (ARM state), and checked register by
// register.
#include <gtest/gtest.h>

#include <cctype>
#include <utility>
#include <vector>

#include "ARMArchitecture.h"
#include "SimulatorTestMemory.h"
#include "ARMBaseSimulator.h"
#include "CM3BaseSimulator.h"
#include "SimulatorAssembler.h"

using namespace simtest;

namespace {

// Pairs of register number and value, used both for the starting state and for the expected
// result. The number indexes registerFile.values directly, so 15 is the PC and 16 the status
// register. A list, not a map: a number given twice in a setup is written twice and the later
// value stays.
typedef std::vector<std::pair<int, uint32_t>> Registers;

// Code address and RAM base that the tables calculate from. The TBH case reads the halfword 0x0706
// at kRAM + 6 and expects the PC at kCode + 4 + 2 * 0x0706 = 0x1E10, so moving kCode moves the
// result with it.
const uint32_t kCode = 0x1000, kRAM = 0x20000000;
// The N, Z, C and V flags, bits 31 to 28 of the status register. An expected 0xA0000000 under this
// mask means N and C set, Z and V clear.
const uint32_t kFlags = 0xF0000000u;

// One sequence with its starting registers and its outcome. The tables fill it by position, so a
// change in the order of the fields changes the meaning of the rows. A register left out of
// expected is not compared.
struct InstructionCase
{
  // Must stay distinct from the other names in its table even after caseName has replaced the
  // punctuation, because GoogleTest rejects duplicate parameter names within a suite.
  const char *name;
  const char *source;
  Registers setup;
  // Number of step() calls. An IT instruction takes a step of its own and so does an instruction
  // its condition skips: the block of four counts CMP, ITETE, four moves and the last MOV, which
  // makes 7.
  int steps;
  Registers expected;
  // Zero leaves the status register unchecked, whatever psrExpected holds.
  uint32_t psrMask;     // bits of register 16 to compare
  // May only have bits that psrMask has too; a bit outside the mask could never match.
  uint32_t psrExpected; // their expected value
};

// A test name from a case's description.
std::string caseName(const char *description)
{
  // GoogleTest takes only letters, digits and underscores in a parameter name, so "SDIV by zero
  // writes 0" becomes "SDIV_by_zero_writes_0".
  std::string name;
  for (const char *p = description; *p; ++p)
    name += std::isalnum((unsigned char)*p) ? *p : '_';
  return name;
}

// RAM bytes hold their offset (byte i = i).
void fillRAM(SimulatorTestMemory &memory)
{
  // Adds the region as well as filling it, so a caller must not add RAM itself. Read as
  // little-endian, the pattern gives the tables their numbers: the word at kRAM is 0x03020100, the
  // halfword at offset 6 is 0x0706.
  memory.addRegion(kRAM, 0x1000);
  // The values start again after 256 bytes: offset 0xFE holds 0xFE and 0xFF, which LDRSH extends
  // to 0xFFFFFFFE, and offset 0x100 holds 0 again.
  for (uint32_t i = 0; i < 0x1000; ++i)
    memory->writeByte(kRAM + i, i & 0xFF);
}

// Uses non-fatal expectations, so one run reports each wrong register of a case together with its
// name. The pointer must reach at least to number 16, the status register.
void check(const InstructionCase &c, const uint32_t *r)
{
  for (const auto &e : c.expected)
    EXPECT_EQ(r[e.first], e.second) << c.name << ": register " << e.first;
  if (c.psrMask) {
    EXPECT_EQ(r[16] & c.psrMask, c.psrExpected) << c.name << ": status " << std::hex << r[16];
  }
}

// ---------------------------------------------------------------------------
// Thumb on the Cortex-M machine (v7-M)

const InstructionCase kThumbCases[] = {
  {"LSLS by 0x100 keeps the value and C, sets N Z", "lsls r0, r1", {{0, 0x80000001}, {1, 0x100}, {16, 0x21000000}}, 1,
   {{0, 0x80000001}}, kFlags, 0xA0000000},
  {"RORS by 32 keeps the value, C from bit 31", "rors r0, r1", {{0, 0x80000001}, {1, 32}}, 1, {{0, 0x80000001}},
   kFlags, 0xA0000000},
  {"LSLS.W by 1 takes C from bit 31", "lsls.w r0, r1, r2", {{1, 0x80000000}, {2, 1}}, 1, {{0, 0}}, kFlags,
   0x60000000},
  {"ASR inside an IT block sets no flags", "cmp r2, r2\n it eq\n asreq r0, r1", {{0, 0x80000000}, {1, 4}}, 3,
   {{0, 0xF8000000}}, kFlags, 0x60000000},
  {"CMP inside an IT block sets flags", "cmp r2, r2\n it eq\n cmpeq r0, r1", {{0, 1}, {1, 2}}, 3, {}, kFlags,
   0x80000000},
  {"IT block of four ends with ITSTATE clear",
   "cmp r0, r0\n itete eq\n moveq r1, #1\n movne r2, #2\n moveq r3, #3\n movne r4, #4\n mov r5, #5",
   {{1, 0}, {2, 0}, {3, 0}, {4, 0}}, 7, {{1, 1}, {2, 0}, {3, 3}, {4, 0}, {5, 5}}, 0x0600FC00, 0},
  {"post-indexed LDR.W with Rt = Rn keeps the written-back address", ".inst.w 0xF8500B04", {{0, kRAM + 0x10}}, 1,
   {{0, kRAM + 0x14}}, 0, 0},
  {"TBH with Rm = 3 reads the halfword at Rn + 6", "tbh [r0, r1, lsl #1]", {{0, kRAM}, {1, 3}}, 1,
   {{15, kCode + 4 + 2 * 0x0706}}, 0, 0},
  {"UXTAH adds without carry into the result's upper half", "uxtah r0, r1, r2", {{1, 0x0001FFFF}, {2, 1}}, 1,
   {{0, 0x00020000}}, 0, 0},
  {"STREX without LDREX stores nothing and writes 1 to its status", "strex r0, r1, [r2]\n ldr r3, [r2]",
   {{0, 5}, {1, 0xABCD}, {2, kRAM + 0x40}}, 2, {{0, 1}, {3, 0x43424140}}, 0, 0},
  {"STREX after LDREX of its address stores and writes 0", "ldrex r4, [r2]\n strex r0, r1, [r2]\n ldr r3, [r2]",
   {{0, 5}, {1, 0xABCD}, {2, kRAM + 0x40}}, 3, {{0, 0}, {3, 0xABCD}, {4, 0x43424140}}, 0, 0},
  {"SDIV by zero writes 0", "sdiv r0, r1, r2", {{0, 0x77}, {1, 10}, {2, 0}}, 1, {{0, 0}}, 0, 0},
  {"UDIV by zero writes 0", "udiv r0, r1, r2", {{0, 0x77}, {1, 10}, {2, 0}}, 1, {{0, 0}}, 0, 0},
  {"SDIV of 0x80000000 by -1", "sdiv r0, r1, r2", {{1, 0x80000000}, {2, 0xFFFFFFFF}}, 1, {{0, 0x80000000}}, 0, 0},
  {"UDIV rounds toward zero", "udiv r0, r1, r2", {{1, 0xFFFFFFFF}, {2, 7}}, 1, {{0, 0x24924924}}, 0, 0},
  {"SSAT clips and sets Q", "ssat r0, #8, r1", {{1, 1000}}, 1, {{0, 127}}, 0x08000000, 0x08000000},
  {"USAT16 clips a negative halfword to 0", "usat16 r0, #8, r1", {{1, 0xFFFF0300}}, 1, {{0, 0x000000FF}},
   0x08000000, 0x08000000},
  {"PKHTB with shift 0 fills with Rm's sign", ".inst.w 0xEAC10022", {{1, 0x12345678}, {2, 0x80000000}}, 1,
   {{0, 0x1234FFFF}}, 0, 0},
  {"CBZ branches on zero", "cbz r0, 1f\n movs r1, #1\n1: movs r2, #2", {{0, 0}, {1, 0}}, 2, {{1, 0}, {2, 2}}, 0, 0},
  {"BL links to the address after it with bit 0 set", "bl 1f\n nop\n1: nop", {}, 1, {{14, kCode + 5}, {15, kCode + 6}},
   0, 0},
  {"SMLAD sets Q on overflow of the accumulation", "smlad r0, r1, r2, r3",
   {{1, 0x7FFF7FFF}, {2, 0x7FFF7FFF}, {3, 0x7FFFFFFF}}, 1, {{0, 0xFFFE0001}}, 0x08000000, 0x08000000},
  {"UADD8 sets GE per byte", "uadd8 r0, r1, r2", {{1, 0xFF01FF01}, {2, 0x01010101}}, 1, {{0, 0x00020002}},
   0x000F0000, 0x000A0000},
  {"SEL picks bytes by GE", "uadd8 r0, r1, r2\n sel r3, r4, r5",
   {{1, 0xFF01FF01}, {2, 0x01010101}, {4, 0x44444444}, {5, 0x55555555}}, 2, {{3, 0x44554455}}, 0, 0},
  {"RRXS shifts C in and bit 0 out", "rrxs r0, r1", {{1, 1}, {16, 0x21000000}}, 1, {{0, 0x80000000}}, kFlags,
   0xA0000000},
  {"MOVS of a rotated immediate sets C from bit 31", "movs r0, #0x80000000", {}, 1, {{0, 0x80000000}}, kFlags,
   0xA0000000},
  {"ADCS adds the carry and sets V", "adcs r0, r1", {{0, 0x7FFFFFFF}, {1, 0}, {16, 0x21000000}}, 1, {{0, 0x80000000}},
   kFlags, 0x90000000},
  {"SUBS with borrow clears C", "subs r0, r1, r2", {{1, 1}, {2, 2}}, 1, {{0, 0xFFFFFFFF}}, kFlags, 0x80000000},
  {"QADD saturates", "qadd r0, r1, r2", {{1, 0x7FFFFFF0}, {2, 0x100}}, 1, {{0, 0x7FFFFFFF}}, 0x08000000, 0x08000000},
  {"BFI replaces a field", "bfi r0, r1, #8, #4", {{0, 0xFFFFFFFF}, {1, 0x5}}, 1, {{0, 0xFFFFF5FF}}, 0, 0},
  {"SBFX sign-extends the field", "sbfx r0, r1, #4, #4", {{1, 0x000000F0}}, 1, {{0, 0xFFFFFFFF}}, 0, 0},
  {"RBIT reverses the bits", "rbit r0, r1", {{1, 0x00000001}}, 1, {{0, 0x80000000}}, 0, 0},
  {"LDRSH sign-extends", "ldrsh r0, [r1, #0]", {{1, kRAM + 0xFE}}, 1, {{0, 0xFFFFFFFE}}, 0, 0},
  {"PUSH and POP through the stack", "push {r0, r1, lr}\n pop {r2, r3, r4}",
   {{0, 11}, {1, 22}, {14, 33}, {13, kRAM + 0x800}}, 2, {{2, 11}, {3, 22}, {4, 33}, {13, kRAM + 0x800}}, 0, 0},
  {"LDM with the base in the list loads the base", "ldmia r0, {r0, r1}", {{0, kRAM}}, 1,
   {{0, 0x03020100}, {1, 0x07060504}}, 0, 0},
};

// Empty because it only binds the parameter type; each case builds its own memory and machine
// inside the test body.
class SimulatorThumbInstructionTest : public ::testing::TestWithParam<InstructionCase>
{
};

// Assembles the case, places it at kCode, resets the machine, overlays the case's registers and
// steps. The overlay has to follow the reset, which writes the stack pointer, PC and status
// itself.
TEST_P(SimulatorThumbInstructionTest, Executes)
{
  const InstructionCase &c = GetParam();
  std::string error;
  const std::string code = assemble(c.source, "-march=armv7e-m -mthumb", error);
  // An empty result is how a failed assembly shows. Stopping here keeps the machine from running
  // whatever the memory holds at kCode.
  ASSERT_FALSE(code.empty()) << error;
  SimulatorTestMemory memory;
  // No vector table is written here, so the stack pointer and entry that the reset loads mean
  // nothing to a case. The PC is set below, and a case that uses the stack gives r13 itself, as
  // the PUSH and POP case does.
  memory.addRegion(0, 0x4000);
  fillRAM(memory);
  memory->load(kCode, code.data(), (uint32_t)code.size());
  CM3BaseSimulator machine(memory.plugin(), v7EM, 17);
  machine.reset();
  uint32_t *r = machine.registerFile.values;
  // A plain address without bit 0, since the Thumb state comes from the status register. A setup
  // that replaces register 16 must therefore keep bit 24: the value 0x21000000 is that bit plus C.
  r[15] = kCode;
  for (const auto &s : c.setup)
    r[s.first] = s.second;
  machine.running = 1;
  for (int i = 0; i < c.steps; ++i)
    machine.step();
  // A memory error or a lock-up leaves text here, so this catches a sequence that went wrong while
  // the compared registers still happen to match.
  EXPECT_EQ(machine.message[0], 0) << machine.message;
  check(c, r);
}

INSTANTIATE_TEST_SUITE_P(Cases, SimulatorThumbInstructionTest, ::testing::ValuesIn(kThumbCases),
                         [](const ::testing::TestParamInfo<InstructionCase> &info) { return caseName(info.param.name); });

// ---------------------------------------------------------------------------
// ARM state on the ARM machine

struct ARMInstructionCase
{
  // Shares the Thumb cases' layout so that check() serves both tables.
  InstructionCase c;
  // The architecture the simulator runs as. It has to fit march, which only decides what the
  // assembler accepts.
  int architecture;
  const char *march;
  // Sets the U bit of the control register before the run. It matters to the loads at kRAM + 2,
  // whose result depends on the architecture and on this bit.
  bool unalignedBit;
};

// Some expected values worked out. The v5TE load at address 2 turns the aligned word 0x03020100
// right by 16 bits, giving 0x01000302. SMLABB adds 0x7FFF * 0x7FFF = 0x3FFF0001 to 0x7FFFFFFF,
// giving 0xBFFF0000 and Q. UMAAL reaches exactly 2^64 - 1, so neither half wraps. RSC with carry
// clear gives 10 - 5 - 1 = 4. Banked registers have numbers of their own, so the Supervisor return
// case sets 26 and 27 and not 14.
const ARMInstructionCase kARMCases[] = {
  {{"LDR at address 2 rotates the aligned word (v5TE)", "ldr r0, [r1]", {{1, kRAM + 2}}, 1, {{0, 0x01000302}}, 0, 0},
   v5TE, "armv5te", false},
  {{"LDR at address 2 reads the rounded-down word (v6, U clear)", "ldr r0, [r1]", {{1, kRAM + 2}}, 1,
    {{0, 0x03020100}}, 0, 0},
   v6, "armv6", false},
  // U is fixed at one on v7-A: clearing it changes nothing.
  {{"LDR at address 2 reads four bytes there (v7-A, U written 0)",
    "mov r2, #0\n mcr p15, 0, r2, c1, c0, 0\n ldr r0, [r1]", {{1, kRAM + 2}}, 3, {{0, 0x05040302}}, 0, 0},
   v7A, "armv7-a", false},
  {{"LDR at address 2 reads four bytes there (v7-A, U set)", "ldr r0, [r1]", {{1, kRAM + 2}}, 1, {{0, 0x05040302}},
    0, 0},
   v7A, "armv7-a", true},
  {{"condition 15 is skipped on v4T", ".inst 0xF3A00005", {{0, 9}}, 1, {{0, 9}, {15, kCode + 4}}, 0, 0}, v4T,
   "armv4t", false},
  {{"LDM with base in the list and W: the base keeps the loaded value", ".inst 0xE8B10007", {{1, kRAM}}, 1,
    {{0, 0x03020100}, {1, 0x07060504}, {2, 0x0B0A0908}}, 0, 0},
   v5TE, "armv5te", false},
  {{"MOVS PC, LR in Supervisor mode restores CPSR from SPSR_svc", "movs pc, lr",
    {{16, 0x13}, {27, 0x30}, {26, 0x2001}}, 1, {{15, 0x2000}}, 0xFFFFFFFF, 0x30},
   v5TE, "armv5te", false},
  {{"the PC reads as the instruction address + 8", "mov r0, pc", {}, 1, {{0, kCode + 8}}, 0, 0}, v4T, "armv4t",
   false},
  {{"MSR cannot change CPSR bits 23:20", "msr cpsr_fsxc, r0", {{0, 0x00F000D3}, {16, 0xD3}}, 1, {}, 0xFFFFFFFF,
    0xD3},
   v7A, "armv7-a", false},
  {{"MRS masks the IT, J and T bits", "mrs r0, apsr", {{16, 0x0700FCD3}}, 1, {{0, 0x000000D3}}, 0, 0}, v7A,
   "armv7-a", false},
  {{"SMLABB sets Q on overflow", "smlabb r0, r1, r2, r3", {{1, 0x7FFF}, {2, 0x7FFF}, {3, 0x7FFFFFFF}}, 1,
    {{0, 0xBFFF0000}}, 0x08000000, 0x08000000},
   v5TE, "armv5te", false},
  {{"UMAAL adds both accumulators", "umaal r0, r1, r2, r3",
    {{0, 0xFFFFFFFF}, {1, 0xFFFFFFFF}, {2, 0xFFFFFFFF}, {3, 0xFFFFFFFF}}, 1, {{0, 0xFFFFFFFF}, {1, 0xFFFFFFFF}}, 0,
    0},
   v7A, "armv7-a", false},
  {{"STM of PC stores the address + 12", "stmia r1, {pc}\n ldr r2, [r1]", {{1, kRAM + 0x80}}, 2,
    {{2, kCode + 12}}, 0, 0},
   v5TE, "armv5te", false},
  {{"SWP exchanges register and memory", "swp r0, r2, [r1]\n ldr r3, [r1]", {{1, kRAM + 0x20}, {2, 0xCAFE}}, 2,
    {{0, 0x23222120}, {3, 0xCAFE}}, 0, 0},
   v5TE, "armv5te", false},
  {{"BLX to Thumb code links and sets T", "blx 1f\n nop\n .thumb\n1: nop", {}, 1,
    {{14, kCode + 4}, {15, kCode + 8}}, 0x20, 0x20},
   v5TE, "armv5te", false},
  {{"LDR of PC interworks on v5TE", "ldr pc, [r1]", {{1, kRAM + 0x100}}, 1, {{15, 0x03020100}}, 0x20, 0}, v5TE,
   "armv5te", false},
  {{"RSC with carry clear subtracts one more", "rsc r0, r1, r2", {{1, 5}, {2, 10}, {16, 0xD3}}, 1, {{0, 4}}, 0, 0},
   v4T, "armv4t", false},
  {{"register shift by 32 gives 0 with carry from bit 0", "movs r0, r1, lsl r2", {{1, 3}, {2, 32}, {16, 0xD3}}, 1,
    {{0, 0}}, kFlags, 0x60000000},
   v4T, "armv4t", false},
  {{"SMULL of negative operands", "smull r0, r1, r2, r3", {{2, 0xFFFFFFFE}, {3, 3}}, 1,
    {{0, 0xFFFFFFFA}, {1, 0xFFFFFFFF}}, 0, 0},
   v4T, "armv4t", false},
  {{"STM with the base in the list still writes the base back", ".inst 0xE8A00003\n ldr r2, [r3]",
    {{0, kRAM + 0x200}, {1, 0x11}, {3, kRAM + 0x200}}, 2, {{0, kRAM + 0x208}, {2, kRAM + 0x200}}, 0, 0},
   v5TE, "armv5te", false},
  {{"PKHTB with ASR #32 fills the low half with the sign", ".inst 0xE6810052", {{1, 0x12345678}, {2, 0x80000000}}, 1,
    {{0, 0x1234FFFF}}, 0, 0},
   v7A, "armv7-a", false},
};

class SimulatorARMInstructionTest : public ::testing::TestWithParam<ARMInstructionCase>
{
};

// Follows the Thumb test, but takes the architecture and the assembler's -march from the case, and
// brings the machine into ARM state itself.
TEST_P(SimulatorARMInstructionTest, Executes)
{
  const ARMInstructionCase &a = GetParam();
  std::string error;
  const std::string code = assemble(a.c.source, std::string("-march=") + a.march, error);
  ASSERT_FALSE(code.empty()) << error;
  SimulatorTestMemory memory;
  memory.addRegion(0, 0x4000);
  fillRAM(memory);
  memory->load(kCode, code.data(), (uint32_t)code.size());
  ARMBaseSimulator machine(memory.plugin(), a.architecture, 8);
  machine.reset();
  // Done after the reset and before the first step, so that the bit is in force for the case's
  // first load.
  if (a.unalignedBit)
    machine.cp15[1024] |= 1u << 22;
  uint32_t *r = machine.registerFile.values;
  r[15] = kCode;
  // System mode with interrupts enabled and the T bit clear, hence ARM state. A case may replace
  // it: 0xD3 is Supervisor mode with IRQ and FIQ masked.
  r[16] = 0x1F;
  for (const auto &s : a.c.setup)
    r[s.first] = s.second;
  machine.running = 1;
  for (int i = 0; i < a.c.steps; ++i)
    machine.step();
  EXPECT_EQ(machine.message[0], 0) << machine.message;
  check(a.c, r);
}

INSTANTIATE_TEST_SUITE_P(Cases, SimulatorARMInstructionTest, ::testing::ValuesIn(kARMCases),
                         [](const ::testing::TestParamInfo<ARMInstructionCase> &info) {
                           return caseName(info.param.c.name);
                         });

} // namespace
