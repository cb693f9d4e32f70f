@ ARM instructions of the v4T architecture, every class.
	.syntax unified
	.arm
	and r0, r1, r2
	eor r0, r1, r2, lsl #3
	sub r0, r1, r2, lsr #32
	rsb r0, r1, r2, asr #5
	add r0, r1, r2, ror #7
	adc r0, r1, r2, rrx
	sbc r0, r1, r2, lsl r3
	rsc r0, r1, r2, lsr r3
	tst r1, r2
	teq r1, #0xFF
	cmp r1, #1
	cmn r1, r2, asr r4
	orr r0, r1, #0xFF000000
	movs r0, r1
	mov r0, #0x3FC
	mvn r0, #0
	bic r0, r1, #0xF0
	adds r0, r1, #1
	subs pc, lr, #4
	lsls r0, r1, #2
	asr r1, r2, r0
	rrx r1, r2
	addeq r0, r0, r1
	movne r0, #1
	ldr r0, [r1]
	ldr r0, [r1, #4]
	ldr r0, [r1, #-4]
	ldr r0, [r1, #4]!
	ldr r0, [r1], #4
	ldr r0, [r1], #-4
	ldr r0, [r1, r2]
	ldr r0, [r1, -r2]
	ldr r0, [r1, r2, lsl #2]
	ldr r0, [r1], r2, asr #3
	ldrb r0, [r1, #1]
	strb r0, [r1, #-1]!
	str r0, [sp, #-4]!
	ldrt r0, [r1], #4
	strbt r0, [r1], #1
	ldrh r0, [r1, #2]
	strh r0, [r1], #-2
	ldrsb r0, [r1, r2]
	ldrsh r0, [r1, -r2]!
	ldrh r0, [r1]
	push {r4, lr}
	pop {r4, pc}
	ldm r0, {r1, r2}
	stmib r0!, {r2, r3}
	stmda r0, {r0, r1}
	ldmdb r0!, {r4-r11}
	ldm sp, {r4, pc}
	ldmia r0, {pc}^
	stmdb sp, {r0-r3}
	b .
	bl .+8
	blt .-16
	bx lr
	svc #17
	svc #0x123456
	mul r0, r1, r2
	muls r0, r1, r2
	mla r0, r1, r2, r3
	umull r0, r1, r2, r3
	umlal r0, r1, r2, r3
	smull r0, r1, r2, r3
	smlals r0, r1, r2, r3
	swp r0, r1, [r2]
	swpb r0, r1, [r2]
	mrs r0, cpsr
	mrs r0, spsr
	msr cpsr_fc, r0
	msr cpsr_f, #0xF0000000
	msr spsr_c, r1
	cdp p7, 0, c0, c1, c2, 0
	mcr p15, 0, r0, c1, c0, 0
	mrc p15, 0, r0, c1, c0, 1
	ldc p7, c0, [r0, #4]
	stc p7, c0, [r0, #-8]!
	ldcl p7, c3, [r1], #16
	stc p7, c14, [r4], {6}
	ldr r0, [pc, #4]
	ldr r0, [pc, #-4]
	ldrb r0, [pc, #8]
	str r0, [pc, #-8]
	ldrh r0, [pc, #4]
	ldc p7, c0, [pc, #8]
	add r0, pc, #8
	sub r0, pc, #8
	mov r0, r0
