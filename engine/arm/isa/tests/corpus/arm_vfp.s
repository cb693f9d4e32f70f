@ VFPv3/VFPv4 instructions (ARM and Thumb share this text).
	vadd.f32 s2, s6, s4
	vsub.f64 d1, d2, d3
	vmul.f32 s0, s1, s2
	vnmul.f64 d0, d1, d2
	vmla.f32 s0, s1, s2
	vmls.f64 d0, d1, d2
	vnmla.f32 s0, s1, s2
	vnmls.f64 d0, d1, d2
	vdiv.f32 s0, s1, s2
	vfma.f64 d0, d1, d2
	vfms.f32 s0, s1, s2
	vfnma.f32 s0, s1, s2
	vfnms.f64 d0, d1, d2
	vmov.f32 s0, s1
	vabs.f64 d0, d1
	vneg.f32 s3, s4
	vsqrt.f64 d5, d6
	vcmp.f32 s0, s1
	vcmpe.f64 d0, d1
	vcmp.f32 s0, #0
	vcmpe.f64 d2, #0
	vcvt.f32.s32 s0, s1
	vcvt.f64.u32 d0, s1
	vcvt.s32.f32 s0, s1
	vcvtr.u32.f64 s0, d1
	vcvt.f64.f32 d0, s1
	vcvt.f32.f64 s0, d1
	vcvtb.f32.f16 s0, s1
	vcvtt.f16.f32 s0, s1
	vcvt.f32.s16 s2, s2, #12
	vcvt.u32.f64 d1, d1, #20
	vmov s0, r1
	vmov r1, s0
	vmov s0, s1, r1, r2
	vmov r1, r2, s0, s1
	vmov d0, r1, r2
	vmov r1, r2, d0
	vmov.32 d0[1], r1
	vmov.32 r1, d0[0]
	vmrs r0, fpscr
	vmsr fpscr, r0
	vmrs APSR_nzcv, fpscr
	vmrs r0, fpexc
	vldr s0, [r0]
	vldr d1, [r0, #8]
	vstr s2, [r1, #-4]
	vstr d3, [r1, #-0x84]
	vldr d0, [pc, #8]
	vldmia r0, {s0-s3}
	vldmia r0!, {d0-d3}
	vstmdb r1!, {s4-s7}
	vpush {d8-d15}
	vpop {d8-d15}
	vpush {s0}
	vpop {s0-s31}
	it eq
	vmoveq.f32 s0, s1
	it ne
	vaddne.f64 d0, d1, d2
