@ A Cortex-A9 program for the register comparison with qemu: it sets every
@ register it uses, calls an ARM function and a Thumb function, and stops
@ at `stop_here` with a known state.  Linked at 0x60010000 (RAM of the
@ vexpress-a9 board and of the model).
	.syntax unified
	.arm
	.text
	.global _start
_start:
	ldr	r0, =0x000001D3		@ Supervisor, A, I and F masked, flags clear
	msr	cpsr_fsxc, r0
	ldr	sp, =0x60080000
	mov	r0, #0
	mov	r1, #1
	ldr	r2, =0x12345678
	mov	r3, #3
	mov	r4, #40
	ldr	r5, =0xA5A5A5A5
	mov	r6, #6
	mov	r7, #7
	mov	r8, #8
	mov	r9, #9
	mov	r10, #10
	mov	r11, #11
	mov	r12, #12
	bl	fibonacci		@ r0 := fib(r4 = 40)
	mov	r6, r0
	ldr	r0, =thumb_sum + 1
	mov	r1, #100
	blx	r0			@ r0 := 1 + ... + 100, in Thumb code
	mov	r7, r0
	subs	r8, r6, r7		@ flags from a subtraction
	push	{r4-r7}
	.global stop_here
	.type	stop_here, %function
stop_here:
	nop
	b	stop_here

fibonacci:
	mov	r0, #0
	mov	r1, #1
1:	add	r2, r0, r1
	mov	r0, r1
	mov	r1, r2
	subs	r4, r4, #1
	bne	1b
	bx	lr

	.thumb
	.thumb_func
thumb_sum:
	movs	r2, #0
1:	adds	r2, r2, r1
	subs	r1, r1, #1
	bne	1b
	mov	r0, r2
	bx	lr
	.ltorg
