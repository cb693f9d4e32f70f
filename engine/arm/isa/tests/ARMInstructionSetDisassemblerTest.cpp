#include <gtest/gtest.h>

#include <cstring>

#include "TestDisassembler.h"

namespace {

struct ArmText
{
  uint32_t word;
  const char *unified;
  const char *older; // nullptr: the same as unified
};

// Whole lines at 0x1000 on architecture v7A.
const ArmText kArmLines[] = {
  {0xE1A00000, "mov r0, r0", nullptr},
  {0xE3A00CFF, "mov r0, #0xFF00", nullptr},
  {0xE0910102, "adds r0, r1, r2, lsl #2", nullptr},
  {0xE1801312, "orr r1, r0, r2, lsl r3", nullptr},
  {0xE5912004, "ldr r2, [r1, #4]", nullptr},
  {0xE5BD2004, "ldr r2, [sp, #4]!", nullptr},
  {0xE4912004, "ldr r2, [r1], #4", nullptr},
  {0xE7112103, "ldr r2, [r1, -r3, lsl #2]", nullptr},
  {0xE7912103, "ldr r2, [r1, +r3, lsl #2]", nullptr},
  {0xE6112003, "ldr r2, [r1], -r3", nullptr},
  {0xE1C020D0, "ldrd r2, r3, [r0]", "ldrd r2, [r0]"},
  {0xE92D4010, "push {r4, lr}", "stmfd sp!, {r4, lr}"},
  {0xE8BD8010, "pop {r4, pc}", "ldmfd sp!, {r4, pc}"},
  {0xE8BD0001, "pop {r0}", "ldmfd sp!, {r0}"},
  {0xE89D8010, "ldm sp, {r4, pc}", "ldmfd sp, {r4, pc}"},
  {0xE90D4010, "stmdb sp, {r4, lr}", "stmfd sp, {r4, lr}"},
  {0xE9A0000C, "stmib r0!, {r2-r3}", "stmib r0!, {r2-r3}"},
  {0xE8D08000, "ldmia r0, {pc}^", "ldmia r0, {pc}^"},
  {0xE8000003, "stmda r0, {r0-r1}", "stmda r0, {r0-r1}"},
  {0xE89C00FF, "ldm r12, {r0-r7}", "ldmia r12, {r0-r7}"},
  {0xE8A30006, "stm r3!, {r1-r2}", "stmia r3!, {r1-r2}"},
  {0xE92D5FF0, "push {r4-r12, lr}", "stmfd sp!, {r4-r12, lr}"},
  {0xE92D0000, "push {}", "stmfd sp!, {}"},
  {0xEB000000, "bl 0x00001008", nullptr},
  {0xEAFFFFFE, "b 0x00001000", nullptr},
  {0xFA000000, "blx 0x00001008", nullptr},
  {0xFB000000, "blx 0x0000100A", nullptr},
  {0xE12FFF1E, "bx lr", nullptr},
  {0xE10F0000, "mrs r0, cpsr", nullptr},
  {0xE129F000, "msr cpsr_cf, r0", nullptr},
  {0xE12FF000, "msr cpsr_cxsf, r0", nullptr},
  {0xE320F003, "wfi", nullptr},
  {0xE320F0F3, "dbg #3", nullptr},
  {0xF57FF04F, "dsb sy", nullptr},
  {0xF57FF040, "dsb ?", nullptr},
  {0xF57FF05B, "dmb ish", nullptr},
  {0xF57FF06F, "isb", nullptr},
  {0xF10E01D3, "cpsid aif, #19", nullptr},
  {0xE6AF0471, "sxtb r0, r1, ror #8", nullptr},
  {0xE6A00051, "ssat r0, #1, r1, asr #32", nullptr},
  {0xE6A00011, "ssat r0, #1, r1", nullptr},
  {0xE6E00011, "usat r0, #0, r1", nullptr},
  {0xE7C0001F, "bfc r0, #0, #1", nullptr},
  {0xE7C00011, "bfi r0, r1, #0, #1", nullptr},
  {0xE7E00050, "ubfx r0, r0, #0, #1", nullptr},
  {0xE1212374, "bkpt #0x1234", nullptr},
  {0xEE110F30, "mrc p15, 0, r0, c1, c0, 1", nullptr},
  {0xEE010F10, "mcr p15, 0, r0, c1, c0", nullptr},
  {0xEE000100, "cdp p1, 0, c0, c0, c0, 0", nullptr},
  {0xEC410100, "mcrr p1, 0, r0, r1, c0", nullptr},
  {0xED900100, "ldc p1, c0, [r0, #0]", nullptr},
  {0xED100100, "ldc p1, c0, [r0, #-0]", nullptr},
  {0xEC84E106, "stc p1, c14, [r4], {0x06}", nullptr},
  {0xEDD1E100, "ldcl p1, c14, [r1, #0]", "ldcl p1, c14, [r1, #0]"},
  {0x0DD10100, "ldcleq p1, c0, [r1, #0]", "ldceql p1, c0, [r1, #0]"},
  {0xFD900100, "ldc2 p1, c0, [r0, #0]", nullptr},
  {0xFC410100, "mcrr2 p1, 0, r0, r1, c0", nullptr},
  {0xFE000100, "cdp2 p1, 0, c0, c0, c0, 0", nullptr},
  {0xE3A00020, "mov r0, #32", nullptr},
  {0xE3A00021, "mov r0, #0x21", nullptr},
  {0xE3A00102, "mov r0, #0x80000000", nullptr},
  {0x05D12004, "ldrbeq r2, [r1, #4]", "ldreqb r2, [r1, #4]"},
  {0x01D120B4, "ldrheq r2, [r1, #4]", "ldreqh r2, [r1, #4]"},
  {0x01D120D4, "ldrsbeq r2, [r1, #4]", "ldreqsb r2, [r1, #4]"},
  {0x01D120F4, "ldrsheq r2, [r1, #4]", "ldreqsh r2, [r1, #4]"},
  {0x04B12004, "ldrteq r2, [r1], #4", "ldreqt r2, [r1], #4"},
  {0xD4F12004, "ldrbtle r2, [r1], #4", "ldrlebt r2, [r1], #4"},
  {0x0F000011, "svceq #17", "swieq #17"},
  {0x01C120F4, "strdeq r2, r3, [r1, #4]", "streqd r2, [r1, #4]"},
  {0x09DD8010, "ldmibeq sp, {r4, pc}^", "ldmeqed sp, {r4, pc}^"},
  {0xB8000003, "stmdalt r0, {r0-r1}", "stmltda r0, {r0-r1}"},
  {0x09900003, "ldmibeq r0, {r0-r1}", "ldmeqib r0, {r0-r1}"},
  {0x091D8010, "ldmdbeq sp, {r4, pc}", "ldmeqea sp, {r4, pc}"},
  {0xE89D8010, "ldm sp, {r4, pc}", "ldmfd sp, {r4, pc}"},
  {0xE8DD8010, "ldmia sp, {r4, pc}^", "ldmfd sp, {r4, pc}^"},
  {0x128CCCFF, "addne r12, r12, #0xFF00", "addne r12, r12, #0xFF00"},
  {0x129C0CFF, "addsne r0, r12, #0xFF00", "addnes r0, r12, #0xFF00"},
  {0x00100291, "mulseq r0, r1, r2", "muleqs r0, r1, r2"},
  {0x00910392, "umullseq r0, r1, r2, r3", "umulleqs r0, r1, r2, r3"},
  {0x01B00100, "lslseq r0, r0, #2", "moveqs r0, r0, lsl #2"},
  {0xE1A01052, "asr r1, r2, r0", "mov r1, r2, asr r0"},
  {0xE1A01062, "rrx r1, r2", "mov r1, r2, rrx"},
  {0xE1A08311, "lsl r8, r1, r3", "mov r8, r1, lsl r3"},
  {0xE1B0C27E, "rors r12, lr, r2", "movs r12, lr, ror r2"},
  {0xE0810022, "add r0, r1, r2, lsr #32", nullptr},
  {0xE28F0008, "adr r0, 0x00001010", nullptr},
  {0xE24F0008, "adr r0, 0x00001000", nullptr},
  {0xE6130F11, "sadd16 r0, r3, r1", nullptr},
  {0xE6130F31, "sasx r0, r3, r1", "saddsubx r0, r3, r1"},
  {0xE6730F31, "uhasx r0, r3, r1", "uhaddsubx r0, r3, r1"},
  {0xE6130F51, "ssax r0, r3, r1", "ssubaddx r0, r3, r1"},
  {0xE1020091, "swp r0, r1, [r2]", nullptr},
  {0xE1402091, "swpb r2, r1, [r0]", nullptr},
  {0xE1902F9F, "ldrex r2, [r0]", nullptr},
  {0xE1802F91, "strex r2, r1, [r0]", nullptr},
  {0xE1B02F9F, "ldrexd r2, r3, [r0]", nullptr},
  {0xE1010052, "qadd r0, r2, r1", nullptr},
  {0xE1410052, "qdadd r0, r2, r1", nullptr},
  {0xE10342C1, "smlabt r3, r1, r2, r4", nullptr},
  {0xE16302E1, "smultt r3, r1, r2", nullptr},
  {0xE12302E1, "smulwt r3, r1, r2", nullptr},
  {0xE14342A1, "smlaltb r4, r3, r1, r2", nullptr},
  {0xE703F231, "smuadx r3, r1, r2", nullptr},
  {0xE753F231, "smmulr r3, r1, r2", nullptr},
  {0xE713F211, "sdiv r3, r1, r2", nullptr},
  {0xE7834211, "usada8 r3, r1, r2, r4", nullptr},
  {0xE6800011, "pkhbt r0, r0, r1", nullptr},
  {0xE6800051, "pkhtb r0, r0, r1, asr #32", nullptr},
  {0xE6FF0F31, "rbit r0, r1", nullptr},
  {0xE6BF0FB1, "rev16 r0, r1", nullptr},
  {0xE3012234, "movw r2, #0x1234", nullptr},
  {0xE1600070, "smc #0", nullptr},
  {0xF1010200, "setend be", nullptr},
  {0xF1010000, "setend le", nullptr},
  {0xF5D0F004, "pld [r0, #4]", nullptr},
  {0xF96D0513, "srsdb sp!, #19", nullptr},
  {0xF8CD0513, "srsia sp, #19", nullptr},
  {0xF8900A00, "rfeia r0", nullptr},
  {0xF9300A00, "rfedb r0!", nullptr},
  {0xE1DF20B4, "ldrh r2, 0x0000100C", nullptr},
  {0xED9F0B02, "vldr d0, 0x00001010", "fldd d0, 0x00001010"},
  {0xED8F0B02, "vstr d0, 0x00001010", "fstd d0, 0x00001010"},
  {0xED1FC146, "ldc p1, c12, 0x00000EF0", nullptr},
  {0xEC410000, "mar acc0, r0, r1", nullptr},
  {0xEC510000, "mra r0, r1, acc0", nullptr},
  {0xE7F000F0, "undefined opcode", nullptr},
  {0x06000010, "undefined opcode", nullptr},
};

TEST(ARMInstructionSetDisassembler, ArmLinesInBothSyntaxes)
{
  for (const ArmText &c : kArmLines) {
    TestDisassembler unified(v7A);
    TestDisassembler older(v7A);
    older.unifiedSyntax = 0;
    SCOPED_TRACE(::testing::Message() << std::hex << c.word);
    EXPECT_EQ(unified.arm(c.word), c.unified);
    EXPECT_EQ(unified.lastPending, 0);
    EXPECT_EQ(older.arm(c.word), c.older ? c.older : c.unified);
  }
}

TEST(ARMInstructionSetDisassembler, LiteralPoolLoads)
{
  TestDisassembler d(v7A);
  d.memory[0x100C] = 0x12345678;
  EXPECT_EQ(d.arm(0xE59F2004), "ldr r2, =0x12345678");
  EXPECT_TRUE(d.isLiteralAddress(0x100C));
  EXPECT_EQ(d.arm(0xE5DF2004), "ldrb r2, =0x12345678");

  TestDisassembler e(v7A);
  EXPECT_EQ(e.arm(0xE59F2004), "ldr r2, [pc, #4]");
  EXPECT_TRUE(e.isLiteralAddress(0x100C));
  EXPECT_FALSE(e.isLiteralAddress(0x1008));
  EXPECT_EQ(e.arm(0xE51F2004), "ldr r2, [pc, #0xFFFFFFFC]");
  EXPECT_TRUE(e.isLiteralAddress(0x1004));
  // Stores never read the pool.
  const int reads = e.wordsRead;
  EXPECT_EQ(e.arm(0xE50F2004), "str r2, [pc, #0xFFFFFFFC]");
  EXPECT_EQ(e.wordsRead, reads);
  // The floating-point literal is shown as an address, not read.
  EXPECT_EQ(e.arm(0xED9F0B02), "vldr d0, 0x00001010");
  EXPECT_EQ(e.wordsRead, reads);
  EXPECT_FALSE(e.isLiteralAddress(0x1010));

  // Thumb: the PC is rounded down to a multiple of 4.
  TestDisassembler t(v7M);
  t.memory[0x1008] = 0x12345678;
  EXPECT_EQ(t.thumb(0x4801, 0x1002), "ldr r0, =0x12345678");
  EXPECT_TRUE(t.isLiteralAddress(0x1008));
  t.memory[0x1004] = 0x11223344;
  EXPECT_EQ(t.thumb32(0xF8BF, 0x0000, 0x1000), "ldrh.w r0, =0x11223344");
}

struct ThumbLine
{
  int architecture;
  uint32_t first, second; // second 0: a 16-bit instruction
  const char *unified;
  const char *older;
};

const ThumbLine kThumbLines[] = {
  {v7M, 0xB108, 0, "cbz r0, 0x00001006", nullptr},
  {v7M, 0xB908, 0, "cbnz r0, 0x00001006", nullptr},
  {v7M, 0xF000, 0xF800, "bl 0x00001004", nullptr},
  {v7M, 0xE8D0, 0xF011, "tbh [r0, r1, lsl #1]", nullptr},
  {v7M, 0xE8D0, 0xF001, "tbb [r0, r1]", nullptr},
  {v7M, 0xF3EF, 0x8009, "mrs r0, psp", nullptr},
  {v7M, 0xF380, 0x8814, "msr control, r0", nullptr},
  {v7M, 0xF380, 0x8800, "msr apsr_nzcvq, r0", nullptr},
  {v7EM, 0xF380, 0x8C00, "msr apsr_nzcvqg, r0", nullptr},
  {v7M, 0xF3EF, 0x8011, "mrs r0, basepri", nullptr},
  {v8M_Mainline, 0xF3EF, 0x8088, "mrs r0, msp_ns", nullptr},
  {v7A, 0xF3EF, 0x8000, "mrs r0, cpsr", nullptr},
  {v7M, 0x0048, 0, "lsls r0, r1, #1", "lsl r0, r1, #1"},
  {v7M, 0x4248, 0, "rsbs r0, r1, #0", "neg r0, r1"},
  {v7M, 0x0827, 0, "lsrs r7, r4, #32", "lsr r7, r4, #32"},
  {v7M, 0xB082, 0, "sub sp, sp, #8", "sub sp, #8"},
  {v7M, 0xB002, 0, "add sp, sp, #8", "add sp, #8"},
  {v7M, 0xC003, 0, "stm r0!, {r0-r1}", "stmia r0!, {r0-r1}"},
  {v7M, 0xC803, 0, "ldm r0, {r0-r1}", "ldmia r0, {r0-r1}"},
  {v7M, 0xC806, 0, "ldm r0!, {r1-r2}", "ldmia r0!, {r1-r2}"},
  {v7M, 0xDFEC, 0, "svc #0xEC", "swi #0xEC"},
  {v7M, 0x4341, 0, "muls r1, r0, r1", "mul r1, r0"},
  {v7M, 0xB510, 0, "push {r4, lr}", nullptr},
  {v7M, 0xBD10, 0, "pop {r4, pc}", nullptr},
  {v7M, 0xBAC8, 0, "revsh r0, r1", nullptr},
  {v7M, 0xBA80, 0, "undefined opcode", nullptr},
  {v7M, 0xB672, 0, "cpsid i", nullptr},
  {v7M, 0xB662, 0, "cpsie i", nullptr},
  {v7M, 0xBEAB, 0, "bkpt #0xAB", nullptr},
  {v7M, 0xD0FE, 0, "beq 0x00001000", nullptr},
  {v7M, 0xE7FE, 0, "b 0x00001000", nullptr},
  {v7M, 0xA001, 0, "adr r0, 0x00001008", nullptr},
  {v7M, 0xA801, 0, "add r0, sp, #4", nullptr},
  {v7M, 0x4770, 0, "bx lr", nullptr},
  {v7M, 0x46C0, 0, "mov r8, r8", nullptr},
  {v7M, 0xDE00, 0, "undefined opcode", nullptr},
  {v7M, 0xF101, 0x0001, "add.w r0, r1, #1", nullptr},
  {v7M, 0xF111, 0x0001, "adds.w r0, r1, #1", nullptr},
  {v7M, 0xF04F, 0x0001, "mov.w r0, #1", nullptr},
  {v7M, 0xF001, 0x00FF, "and r0, r1, #0xFF", nullptr},
  {v7M, 0xF011, 0x0F01, "tst r1, #1", nullptr},
  {v7M, 0xF1B1, 0x0F01, "cmp.w r1, #1", nullptr},
  {v7M, 0xF06F, 0x0000, "mvn r0, #0", nullptr},
  {v7M, 0xF04F, 0x10FF, "mov.w r0, #0xFF00FF", nullptr},
  {v7M, 0xEB01, 0x0002, "add.w r0, r1, r2", nullptr},
  {v7M, 0xEB01, 0x0022, "add.w r0, r1, r2, asr #32", nullptr},
  {v7M, 0xEA4F, 0x1301, "lsl.w r3, r1, #4", nullptr},
  {v7M, 0xEA4F, 0x43F0, "ror r3, r0, #19", nullptr},
  {v7M, 0xEA4F, 0x0331, "rrx r3, r1", nullptr},
  {v7M, 0xEBAD, 0x0C36, "sub r12, sp, r6, rrx", nullptr},
  {v7M, 0xEA61, 0x0002, "orn r0, r1, r2", nullptr},
  {v7M, 0xEAC1, 0x0002, "pkhbt r0, r1, r2", nullptr},
  {v7M, 0xEAD1, 0x0002, "???? r0, r1, r2", nullptr},
  {v7M, 0xEAA1, 0x0203, "????.w r2, r1, r3", nullptr},
  {v7M, 0xFA01, 0xF002, "lsl.w r0, r1, r2", nullptr},
  {v7M, 0xF8D0, 0x1000, "ldr.w r1, [r0, #0]", nullptr},
  {v7M, 0xF850, 0x1C04, "ldr r1, [r0, #-4]", nullptr},
  {v7M, 0xF851, 0x4F04, "ldr r4, [r1, #+4]!", nullptr},
  {v7M, 0xF851, 0x4D04, "ldr r4, [r1, #-4]!", nullptr},
  {v7M, 0xF851, 0x4B04, "ldr r4, [r1], #4", nullptr},
  {v7M, 0xF850, 0x1E04, "ldrt r1, [r0, #4]", nullptr},
  {v7M, 0xF84D, 0x4D04, "push.w {r4}", nullptr},
  {v7M, 0xF85D, 0x4B04, "pop.w {r4}", nullptr},
  {v7M, 0xE92D, 0x4010, "push.w {r4, lr}", nullptr},
  {v7M, 0xE8BD, 0x8010, "pop.w {r4, pc}", nullptr},
  {v7M, 0xE8AD, 0x4010, "stm sp!, {r4, lr}", nullptr},
  {v7M, 0xE93D, 0x8010, "ldmdb sp!, {r4, pc}", nullptr},
  {v7M, 0xE8B3, 0x00C0, "ldm r3!, {r6-r7}", nullptr},
  {v7M, 0xE9D0, 0x2300, "ldrd r2, r3, [r0, #0]", nullptr},
  {v7M, 0xE9F1, 0x2301, "ldrd r2, r3, [r1, #4]!", nullptr},
  {v7M, 0xF890, 0xF004, "pld [r0, #+4]", nullptr},
  {v7M, 0xF810, 0xFC04, "pld [r0, #-4]", nullptr},
  {v7M, 0xF3BF, 0x8F3F, "", nullptr},
  {v7M, 0xF3BF, 0x8F4F, "dsb sy", nullptr},
  {v7M, 0xF3AF, 0x8000, "nop.w", nullptr},
  {v8M_Mainline, 0xE840, 0xF000, "tt r0, r0", nullptr},
  {v8M_Mainline, 0xE840, 0xF0C0, "ttat r0, r0", nullptr},
  {v8M_Mainline, 0xE840, 0xF040, "ttt r0, r0", nullptr},
  {v8M_Mainline, 0xE97F, 0xE97F, "sg", nullptr},
  {v8M_Mainline, 0xE8D0, 0x0F8F, "ldab r0, [r0]", nullptr},
  {v8M_Mainline, 0xE8C0, 0x0FE1, "stlex r1, r0, [r0]", nullptr},
  {v7M, 0xE8D0, 0x0F2F, "", nullptr},
  {v7M, 0xE850, 0x2F00, "ldrex r2, [r0]", nullptr},
  {v7M, 0xE841, 0x0200, "strex r2, r0, [r1]", nullptr},
  {v7M, 0xFB91, 0xF0F2, "sdiv r0, r1, r2", nullptr},
  {v7M, 0xFB01, 0xF002, "mul r0, r1, r2", nullptr},
  {v7M, 0xF2C1, 0x2034, "movt r0, #0x1234", nullptr},
  {v7M, 0xF201, 0x0001, "addw r0, r1, #1", nullptr},
  {v7M, 0xF20F, 0x0004, "adr.w r0, 0x00001008", nullptr},
  {v7M, 0xF000, 0xB800, "b.w 0x00001004", nullptr},
  {v7M, 0xF000, 0x8000, "beq.w 0x00001004", nullptr},
  {v7M, 0xF7FF, 0xFFFE, "bl 0x00001000", nullptr},
  {v7A, 0xF000, 0xE800, "blx 0x00001004", nullptr},
  {v7A, 0xE80D, 0xC013, "srsdb #19", nullptr},
  {v7A, 0xE9AD, 0xC013, "srsia #19!", nullptr},
  {v7A, 0xE990, 0xC000, "rfeia r0", nullptr},
  {v7A, 0xE830, 0xC000, "rfedb r0!", nullptr},
};

TEST(ARMInstructionSetDisassembler, ThumbLinesInBothSyntaxes)
{
  for (const ThumbLine &c : kThumbLines) {
    for (int style = 1; style >= 0; --style) {
      TestDisassembler d(c.architecture);
      d.unifiedSyntax = (uint8_t)style;
      SCOPED_TRACE(::testing::Message() << std::hex << c.first << " " << c.second << " style " << style);
      std::string text;
      if (c.second || (c.first >> 11) >= 0x1D) {
        EXPECT_EQ(d.thumb(c.first, 0x1000), "");
        EXPECT_EQ(d.lastPending, 1);
        text = d.thumb(c.second, 0x1002);
      } else {
        text = d.thumb(c.first, 0x1000);
      }
      EXPECT_EQ(d.lastPending, 0);
      EXPECT_EQ(text, (style || !c.older) ? c.unified : c.older);
    }
  }
}

TEST(ARMInstructionSetDisassembler, ItBlockConditions)
{
  TestDisassembler d(v7M);
  EXPECT_EQ(d.thumb(0xBF0C, 0x1000), "ite eq");
  EXPECT_EQ(d.thumb(0x4008, 0x1002), "andeq r0, r1");
  EXPECT_EQ(d.thumb(0x4048, 0x1004), "eorne r0, r1");
  EXPECT_EQ(d.thumb(0x2001, 0x1006), "movs r0, #1");

  TestDisassembler e(v7M);
  EXPECT_EQ(e.thumb(0xBF08), "it eq");
  EXPECT_EQ(e.thumb32(0xF101, 0x0001, 0x1002), "addeq.w r0, r1, #1");
  EXPECT_EQ(e.thumb(0x2001, 0x1006), "movs r0, #1");

  // A four-instruction block alternating the condition.
  TestDisassembler f(v7M);
  EXPECT_EQ(f.thumb(0xBF1B), "ittet ne");
  EXPECT_EQ(f.thumb(0x2001), "movne r0, #1");
  EXPECT_EQ(f.thumb(0x2001), "movne r0, #1");
  EXPECT_EQ(f.thumb(0x2001), "moveq r0, #1");
  EXPECT_EQ(f.thumb(0x2001), "movne r0, #1");
  EXPECT_EQ(f.thumb(0x2001), "movs r0, #1");

  // IT with condition 14 ends in a blank; 15 prints "nv".
  TestDisassembler g(v7M);
  EXPECT_EQ(g.thumb(0xBFE8), "it ");
  EXPECT_EQ(g.thumb(0x2001), "mov r0, #1");
  g.resetState();
  EXPECT_EQ(g.thumb(0xBFF8), "it nv");
}

TEST(ARMInstructionSetDisassembler, BranchLinkPairOnV4T)
{
  TestDisassembler d(v4T);
  EXPECT_EQ(d.thumb(0xF000, 0x1000), "");
  EXPECT_EQ(d.lastPending, 1);
  EXPECT_EQ(d.thumb(0xF800, 0x1002), "bl 0x00001004");
  EXPECT_EQ(d.lastPending, 0);
  // Backwards with a high part: F7FF FFFE is a call to itself.
  EXPECT_EQ(d.thumb(0xF7FF, 0x2000), "");
  EXPECT_EQ(d.thumb(0xFFFE, 0x2002), "bl 0x00002000");

  TestDisassembler e(v5TE);
  e.thumb(0xF000, 0x1002);
  EXPECT_EQ(e.thumb(0xE800, 0x1004), "blx 0x00001004");
}

TEST(ARMInstructionSetDisassembler, XScaleAccumulator)
{
  TestDisassembler xscale(v5TE, ARMCoreTypeXScale);
  TestDisassembler other(v5TE, 3);
  EXPECT_EQ(xscale.arm(0xEE200010), "mia acc0, r0, r0");
  EXPECT_EQ(xscale.arm(0xEE280010), "miaph acc0, r0, r0");
  EXPECT_EQ(xscale.arm(0xEE2C0011), "miabb acc0, r1, r0");
  EXPECT_EQ(other.arm(0xEE200010), "mcr p0, 1, r0, c0, c0");
  EXPECT_EQ(xscale.arm(0xEC410000), "mar acc0, r0, r1");
  EXPECT_EQ(other.arm(0xEC410000), "mar acc0, r0, r1");
}

// A subclass's printAddress adds a symbol to every branch target.
class SymbolDisassembler : public TestDisassembler
{
public:
  SymbolDisassembler() : TestDisassembler(v7A) {}
  void printAddress() override
  {
    ARMInstructionSetDisassembler::printAddress();
    if (targetAddress == 0x1008)
      put(" <main>");
  }
};

TEST(ARMInstructionSetDisassembler, SymbolsThroughPrintAddress)
{
  SymbolDisassembler d;
  EXPECT_EQ(d.arm(0xEB000000), "bl 0x00001008 <main>");
  EXPECT_EQ(d.arm(0xEB000001), "bl 0x0000100C");
}

TEST(ARMInstructionSetDisassembler, LinesFitTheBuffer)
{
  // The longest forms stay well inside the documented buffer length.
  TestDisassembler d(v7A);
  d.memory[0x100C] = 0xFFFFFFFF;
  EXPECT_LT(d.arm(0xE92DFFFF).size(), 60u);
  EXPECT_LT(d.arm(0xF42F034F).size(), 60u);
  EXPECT_LT(d.arm(0xF3872E3F).size(), 60u);
}

} // namespace

namespace {

// Names branch targets by a symbol of any length, as a program's symbol
// table may hold (C++ names run to hundreds of characters).
class NamingDisassembler : public TestDisassembler
{
public:
  using TestDisassembler::TestDisassembler;
  std::string name;
  void printAddress() override { putText(name.data(), name.size()); }
};

} // namespace

TEST(ARMInstructionSetDisassembler, LinesOfAnyLength)
{
  NamingDisassembler d(v7M);
  for (size_t length : {size_t(1), size_t(159), size_t(160), size_t(5000), size_t(100000)}) {
    d.name.assign(length, 'x');
    d.name[0] = '_';
    int pending = 0;
    // bl with a target, then a line of the disassembler's own text after it.
    d.disassemble(false, 0x1000, 0xF000, pending);
    ASSERT_EQ(pending, 1);
    d.disassemble(false, 0x1002, 0xF800, pending);
    EXPECT_EQ(std::string(d.text(), d.textLength()), "bl " + d.name) << length;
    EXPECT_EQ(strlen(d.text()), d.textLength());
    d.disassemble(false, 0x1004, 0xE92D, pending);
    d.disassemble(false, 0x1006, 0x4FF0, pending);
    EXPECT_STREQ(d.text(), "push.w {r4-r11, lr}");
    // The copying form cuts a long line at its buffer.
    char buffer[ARMInstructionSetDisassembler::maximumLineLength];
    d.disassemble(false, 0x1000, 0xF000, buffer, pending);
    d.disassemble(false, 0x1002, 0xF800, buffer, pending);
    EXPECT_EQ(std::string(buffer), ("bl " + d.name).substr(0, ARMInstructionSetDisassembler::maximumLineLength - 1));
  }
}
