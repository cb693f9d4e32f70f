@ Advanced SIMD instructions (ARM form; the Thumb corpus reuses them).
	vadd.i8 d0, d1, d2
	vadd.i32 q0, q1, q2
	vsub.i16 d0, d1, d2
	vqadd.s32 q1, q2, q3
	vqsub.u8 d0, d1, d2
	vhadd.s16 d0, d1, d2
	vrhadd.u32 q0, q1, q2
	vhsub.s8 d0, d1, d2
	vand d0, d1, d2
	vbic q0, q1, q2
	vorr d2, d4, d6
	vorn d0, d1, d2
	veor q0, q1, q2
	vbsl d0, d1, d2
	vbit d2, d4, d6
	vbif q0, q1, q2
	vmov d2, d4
	vcgt.s8 d0, d1, d2
	vcge.u16 q0, q1, q2
	vceq.i32 d0, d1, d2
	vtst.8 d0, d1, d2
	vshl.s32 d0, d1, d2
	vqshl.u16 d0, d1, d2
	vrshl.s8 d0, d1, d2
	vqrshl.u64 q0, q1, q2
	vmax.s32 d0, d1, d2
	vmin.u8 q0, q1, q2
	vabd.s16 d0, d1, d2
	vaba.u32 d0, d1, d2
	vmla.i16 d0, d1, d2
	vmls.i32 q0, q1, q2
	vmul.i8 d0, d1, d2
	vmul.p8 d0, d1, d2
	vpmax.s16 d0, d1, d2
	vpmin.u32 d0, d1, d2
	vqdmulh.s16 d0, d1, d2
	vqrdmulh.s32 q0, q1, q2
	vpadd.i16 d0, d1, d2
	vadd.f32 d0, d1, d2
	vsub.f32 q0, q1, q2
	vpadd.f32 d0, d1, d2
	vabd.f32 d0, d1, d2
	vmla.f32 d0, d1, d2
	vmls.f32 q0, q1, q2
	vmul.f32 d0, d1, d2
	vceq.f32 d0, d1, d2
	vcge.f32 d0, d1, d2
	vcgt.f32 q0, q1, q2
	vacge.f32 d0, d1, d2
	vacgt.f32 d0, d1, d2
	vmax.f32 d0, d1, d2
	vmin.f32 d0, d1, d2
	vpmax.f32 d0, d1, d2
	vpmin.f32 d0, d1, d2
	vrecps.f32 d0, d1, d2
	vrsqrts.f32 q0, q1, q2
	vfma.f32 d0, d1, d2
	vfms.f32 q0, q1, q2
	vaddl.s8 q0, d1, d2
	vaddw.u16 q0, q1, d2
	vsubl.s32 q0, d1, d2
	vsubw.u8 q0, q1, d2
	vaddhn.i16 d0, q1, q2
	vraddhn.i32 d0, q1, q2
	vsubhn.i64 d0, q1, q2
	vrsubhn.i16 d0, q1, q2
	vabal.s8 q0, d1, d2
	vabdl.u16 q0, d1, d2
	vmlal.s32 q0, d1, d2
	vmlsl.u8 q0, d1, d2
	vqdmlal.s16 q0, d1, d2
	vqdmlsl.s32 q0, d1, d2
	vmull.u8 q0, d1, d2
	vmull.p8 q0, d1, d2
	vqdmull.s16 q0, d1, d2
	vmla.i16 d0, d1, d2[1]
	vmla.f32 q0, q1, d2[1]
	vmls.i32 d0, d1, d2[0]
	vmlal.s16 q0, d1, d2[3]
	vmlsl.u32 q0, d1, d2[1]
	vqdmlal.s16 q0, d1, d2[0]
	vqdmlsl.s32 q0, d1, d2[1]
	vmul.i16 q0, q1, d2[2]
	vmul.f32 d0, d1, d2[0]
	vmull.u16 q0, d1, d2[1]
	vqdmull.s32 q0, d1, d2[0]
	vqdmulh.s16 d0, d1, d2[1]
	vqrdmulh.s32 q0, q1, d2[1]
	vshr.s8 d0, d1, #8
	vshr.u32 q0, q1, #1
	vshr.s64 d0, d1, #64
	vsra.u16 d0, d1, #3
	vrshr.s32 d0, d1, #5
	vrsra.u8 d0, d1, #2
	vsri.16 d0, d1, #4
	vshl.i32 d0, d1, #31
	vshl.i64 q1, q3, #63
	vsli.8 d0, d1, #7
	vqshlu.s16 d0, d1, #3
	vqshl.u32 d0, d1, #4
	vshrn.i16 d0, q1, #8
	vrshrn.i32 d0, q1, #3
	vqshrun.s64 d0, q1, #20
	vqrshrun.s16 d0, q1, #2
	vqshrn.s32 d0, q1, #5
	vqrshrn.u16 d0, q1, #1
	vshll.s8 q0, d1, #3
	vmovl.u16 q0, d1
	vshll.i8 q0, d1, #8
	vcvt.f32.s32 d0, d1, #16
	vcvt.u32.f32 q0, q1, #1
	vmov.i32 d0, #0x70
	vmov.i32 d0, #0x7000
	vmov.i16 d0, #0x1200
	vmov.i8 q0, #0xFF
	vmov.i64 d0, #0xFF00FF00FF00FF00
	vmvn.i32 d0, #0xF0
	vorr.i32 d0, #0x12000000
	vbic.i16 q0, #0x34
	vmov.i32 d0, #0x1FF
	vmov.f32 d0, #1.0
	vext.8 d2, d4, d6, #3
	vext.8 q0, q1, q2, #15
	vrev64.8 d0, d1
	vrev32.16 q0, q1
	vrev16.8 d0, d1
	vpaddl.s8 d0, d1
	vpadal.u16 q0, q1
	vcls.s32 d0, d1
	vclz.i8 d0, d1
	vcnt.8 d0, d1
	vmvn d0, d1
	vqabs.s16 d0, d1
	vqneg.s8 q0, q1
	vcgt.s32 d0, d1, #0
	vcge.f32 d0, d1, #0
	vceq.i16 d0, d1, #0
	vcle.s8 d0, d1, #0
	vclt.f32 q0, q1, #0
	vabs.s32 d0, d1
	vneg.f32 q0, q1
	vswp d0, d1
	vtrn.16 d0, d1
	vuzp.8 q0, q1
	vzip.32 d0, d1
	vmovn.i32 d0, q1
	vqmovun.s16 d0, q1
	vqmovn.u32 d0, q1
	vcvt.f16.f32 d0, q1
	vcvt.f32.f16 q0, d1
	vrecpe.u32 d0, d1
	vrsqrte.f32 q0, q1
	vcvt.s32.f32 d0, d1
	vcvt.f32.u32 q0, q1
	vtbl.8 d0, {d1, d2}, d3
	vtbx.8 d0, {d1}, d3
	vdup.8 d16, d0[7]
	vdup.16 q0, d1[2]
	vdup.32 d0, d1[1]
	vdup.8 d0, r1
	vdup.16 q0, r1
	vmov.8 d0[5], r1
	vmov.16 d0[1], r1
	vmov.s8 r0, d1[3]
	vmov.u16 r0, d1[2]
	vld1.8 {d0}, [r0]
	vld1.16 {d0, d1}, [r0]!
	vld1.32 {d0, d1, d2}, [r0], r2
	vld1.64 {d0, d1, d2, d3}, [r0:128]
	vld2.8 {d0, d1}, [r0]
	vld2.16 {d0, d2}, [r0]
	vld2.32 {d0, d1, d2, d3}, [r0:64]
	vld3.8 {d0, d1, d2}, [r0]
	vld3.16 {d0, d2, d4}, [r0]!
	vld4.8 {d2, d3, d4, d5}, [r3:64]
	vst4.32 {d0, d2, d4, d6}, [r0]
	vst1.8 {d0}, [r0]
	vst2.16 {d0, d1}, [r1]!
	vst3.32 {d0, d1, d2}, [r2], r3
	vld1.8 {d2[]}, [r3]
	vld1.16 {d2[], d3[]}, [r3:16]
	vld2.8 {d2[], d3[]}, [r3]
	vld2.32 {d2[], d4[]}, [r3]
	vld3.16 {d0[], d1[], d2[]}, [r0]
	vld4.8 {d0[], d1[], d2[], d3[]}, [r0:32]
	vld1.8 {d0[3]}, [r0]
	vld1.32 {d0[1]}, [r0:32]
	vst2.8 {d2[7], d3[7]}, [r3:16]
	vld3.32 {d0[1], d1[1], d2[1]}, [r0]
	vld4.16 {d0[2], d2[2], d4[2], d6[2]}, [r0:64]
	vst1.16 {d0[2]}, [r0]!
