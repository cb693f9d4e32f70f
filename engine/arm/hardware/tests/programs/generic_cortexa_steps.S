@ A Cortex-A9 program for stepping through the generic debug library: ARM
@ data processing, a branch over an instruction, a call and its return, a
@ switch to Thumb code and back; then the two VMOV forms between core
@ registers and a doubleword register whose encodings the tests take, and
@ a loop that stores r0 at r1 for the watchpoint.
@ Linked at 0x60020000 (RAM of the model).
	.syntax unified
	.arm
	.fpu	vfpv3
	.text
	.global _start
_start:
	mov	r0, #5
	add	r1, r0, #7
	b	skip
	mov	r0, #99			@ stepped over
skip:
	bl	func
	blx	thumb_part
back:
	b	back

func:
	mov	r2, r1
	bx	lr

	.thumb
	.thumb_func
thumb_part:
	movs	r3, #1
	adds	r3, #2
	b.n	thumb_end
	nop
thumb_end:
	bx	lr

	.arm
	.global vmov_to_core
vmov_to_core:
	vmov	r0, r1, d5
	.global vmov_to_double
vmov_to_double:
	vmov	d7, r2, r3
	.global not_vmov
not_vmov:
	mrc	p15, 0, r0, c1, c0, 0

	.global store_loop
store_loop:
	str	r0, [r1]
	b	store_loop
