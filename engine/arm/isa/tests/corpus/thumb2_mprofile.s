@ 32-bit Thumb instructions only the M profile has.
	sdiv r0, r1, r2
	udiv r0, r1, r2
	mrs r0, psp
	msr basepri, r0
	msr apsr_nzcvq, r0
