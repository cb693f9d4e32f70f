#include <gtest/gtest.h>

#include "TestDisassembler.h"

namespace {

struct FpLine
{
  uint32_t word;
  const char *unified;
  const char *older; // nullptr: the same text
};

// ARM words at 0x1000, architecture v7A.
const FpLine kFpLines[] = {
  {0xEE331A02, "vadd.f32 s2, s6, s4", "fadds s2, s6, s4"},
  {0x0E331A02, "vaddeq.f32 s2, s6, s4", "faddseq s2, s6, s4"},
  {0xEE331A42, "vsub.f32 s2, s6, s4", "fsubs s2, s6, s4"},
  {0xEE321B03, "vadd.f64 d1, d2, d3", "faddd d1, d2, d3"},
  {0xEE221B03, "vmul.f64 d1, d2, d3", "fmuld d1, d2, d3"},
  {0xEE221B43, "vnmul.f64 d1, d2, d3", "fnmuld d1, d2, d3"},
  {0xEE021B03, "vmla.f64 d1, d2, d3", "fmacd d1, d2, d3"},
  {0xEE021B43, "vmls.f64 d1, d2, d3", "fnmacd d1, d2, d3"},
  {0xEE121B03, "vnmls.f64 d1, d2, d3", "fmscd d1, d2, d3"},
  {0xEE121B43, "vnmla.f64 d1, d2, d3", "fnmscd d1, d2, d3"},
  {0xEE821B03, "vdiv.f64 d1, d2, d3", "fdivd d1, d2, d3"},
  {0xEE821B43, "undefined opcode", nullptr},
  {0xEEA21B03, "vfma.f64 d1, d2, d3", "vfmad d1, d2, d3"},
  {0xEE931B43, "vfnma.f64 d1, d3, d3", "vfnmad d1, d3, d3"},
  {0xEE931B03, "vfnms.f64 d1, d3, d3", "vfnmsd d1, d3, d3"},
  {0xEEB70A00, "vmov.f32 s0, #112", "fconsts s0, #112"},
  {0xEEB01A42, "vmov.f32 s2, s4", "fcpys s2, s4"},
  {0xEEB01AC2, "vabs.f32 s2, s4", "fabss s2, s4"},
  {0xEEB11A42, "vneg.f32 s2, s4", "fnegs s2, s4"},
  {0xEEB11AC2, "vsqrt.f32 s2, s4", "fsqrts s2, s4"},
  {0xEEB51A40, "vcmp.f32 s2, #0", "fcmpzs s2"},
  {0xEEB51AC0, "vcmpe.f32 s2, #0", "fcmpezs s2"},
  {0xEEB41A42, "vcmp.f32 s2, s4", "fcmps s2, s4"},
  {0xEEB41AC2, "vcmpe.f32 s2, s4", "fcmpes s2, s4"},
  {0xEEB81AC2, "vcvt.f32.s32 s2, s4", "fsitos s2, s4"},
  {0xEEB81A42, "vcvt.f32.u32 s2, s4", "fuitos s2, s4"},
  {0xEEB81BC2, "vcvt.f64.s32 d1, s4", "fsitod d1, s4"},
  {0xEEBD1AC2, "vcvt.s32.f32 s2, s4", "ftosizs s2, s4"},
  {0xEEBD1A42, "vcvtr.s32.f32 s2, s4", "ftosis s2, s4"},
  {0xEEBC1B42, "vcvtr.u32.f64 s2, d2", "ftouid s2, d2"},
  {0xEEB71AC2, "vcvt.f64.f32 d1, s4", "fcvtds d1, s4"},
  {0xEEB71BC2, "vcvt.f32.f64 s2, d2", "fcvtsd s2, d2"},
  {0xEEB21A42, "vcvtb.f32.f16 s2, s4", nullptr},
  {0xEEB31AC2, "vcvtt.f16.f32 s2, s4", nullptr},
  {0xEEB21B42, "vcvtb.f64.f16 d1, s4", nullptr},
  {0xEEB31B42, "vcvtb.f16.f64 s2, d2", nullptr},
  {0xEEBA1A42, "vcvt.f32.s16 s2, s2, #12", nullptr},
  {0xEEBE1AC6, "vcvt.s32.f32 s2, s2, #20", nullptr},
  {0xEEB61A42, "vrintr.f32 s2, s4", nullptr},
  {0xEEB61BC2, "vrintz.f64 d1, d2", nullptr},
  {0xEEB71A42, "vrintx.f32 s2, s4", nullptr},
  {0xEEB91A42, "undefined opcode", nullptr},
  {0xFE001A02, "vseleq.f32 s2, s0, s4", nullptr},
  {0xFE301A02, "vselgt.f32 s2, s0, s4", nullptr},
  {0xFE801A02, "vmaxnm.f32 s2, s0, s4", nullptr},
  {0xFE801A42, "vminnm.f32 s2, s0, s4", nullptr},
  {0xFEB81A42, "vrinta.f32 s2, s4", nullptr},
  {0xFEBB1A42, "vrintm.f32 s2, s4", nullptr},
  {0xFEBC1BC2, "vcvta.s32.f64 s2, d2", nullptr},
  {0xED934A01, "vldr s8, [r3, #4]", "flds s8, [r3, #4]"},
  {0xED132B21, "vldr d2, [r3, #-0x84]", "fldd d2, [r3, #-0x84]"},
  {0xED832B21, "vstr d2, [r3, #0x84]", "fstd d2, [r3, #0x84]"},
  {0xED032B00, "vstr d2, [r3]", "fstd d2, [r3]"},
  {0xEC832A01, "vstmia r3, {s4}", "fstmias r3, {s4}"},
  {0xEC832A10, "vstmia r3, {s4-s19}", "fstmias r3, {s4-s19}"},
  {0xEC832A00, "vstmia r3, {invalid register list}", "fstmias r3, {invalid register list}"},
  {0xECB32B21, "fldmiax r3!, {d2-d17}", nullptr},
  {0xECBD4B05, "fldmfdx sp!, {d4-d5}", nullptr},
  {0xED3D4A04, "vldmdb sp!, {s8-s11}", "fldmeas sp!, {s8-s11}"},
  {0xED2D8B10, "vpush {d8-d15}", "fstmfdd sp!, {d8-d15}"},
  {0xED2D8B02, "vpush {d8}", "fstmfdd sp!, {d8}"},
  {0xECBD8A01, "vpop {s16}", "fldmfds sp!, {s16}"},
  {0xECBD8B10, "vpop {d8-d15}", "fldmfdd sp!, {d8-d15}"},
  {0x0CBD8B10, "vpopeq {d8-d15}", "fldmfddeq sp!, {d8-d15}"},
  {0xECA34A04, "vstmia r3!, {s8-s11}", "fstmias r3!, {s8-s11}"},
  {0xEC900B40, "vldmia r0, {d0-d31}", "fldmiad r0, {d0-d31}"},
  {0xEC901B40, "vldmia r0, {invalid register list}", "fldmiad r0, {invalid register list}"},
  {0xECB00B22, "vldmia r0!, {d0-d16}", "fldmiad r0!, {d0-d16}"},
  {0xECB01B22, "vldmia r0!, {d1-d17}", "fldmiad r0!, {d1-d17}"},
  {0xEDB04A01, "undefined opcode", nullptr},
  {0xEE012A10, "vmov s2, r2", "fmsr s2, r2"},
  {0xEE112A10, "vmov r2, s2", "fmrs r2, s2"},
  {0xEEE13A10, "vmsr fpscr, r3", "fmxr fpscr, r3"},
  {0xEEF13A10, "vmrs r3, fpscr", "fmrx r3, fpscr"},
  {0xEEF03A10, "vmrs r3, fpsid", "fmrx r3, fpsid"},
  {0xEEF83A10, "vmrs r3, fpexc", "fmrx r3, fpexc"},
  {0xEEF1FA10, "fmstat", nullptr},
  {0x0EF1FA10, "fmstateq", nullptr},
  {0x0EF13A10, "vmrseq r3, fpscr", "fmrxeq r3, fpscr"},
  {0xEEF63A10, "vmrs r3, ?????", "fmrx r3, ?????"},
  {0xEE003B10, "vmov.32 d0[0], r3", "fmdlr d0, r3"},
  {0xEE203B10, "vmov.32 d0[1], r3", "fmdhr d0, r3"},
  {0xEE303B10, "vmov.32 r3, d0[1]", "fmrdh r3, d0"},
  {0xEE103B10, "vmov.32 r3, d0[0]", "fmrdl r3, d0"},
  {0x0E023B10, "vmoveq.32 d2[0], r3", "fmdlreq d2, r3"},
  {0xEE023B30, "vmov.16 d2[0], r3", nullptr},
  {0xEE023B70, "vmov.16 d2[1], r3", nullptr},
  {0xEE623B30, "vmov.8 d2[5], r3", nullptr},
  {0xEE923B30, "vmov.u16 r3, d2[0]", nullptr},
  {0xEE123B30, "vmov.s16 r3, d2[0]", nullptr},
  {0xEE823B30, "vdup.16 d2, r3", nullptr},
  {0xEEA23B10, "vdup.32 q1, r3", nullptr},
  {0xEC432A12, "vmov s4, s5, r2, r3", "fmsrr {s4, s5}, r2, r3"},
  {0xEC532A12, "vmov r2, r3, s4, s5", "fmrrs r2, r3, {s4, s5}"},
  {0xEC432B12, "vmov d2, r2, r3", "fmdrr d2, r2, r3"},
  {0xEC532B12, "vmov r2, r3, d2", "fmrrd r2, r3, d2"},
  // Advanced SIMD data processing: the same text in both styles.
  {0xF2242116, "vorr d2, d4, d6", nullptr},
  {0xF2242114, "vmov d2, d4", nullptr},
  {0xF3872C1F, "vmov.i32 d2, #0xFFFF", nullptr},
  {0xF2802F10, "vmov.f32 d2, #0", nullptr},
  {0xF2872F10, "vmov.f32 d2, #0x70", nullptr},
  {0xF2872010, "vmov.i32 d2, #0x70", nullptr},
  {0xF2872610, "vmov.i32 d2, #0x70000000", nullptr},
  {0xF2872710, "vorr.i32 d2, #0x70000000", nullptr},
  {0xF2872210, "vmov.i32 d2, #0x7000", nullptr},
  {0xF2802B11, "vorr.i16 d2, #0x100", nullptr},
  {0xF2802911, "vorr.i16 d2, #1", nullptr},
  {0xF3872D1F, "vmov.i32 d2, #0xFFFFFF", nullptr},
  {0xF2802C11, "vmov.i32 d2, #0x1FF", nullptr},
  {0xF3872E1F, "vmov.i8 d2, #0xFF", nullptr},
  {0xF3872E3F, "vmov.i64 d2, #0xFFFFFFFFFFFFFFFF", nullptr},
  {0xF3872010, "vmov.i32 d2, #0xF0", nullptr},
  {0xF3872030, "vmvn.i32 d2, #0xF0", nullptr},
  {0xF3B42806, "vtbl/vtbx", nullptr},
  {0xF2B42306, "vext.8 d2, d4, d6, #3", nullptr},
  {0xF2000800, "vadd.i8 d0, d0, d0", nullptr},
  {0xF2220801, "vadd.i32 d0, d2, d1", nullptr},
  {0xF2242846, "vadd.i32 q1, q2, q3", nullptr},
  {0xF2242856, "vtst.32 q1, q2, q3", nullptr},
  {0xF3220801, "vsub.i32 d0, d2, d1", nullptr},
  {0xF2242056, "vqadd.s32 q1, q2, q3", nullptr},
  {0xF3242056, "vqadd.u32 q1, q2, q3", nullptr},
  {0xF3242116, "vbit d2, d4, d6", nullptr},
  {0xF3042116, "veor d2, d4, d6", nullptr},
  {0xF2042D06, "vadd.f32 d2, d4, d6", nullptr},
  {0xF3042D16, "vmul.f32 d2, d4, d6", nullptr},
  {0xF2242406, "vshl.s32 d2, d6, d4", nullptr},
  {0xF2A20C01, "vmull.s32 q0, d2, d1", nullptr},
  {0xF2A20101, "vaddw.s32 q0, q1, d1", nullptr},
  {0xF2820400, "vaddhn.i16 d0, q1, q0", nullptr},
  {0xF2A40141, "vmla.f32 d0, d4, d1[0]", nullptr},
  {0xF2A40961, "vmul.f32 d0, d4, d1[1]", nullptr},
  {0xF2A20D41, "vqrdmulh.s32 d0, d2, d1[0]", nullptr},
  {0xF2920D49, "vqrdmulh.s16 d0, d2, d1[1]", nullptr},
  {0xF2880010, "vshr.s8 d0, d0, #8", nullptr},
  {0xF2A00010, "vshr.s32 d0, d0, #32", nullptr},
  {0xF2BF25D6, "vshl.i64 q1, q3, #0x3F", nullptr},
  {0xF2BF2556, "vshl.i32 q1, q3, #31", nullptr},
  {0xF2880810, "vshrn.i16 d0, q0, #8", nullptr},
  {0xF3880A10, "vmovl.u8 q0, d0", nullptr},
  {0xF2890A10, "vshll.s8 q0, d0, #1", nullptr},
  {0xF3B20200, "vmovn.i16 d0, q0", nullptr},
  {0xF3BB0600, "vcvt.f32.s32 d0, d0", nullptr},
  {0xF3B60600, "vcvt.f16.f32 d0, q0", nullptr},
  {0xF3B60700, "vcvt.f32.f16 q0, d0", nullptr},
  {0xF3B00000, "vrev64.8 d0, d0", nullptr},
  {0xF3B20000, "vswp d0, d0", nullptr},
  {0xF3B00580, "vmvn d0, d0", nullptr},
  {0xF3B02486, "vclz.s8 d2, d6", nullptr},
  {0xF3B02506, "vcnt.8 d2, d6", nullptr},
  {0xF3B92706, "vabs.f32 d2, d6", nullptr},
  {0xF3B92106, "vceq.i32 d2, d6, #0", nullptr},
  {0xF3FF0C00, "vdup.8 d16, d0[7]", nullptr},
  {0xF3BA0C00, "vdup.16 d0, d0[2]", nullptr},
  {0xF2A00E10, "vcvt.f32.s32 d0, d0, #32", nullptr},
  // Element and structure loads and stores.
  {0xF4A32C0F, "vld1.8 { d2[] }, [r3]", nullptr},
  {0xF4A32C2F, "vld1.8 { d2[], d3[] }, [r3]", nullptr},
  {0xF4A32D0F, "vld2.8 { d2[], d3[] }, [r3]", nullptr},
  {0xF4A32D2F, "vld2.8 { d2[], d4[] }, [r3]", nullptr},
  {0xF420070D, "vld1.8 { d0 }, [r0]!", nullptr},
  {0xF4200A0D, "vld1.8 { d0, d1 }, [r0]!", nullptr},
  {0xF4200A02, "vld1.8 { d0, d1 }, [r0], r2", nullptr},
  {0xF4200A0F, "vld1.8 { d0, d1 }, [r0]", nullptr},
  {0xF403201F, "vst4.8 { d2, d3, d4, d5 }, [r3,:64]", nullptr},
  {0xF403211F, "vst4.8 { d2, d4, d6, d8 }, [r3,:64]", nullptr},
  {0xF483213F, "vst2.8 { d2[1], d3[1] }, [r3,:16]", nullptr},
  {0xF483217F, "vst2.8 { d2[3], d3[3] }, [r3,:16]", nullptr},
  {0xF4A00A8F, "vld3.32 { d0[1], d1[1], d2[1] }, [r0]", nullptr},
  {0xF4200B0F, "undefined opcode", nullptr},
};

TEST(ARMFloatingPointText, ArmLinesInBothSyntaxes)
{
  for (const FpLine &c : kFpLines) {
    TestDisassembler unified(v7A);
    TestDisassembler older(v7A);
    older.unifiedSyntax = 0;
    SCOPED_TRACE(::testing::Message() << std::hex << c.word);
    EXPECT_EQ(unified.arm(c.word), c.unified);
    EXPECT_EQ(older.arm(c.word), c.older ? c.older : c.unified);
  }
}

TEST(ARMFloatingPointText, ThumbPrintsLikeArm)
{
  TestDisassembler t(v7A);
  TestDisassembler a(v7A);
  // Advanced SIMD: the ARM 1111 001U form is the Thumb 111U 1111 form.
  const uint32_t words[] = {0xF2000800, 0xF2242116, 0xF3872C1F, 0xF2A20C01, 0xF3B00000, 0xF2880010};
  for (uint32_t w : words) {
    const uint32_t u = (w >> 24) & 1;
    const uint32_t first = 0xEF00 | (u << 12) | ((w >> 16) & 0xFF);
    EXPECT_EQ(t.thumb32(first, w & 0xFFFF), a.arm(w)) << std::hex << w;
  }
  // Element loads: 1111 0100 → 1111 1001.
  EXPECT_EQ(t.thumb32(0xF9A3, 0x2C0F), "vld1.8 { d2[] }, [r3]");
  // VFP data processing and transfers.
  EXPECT_EQ(t.thumb32(0xEE33, 0x1A02), "vadd.f32 s2, s6, s4");
  EXPECT_EQ(t.thumb32(0xEE00, 0x3B10), "vmov.32 d0[0], r3");
  // The IT condition goes between name and type.
  EXPECT_EQ(t.thumb(0xBF08), "it eq");
  EXPECT_EQ(t.thumb32(0xEF00, 0x0800), "vaddeq.i8 d0, d0, d0");
  EXPECT_EQ(t.thumb(0xBF08), "it eq");
  EXPECT_EQ(t.thumb32(0xEF88, 0x0010), "vshreq.s8 d0, d0, #8");
  EXPECT_EQ(t.thumb(0xBF08), "it eq");
  EXPECT_EQ(t.thumb32(0xEE33, 0x1A02), "vaddeq.f32 s2, s6, s4");
  // Thumb PC-relative VLDR rounds the PC down.
  EXPECT_EQ(t.thumb32(0xED9F, 0x0B02, 0x1002), "vldr d0, 0x0000100C");
}

} // namespace
