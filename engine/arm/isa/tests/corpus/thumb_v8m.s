@ Instructions added by v8-M Mainline.
	tt r0, r1
	ttt r0, r1
	tta r0, r1
	ttat r0, r1
	sg
	lda r0, [r1]
	ldab r0, [r1]
	ldah r0, [r1]
	stl r0, [r1]
	stlb r0, [r1]
	stlh r0, [r1]
	ldaex r0, [r1]
	ldaexb r0, [r1]
	stlex r2, r0, [r1]
	stlexh r2, r0, [r1]
	mrs r0, msp_ns
	msr psp_ns, r0
