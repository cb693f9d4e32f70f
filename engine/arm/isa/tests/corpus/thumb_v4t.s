@ 16-bit Thumb instructions of v4T.
	.syntax unified
	.thumb
	lsls r0, r1, #1
	lsrs r7, r4, #32
	asrs r0, r1, #5
	movs r0, r1
	adds r0, r1, r2
	subs r0, r1, r2
	adds r0, r1, #3
	subs r0, r1, #1
	movs r0, #255
	cmp r1, #1
	adds r2, #200
	subs r3, #1
	ands r0, r1
	eors r0, r1
	lsls r0, r1
	lsrs r0, r1
	asrs r0, r1
	adcs r0, r1
	sbcs r0, r1
	rors r0, r1
	tst r0, r1
	rsbs r0, r1, #0
	cmp r0, r1
	cmn r0, r1
	orrs r0, r1
	muls r1, r0, r1
	bics r0, r1
	mvns r0, r1
	add r0, r8
	add sp, r1
	cmp r8, r9
	mov r8, r9
	bx lr
	ldr r0, [pc, #4]
	str r0, [r1, r2]
	strh r0, [r1, r2]
	strb r0, [r1, r2]
	ldrsb r0, [r1, r2]
	ldr r0, [r1, r2]
	ldrh r0, [r1, r2]
	ldrb r0, [r1, r2]
	ldrsh r0, [r1, r2]
	ldr r0, [r1, #4]
	str r0, [r1, #124]
	ldrb r0, [r1, #31]
	strb r0, [r1]
	ldrh r0, [r1, #62]
	strh r0, [r1, #2]
	ldr r0, [sp, #8]
	str r0, [sp, #1020]
	adr r0, .+8
	add r0, sp, #4
	add sp, sp, #8
	sub sp, sp, #508
	push {r4, lr}
	pop {r4, pc}
	push {r0-r7}
	stmia r0!, {r1, r2}
	ldmia r0!, {r1, r2}
	ldmia r0, {r0, r1}
	beq .
	bne .+8
	bgt .-20
	b .
	b .+100
	bl .+8
	bl .-1000
