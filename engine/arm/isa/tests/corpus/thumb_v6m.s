@ 32-bit Thumb instructions of v6-M and the 16-bit hints.
	nop
	yield
	wfe
	wfi
	sev
	dmb sy
	dsb sy
	isb sy
	mrs r0, primask
	msr control, r0
	mrs r1, msp
	msr psp, r2
