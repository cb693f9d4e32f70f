// The stack computer over assembled prologues, driven as the debugger
// drives it: from the function's first instruction up to the PC, stopping
// at the first change of flow or mode change.
#include <gtest/gtest.h>

#include <string>

#include "ARMRegisters.h"
#include "ARMStackComputer.h"
#include "JumpTestTarget.h"
#include "SimulatorAssembler.h"

using namespace simtest;

namespace {

struct ScanResult
{
  int32_t stackDelta = 0;
  int32_t linkRegisterOffset = 0;
  bool modeChanged = false;
  uint32_t stoppedAt = 0; // the address the scan stopped before or at
};

ScanResult scan(const std::string &source, bool thumb)
{
  std::string error;
  const std::string code = assemble(source, thumb ? "-march=armv7-m -mthumb" : "-march=armv7-a", error);
  EXPECT_FALSE(code.empty()) << error;
  SimulatorFlatMemory memory;
  memory.addRegion(0, 0x10000);
  const uint32_t start = 0x1000, pc = start + (uint32_t)code.size();
  memory.load(start, code.data(), (uint32_t)code.size());
  FlatTarget target(&memory);
  ARMRegisters registers(true);
  registers.values[16] = 0x13 | (thumb ? 0x20 : 0);
  registers.values[13] = 0x8000;
  ARMStackComputer computer(&target);
  computer.linkRegisterOffset = 0;
  computer.stackDelta = 0;
  computer.modeChanged = 0;
  ScanResult r;
  uint32_t address = start;
  while (address < pc && !computer.modeChanged) {
    bool pcWritten = false, pending = false;
    uint32_t to = 0;
    int state = 0;
    bool result;
    uint32_t size = 4;
    if (thumb) {
      uint32_t h = 0;
      memory.readHalfword(address, h);
      result = computer.calculateJump(&registers, address, h, address == start, true, pcWritten, to, state, pending);
      if (pending) {
        memory.readHalfword(address + 2, h);
        result =
            computer.calculateJump(&registers, address, h, address == start, true, pcWritten, to, state, pending);
      } else {
        size = 2;
      }
    } else {
      uint32_t w = 0;
      memory.readWord(address, w);
      result = computer.calculateJump(&registers, address, w, address == start, true, pcWritten, to, state, pending);
    }
    if (result)
      break;
    address += size;
  }
  r.stackDelta = computer.stackDelta;
  r.linkRegisterOffset = computer.linkRegisterOffset;
  r.modeChanged = computer.modeChanged != 0;
  r.stoppedAt = address - start;
  return r;
}

struct PrologueCase
{
  const char *name;
  bool thumb;
  const char *source;
  int32_t stackDelta;
  int32_t linkRegisterOffset;
  uint32_t stoppedAt;
};

const PrologueCase kPrologues[] = {
  {"arm_stmdb_sub", false, "stmdb sp!, {r4, r5, lr}\nsub sp, sp, #16\nmov r0, r1\n", -28, -4, 12},
  {"arm_push_large_immediate", false, "push {r11, lr}\nsub sp, sp, #0x400\nadd sp, sp, #0x100\n", -0x308, -4, 12},
  {"arm_ldmia_restores", false, "push {r4, lr}\npop {r4, lr}\n", 0, -4, 8},
  {"arm_other_base_ignored", false, "stmdb r0!, {r4, lr}\nstmia sp, {r4, lr}\n", 0, 0, 8},
  {"thumb_push_sub", true, "push {r4-r7, lr}\nsub sp, #8\n", -28, -4, 4},
  {"thumb_push_wide", true, "push.w {r4-r11, lr}\n", -36, -4, 4},
  {"thumb_str_then_push", true, "str.w r4, [sp, #-4]!\npush {lr}\n", -8, -8, 6},
  // A return goes on with the frame in place: what follows it runs only
  // when the return did not.
  {"thumb_pop_pc_goes_on", true, "push {r4, lr}\npop {r4, pc}\nadd sp, #4\n", -4, -4, 6},
  {"arm_conditional_return_keeps_frame", false, "push {r4, lr}\npopls {r4, pc}\nsub sp, sp, #8\n", -16, -4, 12},
  {"arm_single_register_push", false, "str lr, [sp, #-4]!\nsub sp, sp, #12\nldr r4, [sp], #4\n", -12, -4, 12},
  {"arm_frame_pointer_epilogue", false, "push {fp, lr}\nadd fp, sp, #4\nsub sp, sp, #16\nsub sp, fp, #4\n", -8, -4,
   16},
  {"thumb_wide_sub_not_followed", true, "push {lr}\nsub.w sp, sp, #64\n", -4, -4, 6},
  {"arm_call_stops", false, "push {r4, lr}\nbl .+64\nsub sp, sp, #8\n", -8, -4, 4},
  {"thumb_call_stops", true, "push {r4, lr}\nbl .+64\nsub sp, #8\n", -8, -4, 2},
};

class StackComputerPrologueTest : public ::testing::TestWithParam<PrologueCase>
{
};

TEST_P(StackComputerPrologueTest, FollowsTheStack)
{
  const PrologueCase &c = GetParam();
  const ScanResult r = scan(c.source, c.thumb);
  EXPECT_EQ(r.stackDelta, c.stackDelta);
  EXPECT_EQ(r.linkRegisterOffset, c.linkRegisterOffset);
  EXPECT_EQ(r.stoppedAt, c.stoppedAt);
  EXPECT_FALSE(r.modeChanged);
}

INSTANTIATE_TEST_SUITE_P(Prologues, StackComputerPrologueTest, ::testing::ValuesIn(kPrologues),
                         [](const ::testing::TestParamInfo<PrologueCase> &info) { return std::string(info.param.name); });

TEST(StackComputerTest, ModeChangeEndsTheScan)
{
  const ScanResult r = scan("push {r4, lr}\nmsr cpsr_c, #0xD3\nsub sp, sp, #8\n", false);
  EXPECT_TRUE(r.modeChanged);
  EXPECT_EQ(r.stackDelta, -8);
  // A write to the flags only is no mode change.
  EXPECT_FALSE(scan("msr cpsr_f, #0xF0000000\n", false).modeChanged);
}

} // namespace
