@ A Thumb-state loop for the debuggers' sessions on the ARM chip models:
@ started in ARM state at 0x10000, it enters Thumb state by a bx and counts
@ for ever (r0 counts, r1 = 2 * r0, r3 a running sum).  Only 16-bit Thumb
@ instructions, so that every ARM core with Thumb runs it.  The stop
@ points are labels: `stop_here` sits on a halfword that is not word
@ aligned, where a pipeline counted in words goes wrong.
        .syntax unified
        .arm
        .section .text.start, "ax"
        .global _start
_start:
        ldr     sp, =0x8000
        adr     r0, thumb_code + 1
        bx      r0
        .ltorg

        .thumb
        .balign 4
        .thumb_func
thumb_code:
        movs    r0, #0
        movs    r3, #0
        .global loop
loop:
        adds    r0, r0, #1
        .global stop_here
stop_here:
        lsls    r1, r0, #1
        adds    r3, r3, r1
        .global before_branch
before_branch:
        adds    r2, r3, #0
        b       loop
