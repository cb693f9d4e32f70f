@ ARM instructions added by v6T2 and v7.
	movw r0, #0x1234
	movt r0, #0xFFFF
	bfi r0, r1, #4, #8
	bfc r0, #0, #1
	ubfx r0, r1, #3, #5
	sbfx r0, r1, #0, #32
	rbit r0, r1
	mls r0, r1, r2, r3
	ldrexb r0, [r1]
	strexh r0, r1, [r2]
	ldrexd r0, r1, [r2]
	strexd r0, r2, r3, [r4]
	clrex
	dsb sy
	dmb ish
	isb sy
	nop
	yield
	wfe
	wfi
	sev
	dbg #5
	pli [r0, #4]
	ldrht r0, [r1], #2
	strht r0, [r1], r2
	ldrsbt r0, [r1], #-1
	.arch_extension sec
	smc #0
