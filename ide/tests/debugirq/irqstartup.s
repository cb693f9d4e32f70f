@ ARM7TDMI start-up of the interrupt program: the exception vectors, a
@ stack for the IRQ, FIQ and supervisor modes, interrupts enabled, then
@ main.
        .syntax unified
        .arm
        .section .vectors, "ax"
        .global vectors
vectors:
        b       reset_handler
        b       .                       @ undefined instruction
        b       .                       @ software interrupt
        b       .                       @ prefetch abort
        b       .                       @ data abort
        b       .                       @ reserved
        b       irq_handler
        b       fiq_handler

        .text
        .global reset_handler
        .type   reset_handler, %function
reset_handler:
        msr     cpsr_c, #0xD2           @ IRQ mode, both masked
        ldr     sp, =_stack_top - 0x1000
        msr     cpsr_c, #0xD1           @ FIQ mode
        ldr     sp, =_stack_top - 0x800
        msr     cpsr_c, #0x13           @ supervisor mode, IRQ and FIQ taken
        ldr     sp, =_stack_top
        bl      main
1:      b       1b
        .ltorg
