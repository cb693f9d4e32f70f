// Words whose meaning depends on the configured architecture: each is shown
// as that architecture defines it (as arm-none-eabi-objdump -d shows it for
// the same architecture), or as undefined, never as another instruction.
#include <gtest/gtest.h>

#include "TestDisassembler.h"

namespace {

struct Case
{
  int architecture;
  bool arm;
  uint32_t first;  // the ARM word, or the first Thumb halfword
  uint32_t second; // the second Thumb halfword, 0 for a 16-bit one
  const char *text;
};

const Case kCases[] = {
  // Directed rounding and conversion with D or M set (odd single registers,
  // d16-d31) are ordinary instructions, with one type suffix for VRINT.
  {v8M_Mainline, false, 0xFEFA, 0x7A67, "vrintp.f32 s15, s15"},
  {unknownArchitecture, false, 0xFEFA, 0x1B43, "vrintp.f64 d17, d3"},
  {unknownArchitecture, false, 0xFEB8, 0x0A60, "vrinta.f32 s0, s1"},
  {unknownArchitecture, false, 0xFEFC, 0x0BE1, "vcvta.s32.f64 s1, d17"},
  {unknownArchitecture, false, 0xFEFF, 0x1A62, "vcvtm.u32.f32 s3, s5"},
  {unknownArchitecture, false, 0xEEB6, 0x1BC2, "vrintz.f64 d1, d2"},
  {unknownArchitecture, false, 0xEEF7, 0x0A61, "vrintx.f32 s1, s3"},
  {unknownArchitecture, false, 0xEEB6, 0x1B42, "vrintr.f64 d1, d2"},
  {unknownArchitecture, true, 0xFEFA7A67, 0, "vrintp.f32 s15, s15"},
  // The non-secure branches of v8-M.
  {v8M_Mainline, false, 0x4774, 0, "bxns lr"},
  {v8M_Mainline, false, 0x47A4, 0, "blxns r4"},
  {v8M_Baseline, false, 0x4774, 0, "bxns lr"},
  {v7M, false, 0x4774, 0, "bx lr"},
  // Lazy floating-point state load and store of v8-M Mainline.
  {v8M_Mainline, false, 0xEC3D, 0x0A00, "vlldm sp"},
  {v8M_Mainline, false, 0xEC30, 0x0A00, "vlldm r0"},
  {v8M_Mainline, false, 0xEC2D, 0x0A00, "vlstm sp"},
  // ORR (register) needs bit 15 clear: with it set the word is no ORR (it is
  // the v8.1-M CSINC, beyond the configured architecture).
  {v8M_Mainline, false, 0xEA52, 0x9212, "undefined opcode"},
  {v8M_Mainline, false, 0xEA52, 0x1212, "orrs.w r2, r2, r2, lsr #4"},
  // The NV condition: undefined on v4T, the unconditional space from v5.
  {v4T, true, 0xFCB08101, 0, "undefined opcode"},
  {v4T, true, 0xFA000000, 0, "undefined opcode"},
  {v5TE, true, 0xFA000000, 0, "blx 0x00001008"},
  {v5TE, true, 0xFCB08101, 0, "ldc2 p1, c8, [r0], #4"},
  // HLT belongs to v8-A: undefined before it, never an unnamed operation.
  {v7A, false, 0xBABC, 0, "undefined opcode"},
  {unknownArchitecture, false, 0xBABC, 0, "hlt #60"},
  // A zero offset from the PC prints as a zero offset from any other base.
  {v7A, true, 0xE59F0000, 0, "ldr r0, [pc]"},
  {v7A, true, 0xE5910000, 0, "ldr r0, [r1]"},
  {v7A, true, 0xE51F0000, 0, "ldr r0, [pc, #-0]"},
  {v7A, true, 0xE5110000, 0, "ldr r0, [r1, #-0]"},
};

TEST(ARMDisassemblerArchitecture, WordsAreShownAsTheArchitectureDefinesThem)
{
  for (const Case &c : kCases) {
    TestDisassembler d(c.architecture);
    std::string text;
    if (c.arm)
      text = d.arm(c.first);
    else if (c.second)
      text = d.thumb32(c.first, c.second);
    else
      text = d.thumb(c.first);
    EXPECT_EQ(text, c.text) << std::hex << c.first << ' ' << c.second << " on " << architectureName(c.architecture);
  }
}

} // namespace
