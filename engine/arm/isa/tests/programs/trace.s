@ A small Thumb program for the trace, execution-count and data-breakpoint
@ checks: a loop of three iterations around a store and a load, then BKPT.
        .syntax unified
        .thumb
        .text
        .global _start
        .word   0x20001000          @ initial stack pointer
        .word   _start + 1          @ reset vector
_start:
        movs    r0, #3
        ldr     r1, =0x20000100
loop:
        str     r0, [r1]
        ldr     r2, [r1, #4]
        subs    r0, r0, #1
        cmp.w   r0, #0
        bne     loop
        movs    r3, #0
        it      eq
        moveq   r3, #7
        itt     ne
        movne   r3, #9
        movne   r4, #9
        bkpt    #1
        .pool
