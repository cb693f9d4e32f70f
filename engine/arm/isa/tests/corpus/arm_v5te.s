@ ARM instructions added by v5TE.
	clz r0, r1
	bkpt #0x1234
	blx .+16
	blx r3
	qadd r0, r1, r2
	qdsub r0, r1, r2
	smlabb r0, r1, r2, r3
	smlatb r0, r1, r2, r3
	smulbt r0, r1, r2
	smlawb r0, r1, r2, r3
	smulwt r0, r1, r2
	smlalbb r0, r1, r2, r3
	ldrd r2, r3, [r0]
	ldrd r2, r3, [r0, #8]!
	strd r4, r5, [r1], #-8
	ldrd r2, r3, [r0, r1]
	pld [r0, #4]
	pld [r0, -r1, lsl #2]
	mcrr p7, 0, r0, r1, c2
	mrrc p7, 1, r0, r1, c2
	ldc2 p7, c0, [r0, #4]
	stc2l p7, c0, [r0], #-4
	cdp2 p7, 0, c0, c1, c2, 0
	mcr2 p7, 0, r0, c1, c2, 3
	mrc2 p7, 0, r0, c1, c2, 3
	ldrd r0, r1, [pc, #8]
