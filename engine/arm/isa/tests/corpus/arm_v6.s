@ ARM instructions added by v6.
	sadd16 r0, r1, r2
	qasx r0, r1, r2
	shsax r0, r1, r2
	usub8 r0, r1, r2
	uqadd8 r0, r1, r2
	uhsub16 r0, r1, r2
	ssat r0, #8, r1
	ssat r0, #1, r1, asr #32
	usat r0, #7, r1, lsl #4
	ssat16 r0, #4, r1
	usat16 r0, #3, r1
	sel r0, r1, r2
	pkhbt r0, r1, r2, lsl #8
	pkhtb r0, r1, r2, asr #8
	sxtb r0, r1
	sxth r0, r1, ror #8
	uxtb16 r0, r1, ror #16
	sxtab r0, r1, r2
	uxtah r0, r1, r2, ror #24
	rev r0, r1
	rev16 r0, r1
	revsh r0, r1
	ldrex r0, [r1]
	strex r0, r1, [r2]
	cpsid aif
	cpsie i, #19
	cps #16
	setend be
	setend le
	srsdb sp!, #19
	srsia sp, #16
	rfeia r0!
	rfedb r1
	umaal r0, r1, r2, r3
	smlad r0, r1, r2, r3
	smuadx r0, r1, r2
	smlsd r0, r1, r2, r3
	smusd r0, r1, r2
	smlald r0, r1, r2, r3
	smlsldx r0, r1, r2, r3
	smmul r0, r1, r2
	smmlar r0, r1, r2, r3
	smmls r0, r1, r2, r3
	usad8 r0, r1, r2
	usada8 r0, r1, r2, r3
	mcrr2 p7, 0, r0, r1, c2
	mrrc2 p7, 0, r0, r1, c2
