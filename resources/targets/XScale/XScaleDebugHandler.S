@ XScale debug handler.  It runs from the mini instruction cache in the
@ core's Special Debug State and talks to the debugger through the
@ transmit (CP14 c8) and receive (CP14 c9) registers.
@
@ File layout: words 0-7 the exception vectors (the debugger replaces word
@ 0 with a branch to the handler), 0x38 the high-vector word (0: none),
@ 0x3C the handler version, code from 0x40 (loaded at the handler
@ address), eight zero words at 0x420 (no second vector table needed).
@
@ On entry it sends the register state (r0-r15, CPSR and the banked
@ registers of the other modes: 37 words), then serves commands:
@  0 read words (address, count)         3 write words (address, count, words)
@  1 read halfwords                      4 write halfwords
@  2 read bytes                          5 write bytes
@  6 CRC-32 (address, length, initial, polynomial)
@  7-12 set debug register 0-5 (IBCR0, IBCR1, DBR0, DBR1, DBCON, DCSR)
@ 13 synchronise for a cache download    14 write the register state, resume
@ 15 read the control register
	.syntax unified
	.arm
	.text
	.global xscale_debug_handler
@ Sends \reg once the transmit register is free (only the flags change).
	.macro	m_send reg
1:	mrc	p14, 0, r15, c14, c0, 0	@ V: the previous word is still there
	bvs	1b
	mcr	p14, 0, \reg, c8, c0, 0
	.endm
@ \reg := the next word from the debugger.
	.macro	m_receive reg
1:	mrc	p14, 0, r15, c14, c0, 0	@ N: a word is waiting
	bpl	1b
	mrc	p14, 0, \reg, c9, c0, 0
	.endm
@ r13, r14 and the SPSR of the current mode, out and in.
	.macro	m_banked
	m_send	r13
	m_send	r14
	mrs	r0, spsr
	m_send	r0
	.endm
	.macro	m_set_banked
	m_receive r0
	msr	spsr_cxsf, r0
	m_receive r14
	m_receive r13
	.endm
vectors:
	b	handler_entry		@ reset (replaced by the debugger)
	b	.			@ undefined
	b	.			@ SWI
	b	.			@ prefetch abort
	b	.			@ data abort
	b	.			@ reserved
	b	.			@ IRQ
	b	.			@ FIQ
	.org	0x38
	.word	0			@ no high vectors of its own
	.org	0x3C
	.word	2			@ version: 2 (command 15 present)
	.org	0x40
xscale_debug_handler:
handler_entry:
	@ In debug state the core runs in the abort mode's bank: r14 holds the
	@ next instruction's address + 4, the SPSR the interrupted CPSR.  The
	@ state goes out as the host's register block numbers it: r0-r15, CPSR,
	@ r8-r14 and SPSR of FIQ, then r13, r14 and SPSR of SVC, abort, IRQ
	@ and undefined (37 words).  r8-r12 are the user bank's.
	m_send	r0
	m_send	r1
	m_send	r2
	m_send	r3
	m_send	r4
	m_send	r5
	m_send	r6
	m_send	r7
	m_send	r8
	m_send	r9
	m_send	r10
	m_send	r11
	m_send	r12
	mrs	r0, spsr
	and	r1, r0, #0x1F
	cmp	r1, #0x10		@ user mode: its registers through system mode
	moveq	r1, #0x1F
	orr	r1, r1, #0xC0
	msr	cpsr_c, r1
	mov	r2, r13
	mov	r3, r14
	msr	cpsr_c, #0xD7
	m_send	r2
	m_send	r3
	sub	r2, lr, #4		@ the interrupted pc
	m_send	r2
	m_send	r0			@ the interrupted CPSR
	msr	cpsr_c, #0xD1		@ FIQ
	m_send	r8
	m_send	r9
	m_send	r10
	m_send	r11
	m_send	r12
	m_send	r13
	m_send	r14
	mrs	r0, spsr
	m_send	r0
	msr	cpsr_c, #0xD3		@ SVC
	m_banked
	msr	cpsr_c, #0xD7		@ abort
	m_banked
	msr	cpsr_c, #0xD2		@ IRQ
	m_banked
	msr	cpsr_c, #0xDB		@ undefined
	m_banked
	msr	cpsr_c, #0xD7

command_loop:
	bl	receive
	cmp	r0, #15
	addls	pc, pc, r0, lsl #2
	b	command_loop
	b	read_words		@ 0
	b	read_halfwords		@ 1
	b	read_bytes		@ 2
	b	write_words		@ 3
	b	write_halfwords		@ 4
	b	write_bytes		@ 5
	b	crc32			@ 6
	b	set_debug_register	@ 7
	b	set_debug_register	@ 8
	b	set_debug_register	@ 9
	b	set_debug_register	@ 10
	b	set_debug_register	@ 11
	b	set_debug_register	@ 12
	b	synchronise		@ 13
	b	write_registers		@ 14
	b	control_register	@ 15

read_words:
	bl	receive_address_count
1:	ldr	r0, [r5], #4
	bl	send
	subs	r6, r6, #1
	bhi	1b
	b	command_loop
read_halfwords:
	bl	receive_address_count
1:	ldrh	r0, [r5], #2
	subs	r6, r6, #1
	ldrhhi	r1, [r5], #2
	orrhi	r0, r0, r1, lsl #16
	subshi	r6, r6, #1
	bl	send
	cmp	r6, #0
	bgt	1b
	b	command_loop
read_bytes:
	bl	receive_address_count
1:	mov	r0, #0
	mov	r2, #0
2:	ldrb	r1, [r5], #1
	orr	r0, r0, r1, lsl r2
	add	r2, r2, #8
	subs	r6, r6, #1
	cmpne	r2, #32
	bne	2b
	bl	send
	cmp	r6, #0
	bne	1b
	b	command_loop
write_words:
	bl	receive_address_count
1:	bl	receive
	str	r0, [r5], #4
	subs	r6, r6, #1
	bhi	1b
	mov	r0, r5			@ reply: the end address
	bl	send
	b	command_loop
write_halfwords:
	bl	receive_address_count
1:	bl	receive
	strh	r0, [r5], #2
	subs	r6, r6, #1
	movhi	r0, r0, lsr #16
	strhhi	r0, [r5], #2
	subshi	r6, r6, #1
	cmp	r6, #0
	bgt	1b
	mov	r0, r5
	bl	send
	b	command_loop
write_bytes:
	bl	receive_address_count
1:	bl	receive
	mov	r2, #4
2:	strb	r0, [r5], #1
	mov	r0, r0, lsr #8
	subs	r6, r6, #1
	subsne	r2, r2, #1
	bne	2b
	cmp	r6, #0
	bne	1b
	mov	r0, r5
	bl	send
	b	command_loop

	.org	0x420
	.space	32, 0			@ no second vector table
crc32:
	bl	receive_address_count
	bl	receive
	mov	r7, r0			@ crc
	bl	receive
	mov	r8, r0			@ polynomial
1:	ldrb	r1, [r5], #1
	eor	r7, r7, r1, lsl #24
	mov	r2, #8
2:	movs	r7, r7, lsl #1
	eorcs	r7, r7, r8
	subs	r2, r2, #1
	bne	2b
	subs	r6, r6, #1
	bne	1b
	mov	r0, r7
	bl	send
	b	command_loop
set_debug_register:
	sub	r4, r0, #7
	bl	receive
	cmp	r4, #0
	mcreq	p15, 0, r0, c14, c8, 0	@ IBCR0
	cmp	r4, #1
	mcreq	p15, 0, r0, c14, c9, 0	@ IBCR1
	cmp	r4, #2
	mcreq	p15, 0, r0, c14, c0, 0	@ DBR0
	cmp	r4, #3
	mcreq	p15, 0, r0, c14, c3, 0	@ DBR1
	cmp	r4, #4
	mcreq	p15, 0, r0, c14, c4, 0	@ DBCON
	cmp	r4, #5
	mcreq	p14, 0, r0, c10, c0, 0	@ DCSR
	b	command_loop
synchronise:
	mov	r0, #1
	bl	send
	bl	receive			@ the closing word
	b	command_loop
write_registers:
	@ The register block, last word first.
	msr	cpsr_c, #0xDB		@ undefined
	m_set_banked
	msr	cpsr_c, #0xD2		@ IRQ
	m_set_banked
	msr	cpsr_c, #0xD7		@ abort: r14 and the SPSR are set last
	m_receive r0
	m_receive r0
	m_receive r13
	msr	cpsr_c, #0xD3		@ SVC
	m_set_banked
	msr	cpsr_c, #0xD1		@ FIQ
	m_receive r0
	msr	spsr_cxsf, r0
	m_receive r14
	m_receive r13
	m_receive r12
	m_receive r11
	m_receive r10
	m_receive r9
	m_receive r8
	msr	cpsr_c, #0xD7
	m_receive r0			@ the CPSR to return to
	msr	spsr_cxsf, r0
	m_receive r14			@ the pc to return to
	m_receive r1			@ r14 and r13 of that mode
	m_receive r2
	and	r0, r0, #0x1F
	cmp	r0, #0x10
	moveq	r0, #0x1F
	cmp	r0, #0x17		@ abort mode's own r14 is the return address
	orrne	r0, r0, #0xC0
	msrne	cpsr_c, r0
	movne	r14, r1
	movne	r13, r2
	msrne	cpsr_c, #0xD7
	m_receive r12
	m_receive r11
	m_receive r10
	m_receive r9
	m_receive r8
	m_receive r7
	m_receive r6
	m_receive r5
	m_receive r4
	m_receive r3
	m_receive r2
	m_receive r1
	m_receive r0
	subs	pc, lr, #0		@ back to the program
control_register:
	mrc	p15, 0, r0, c1, c0, 0
	bl	send
	b	command_loop

receive_address_count:
	mov	r9, lr
	bl	receive
	mov	r5, r0
	bl	receive
	mov	r6, r0
	mov	pc, r9
@ r0 := the next word from the debugger.
receive:
	mrc	p14, 0, r15, c14, c0, 0	@ N: a word is waiting
	bpl	receive
	mrc	p14, 0, r0, c9, c0, 0
	mov	pc, lr
@ Sends r0 once the transmit register is free.
send:
	mrc	p14, 0, r15, c14, c0, 0	@ V: the previous word is still there
	bvs	send
	mcr	p14, 0, r0, c8, c0, 0
	mov	pc, lr
