@ 16-bit Thumb instructions added by v6.
	sxth r0, r1
	sxtb r0, r1
	uxth r0, r1
	uxtb r0, r1
	rev r0, r1
	rev16 r0, r1
	revsh r0, r1
	cpsid i
	cpsie if
