// The XScale debug interface on the native engine, stepping one
// instruction at a time with the interrupts masked and the exception traps
// set, and the comms channel to a running program, on the XScale model
// through its pins with our debug handler.  The programs' words are the
// encodings arm-none-eabi-as gives for the instructions in the comments.
#include <gtest/gtest.h>

#include <memory>

#include "ARMJumpCalculator.h"
#include "HException.h"
#include "TarvikARMXScaleDebugInterface.h"
#include "XScaleDebugModel.h"

#ifdef XSCALE_DEBUG_HANDLER
namespace {

struct Rig
{
  template <size_t N> explicit Rig(const uint32_t (&code)[N])
  {
    for (size_t i = 0; i < N; ++i)
      model.writeWord(0x100 + 4 * uint32_t(i), code[i]);
    model.writeWord(0, 0xEA00003Eu); // b 0x100
    for (uint32_t i = 1; i < 8; ++i)
      model.writeWord(4 * i, 0xEAFFFFFEu); // b .
    ARMD_initPinOperations(&state, &model);
    ARMDConfig config;
    state.operations.ARMD_open(&state, "wire", &config, nullptr);
    TarvikARMXScaleDebugInterface::Host host;
    host.handlerFile = XSCALE_DEBUG_HANDLER;
    host.resetTimeoutMs = 3000;
    host.stopTimeoutMs = 3000;
    host.stepTimeoutMs = 3000;
    // The jump calculator on the reported registers and the instruction in
    // the model's memory (the programs load no pc from memory).
    host.nextInstruction = [this] {
      ARMRegisters regs = debug->registerBlock();
      const uint32_t pc = regs.registerValue(15);
      ARMJumpCalculator jumps(nullptr);
      bool written = false, pending = false;
      uint32_t target = 0;
      int isa = 0;
      const bool jumped = jumps.calculateJump(&regs, pc, model.readWord(pc), true, true, written, target, isa, pending);
      return jumped && written ? target & ~3u : pc + 4;
    };
    debug = std::make_unique<TarvikARMXScaleDebugInterface>(&state, host);
    debug->setProperty("reset_delay", 0);
    debug->setProperty("post_reset_delay", 0);
    debug->connect(true, false);
    debug->prepareReset();
  }
  uint32_t reg(int n) { return debug->registerBlock().values[n]; }
  XScaleDebugModel model;
  ARMDState state;
  std::unique_ptr<TarvikARMXScaleDebugInterface> debug;
};

} // namespace

TEST(XScaleStep, OneInstructionAtATimeWithTheInterruptsMasked)
{
  // 100 mov r0, #1; 104 b 10c; 108 mov r0, #2; 10c add r0, r0, #3; 110 bl 118; 114 b 114; 118 mov pc, lr
  const uint32_t code[] = {0xE3A00001u, 0xEA000000u, 0xE3A00002u, 0xE2800003u, 0xEB000000u, 0xEAFFFFFEu, 0xE1A0F00Eu};
  Rig rig(code);
  ASSERT_TRUE(rig.debug->handlerRunning);
  EXPECT_TRUE(rig.debug->stepsInHardware());
  rig.debug->writeRegister(15, 0x100);
  rig.debug->writeRegister(16, 0x13); // Supervisor, IRQ and FIQ enabled
  rig.debug->writeRegister(13, 0x8000);
  struct Expected
  {
    uint32_t pc, r0;
  };
  const Expected after[] = {{0x104, 1}, {0x10C, 1}, {0x110, 4}, {0x118, 4}, {0x114, 4}};
  for (const Expected &e : after) {
    SCOPED_TRACE(e.pc);
    rig.debug->step();
    EXPECT_EQ(rig.reg(15), e.pc);
    EXPECT_EQ(rig.reg(0), e.r0);
    EXPECT_EQ(rig.model.lastEntry(), XScaleDebugModel::InstructionBreakpoint);
    // The core ran with both masked; the program's CPSR keeps them clear.
    EXPECT_EQ(rig.model.registersAtStop()[16] & 0xC0u, 0xC0u);
    EXPECT_EQ(rig.reg(16) & 0xFFu, 0x13u);
    EXPECT_EQ(rig.model.breakpointRegister(0), 0u);
    EXPECT_EQ(rig.model.dcsr() & 0x00FF0000u, 0x00010000u) << "the traps back to the reset trap alone";
  }
  EXPECT_EQ(rig.reg(14), 0x114u);
  // Bits the program had set stay set.
  rig.debug->writeRegister(16, 0x93);
  rig.debug->writeRegister(15, 0x100);
  rig.debug->step();
  EXPECT_EQ(rig.reg(16) & 0xFFu, 0x93u);
}

TEST(XScaleComms, WordsToAndFromARunningProgram)
{
  // 100 mrc p14, 0, r1, c14, c0, 0; tst r1, #0x80000000; beq 100; mrc p14, 0, r0, c9, c0, 0; add r0, r0, #1
  // 114 mrc p14, 0, r1, c14, c0, 0; tst r1, #0x10000000; bne 114; mcr p14, 0, r0, c8, c0, 0; b 100
  const uint32_t code[] = {0xEE1E1E10u, 0xE3110102u, 0x0AFFFFFCu, 0xEE190E10u, 0xE2800001u,
                           0xEE1E1E10u, 0xE3110201u, 0x1AFFFFFCu, 0xEE080E10u, 0xEAFFFFF5u};
  Rig rig(code);
  rig.debug->writeRegister(15, 0x100);
  rig.debug->writeRegister(16, 0xD3);
  rig.debug->go();
  EXPECT_FALSE(rig.debug->commWordReady());
  for (uint32_t v : {41u, 0xFFFFFFFFu, 0x12345678u}) {
    ASSERT_TRUE(rig.debug->commWriteWord(v, 5000));
    uint32_t back = 0;
    ASSERT_TRUE(rig.debug->commReadWord(back, 5000));
    EXPECT_EQ(back, v + 1);
  }
  // Nothing more comes: the read gives up with its message.
  uint32_t none = 0;
  try {
    rig.debug->commReadWord(none, 200);
    ADD_FAILURE() << "a word came";
  } catch (const HException &e) {
    EXPECT_EQ(e.message, "Read from ARM debug comm port timed out");
  }
  // Answers not read hold the program at its TX wait with one more word
  // taken and one left in RX: a fourth word finds RX full.
  for (uint32_t v : {1u, 2u, 3u})
    ASSERT_TRUE(rig.debug->commWriteWord(v, 5000));
  try {
    rig.debug->commWriteWord(4, 200);
    ADD_FAILURE() << "RX took a fourth word";
  } catch (const HException &e) {
    EXPECT_EQ(e.message, "Write to ARM debug comm port timed out");
  }
  // Nothing was lost on the way.
  for (uint32_t v : {2u, 3u, 4u}) {
    uint32_t back = 0;
    ASSERT_TRUE(rig.debug->commReadWord(back, 5000));
    EXPECT_EQ(back, v);
  }
}
#endif
