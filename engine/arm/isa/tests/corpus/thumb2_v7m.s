@ Thumb-2 (32-bit) integer instructions of v7-M.
	cbz r0, 1f
	cbnz r7, 1f
	it eq
	moveq r0, #1
1:	ite ne
	andne r0, r1
	eoreq r0, r1
	itttt gt
	addgt r0, r1
	addgt r0, r1
	addgt r0, r1
	addgt r0, r1
	it eq
	addeq.w r0, r1, #1
	add.w r0, r1, #1
	adds.w r0, r1, #0x100
	sub.w r0, r1, #0xFF00FF00
	subs.w r0, r1, #0xAB00
	rsb.w r0, r1, #4
	mov.w r0, #1
	movs.w r0, #0x80000000
	mvn r0, #0
	and r0, r1, #0xFF
	orr r0, r1, #1
	orn r0, r1, #2
	eor r0, r1, #3
	bic r0, r1, #4
	adc r0, r1, #5
	sbc r0, r1, #6
	tst r1, #1
	teq r1, #1
	cmn r1, #1
	cmp.w r1, #1
	addw r0, r1, #4095
	subw r0, r1, #1
	adr.w r0, .+8
	movw r0, #0xFFFF
	movt r0, #0x1234
	ssat r0, #8, r1
	ssat r0, #16, r1, asr #3
	usat r0, #7, r1, lsl #2
	sbfx r0, r1, #2, #5
	ubfx r0, r1, #0, #32
	bfi r0, r1, #4, #8
	bfc r0, #3, #4
	add.w r0, r1, r2
	add.w r0, r1, r2, lsl #4
	adds.w r0, r1, r2, asr #32
	sub.w r0, r1, r2, lsr #1
	and.w r0, r1, r2
	orr.w r0, r1, r2
	orn r0, r1, r2
	eor.w r0, r1, r2, ror #8
	bic.w r0, r1, r2
	adc.w r0, r1, r2
	sbc.w r0, r1, r2
	rsb r0, r1, r2
	tst.w r0, r1
	teq r0, r1
	cmn.w r0, r1
	cmp.w r0, r1, lsl #2
	mov.w r0, r1
	movs.w r0, r1
	mvn.w r0, r1
	lsl.w r3, r1, #4
	lsr.w r3, r1, #4
	asr.w r3, r1, #4
	ror r3, r0, #19
	rrx r3, r1
	sub r12, sp, r6, rrx
	lsl.w r0, r1, r2
	lsrs.w r0, r1, r2
	asr.w r0, r1, r2
	ror.w r0, r1, r2
	sxth.w r0, r1
	uxtb.w r0, r1, ror #8
	clz r0, r1
	rbit r0, r1
	rev.w r0, r1
	rev16.w r0, r1
	revsh.w r0, r1
	mul r0, r1, r2
	mla r0, r1, r2, r3
	mls r0, r1, r2, r3
	smull r0, r1, r2, r3
	umull r0, r1, r2, r3
	smlal r0, r1, r2, r3
	umlal r0, r1, r2, r3
	ldr.w r0, [r1]
	ldr.w r0, [r1, #4095]
	ldr r0, [r1, #-255]
	ldr r0, [r1, #4]!
	ldr r0, [r1, #-4]!
	ldr r0, [r1], #4
	ldr r0, [r1], #-4
	ldrt r0, [r1, #4]
	ldr.w r0, [r1, r2, lsl #3]
	ldrb.w r0, [r1, #1]
	ldrsb.w r0, [r1, #1]
	ldrh.w r0, [r1, #2]
	ldrsh.w r0, [r1, r2]
	strb.w r0, [r1, #1]
	strh r0, [r1, #-2]
	str.w r0, [r1, r2]
	ldr.w r0, [pc, #8]
	ldrb.w r0, [pc, #-8]
	pld [r0, #4]
	pld [r0, #-4]
	pld [r0, r1, lsl #2]
	pli [r0, #8]
	push.w {r4, r8, lr}
	pop.w {r4, r8, pc}
	push.w {r4}
	pop.w {r4}
	ldm.w r0, {r1, r2}
	ldm r3!, {r6, r7, r8}
	stmdb r0!, {r1, r2}
	ldmdb r0, {r1, r2}
	stm sp!, {r4, lr}
	ldrd r2, r3, [r0]
	ldrd r2, r3, [r1, #4]!
	strd r2, r3, [r1], #-8
	ldrex r2, [r0]
	ldrex r2, [r0, #8]
	strex r2, r1, [r0]
	ldrexb r0, [r1]
	strexh r0, r1, [r2]
	tbb [r0, r1]
	tbh [r0, r1, lsl #1]
	clrex
	b.w .+2000
	bl .+4
	bl .-100000
	beq.w .+1000
	bne.w .-1000
	nop.w
	wfi.w
	dbg #3
	cpsid i
	cpsie f
	udf.w #0
	svc #17
