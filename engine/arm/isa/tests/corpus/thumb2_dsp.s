@ The DSP instructions of v7E-M (32-bit Thumb).
	sadd16 r0, r1, r2
	uqsub8 r0, r1, r2
	shasx r0, r1, r2
	usax r0, r1, r2
	qadd r0, r1, r2
	qdsub r0, r1, r2
	sel r0, r1, r2
	ssat16 r0, #4, r1
	usat16 r0, #3, r1
	pkhbt r0, r1, r2, lsl #8
	pkhtb r0, r1, r2, asr #8
	sxtab r0, r1, r2
	uxtab16 r0, r1, r2, ror #16
	smlabb r0, r1, r2, r3
	smultb r0, r1, r2
	smlad r0, r1, r2, r3
	smuadx r0, r1, r2
	smlawt r0, r1, r2, r3
	smulwb r0, r1, r2
	smlsd r0, r1, r2, r3
	smusdx r0, r1, r2
	smmla r0, r1, r2, r3
	smmulr r0, r1, r2
	smmls r0, r1, r2, r3
	usad8 r0, r1, r2
	usada8 r0, r1, r2, r3
	smlalbt r0, r1, r2, r3
	smlald r0, r1, r2, r3
	smlsldx r0, r1, r2, r3
	umaal r0, r1, r2, r3
