@ An ARM-state loop that stores its count on every turn, for breakpoints,
@ steps and watchpoints on the ARM chip models: each instruction its own
@ word.  r0 counts, r1 = 2 * r0, and r0 is stored at 0x2000; the stop
@ points are labels.
        .syntax unified
        .arm
        .text
        .global _start
_start:
        mov     r0, #0
        mov     r2, #0x2000
        .global loop
loop:
        add     r0, r0, #1
        .global twice
twice:
        add     r1, r0, r0
        .global store
store:
        str     r0, [r2]
        b       loop
