@ ARM7/ARM9 debug handler.  The debugger loads it (or finds it linked into
@ the application), starts it in ARM state and talks to it over the debug
@ comms channel (CP14 c0 control, c1 data).  It announces itself with its
@ identification word, then serves commands, each a word followed by its
@ arguments:
@   0 read words (address, count)        3 write words (address, count, words)
@   1 read halfwords, two to a word      4 write halfwords, two to a word
@   2 read bytes, four to a word         5 write bytes, four to a word
@   6 CRC-32 (address, count, initial, polynomial), most significant bit first
@   7 execute instruction (inputs | outputs << 8, opcode, inputs in r0, r1;
@     answers the outputs from r0, r1)
@   8 resume (answers 0; the debugger then takes the core back)
@   9 execute function (address, r0-r3, a spare word; answers r0 and r1)
@  10 query (answers the register block's address and the stop address)
@  11 stop, 12 prepare resume (nothing to answer)
@ Position independent: it runs wherever it is loaded.
	.syntax unified
	.arm
	.text
	.global arm_debug_handler
arm_debug_handler:
	ldr	r0, identification
	bl	send
command_loop:
	bl	receive
	cmp	r0, #12
	addls	pc, pc, r0, lsl #2
	b	command_loop
	b	read_words		@ 0
	b	read_halfwords		@ 1
	b	read_bytes		@ 2
	b	write_words		@ 3
	b	write_halfwords		@ 4
	b	write_bytes		@ 5
	b	crc32			@ 6
	b	execute_instruction	@ 7
	b	resume			@ 8
	b	execute_function	@ 9
	b	query			@ 10
	b	command_loop		@ 11 stop
	b	command_loop		@ 12 prepare resume

read_words:
	bl	address_count
	cmp	r6, #0
	beq	command_loop
1:	ldr	r0, [r5], #4
	bl	send
	subs	r6, r6, #1
	bne	1b
	b	command_loop

read_halfwords:
	bl	address_count
1:	cmp	r6, #0
	beq	command_loop
	ldrh	r0, [r5], #2
	subs	r6, r6, #1
	ldrhne	r1, [r5], #2
	orrne	r0, r0, r1, lsl #16
	subne	r6, r6, #1
	bl	send
	b	1b

read_bytes:
	bl	address_count
1:	cmp	r6, #0
	beq	command_loop
	mov	r0, #0
	mov	r2, #0
2:	ldrb	r1, [r5], #1
	orr	r0, r0, r1, lsl r2
	add	r2, r2, #8
	subs	r6, r6, #1
	beq	3f
	cmp	r2, #32
	bne	2b
3:	bl	send
	b	1b

write_words:
	bl	address_count
1:	cmp	r6, #0
	beq	command_loop
	bl	receive
	str	r0, [r5], #4
	sub	r6, r6, #1
	b	1b

write_halfwords:
	bl	address_count
1:	cmp	r6, #0
	beq	command_loop
	bl	receive
	strh	r0, [r5], #2
	subs	r6, r6, #1
	movne	r0, r0, lsr #16
	strhne	r0, [r5], #2
	subne	r6, r6, #1
	b	1b

write_bytes:
	bl	address_count
1:	cmp	r6, #0
	beq	command_loop
	bl	receive
	mov	r2, #4
2:	strb	r0, [r5], #1
	mov	r0, r0, lsr #8
	subs	r6, r6, #1
	beq	1b
	subs	r2, r2, #1
	bne	2b
	b	1b

crc32:
	bl	address_count
	bl	receive
	mov	r7, r0			@ the running CRC
	bl	receive
	mov	r8, r0			@ the polynomial
1:	cmp	r6, #0
	beq	2f
	ldrb	r1, [r5], #1
	eor	r7, r7, r1, lsl #24
	mov	r2, #8
3:	movs	r7, r7, lsl #1
	eorcs	r7, r7, r8
	subs	r2, r2, #1
	bne	3b
	sub	r6, r6, #1
	b	1b
2:	mov	r0, r7
	bl	send
	b	command_loop

execute_instruction:
	bl	receive
	mov	r9, r0			@ inputs | outputs << 8
	bl	receive
	adr	r1, instruction_slot
	str	r0, [r1]
	and	r10, r9, #0xFF
	mov	r11, r9, lsr #8
	mov	r4, #0
	mov	r5, #0
	cmp	r10, #0
	beq	1f
	bl	receive
	mov	r4, r0
	cmp	r10, #1
	beq	1f
	bl	receive
	mov	r5, r0
1:	mov	r0, r4
	mov	r1, r5
instruction_slot:
	nop				@ replaced by the opcode
	mov	r4, r0
	mov	r5, r1
	cmp	r11, #0
	beq	command_loop
	mov	r0, r4
	bl	send
	cmp	r11, #1
	beq	command_loop
	mov	r0, r5
	bl	send
	b	command_loop

resume:
	mov	r0, #0
	bl	send
stop_point:
	b	command_loop

execute_function:
	bl	receive
	mov	r12, r0			@ the function
	bl	receive
	mov	r4, r0
	bl	receive
	mov	r5, r0
	bl	receive
	mov	r6, r0
	bl	receive
	mov	r7, r0
	bl	receive			@ the spare word
	mov	r0, r4
	mov	r1, r5
	mov	r2, r6
	mov	r3, r7
	mov	lr, pc
	bx	r12
	mov	r4, r1
	bl	send
	mov	r0, r4
	bl	send
	b	command_loop

query:
	adr	r0, register_block
	bl	send
	adr	r0, stop_point
	bl	send
	b	command_loop

@ r5 := address, r6 := count.
address_count:
	mov	r12, lr
	bl	receive
	mov	r5, r0
	bl	receive
	mov	r6, r0
	mov	pc, r12

@ r0 := the next word from the debugger; r1-r3 kept.
receive:
	mrc	p14, 0, r0, c0, c0, 0
	tst	r0, #1
	beq	receive
	mrc	p14, 0, r0, c1, c0, 0
	mov	pc, lr

@ Sends r0 once the debugger has taken the previous word; uses r3.
send:
	mrc	p14, 0, r3, c0, c0, 0
	tst	r3, #2
	bne	send
	mcr	p14, 0, r0, c1, c0, 0
	mov	pc, lr

identification:
	.word	0x4D4F5256
	.align	2
register_block:
	.space	160, 0
