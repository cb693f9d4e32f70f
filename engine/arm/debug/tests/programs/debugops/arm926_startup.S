/* Entry of the ARM9 test programs at address 0: the stack, then the
   shared start-up code.  This section is linked first, so that it comes
   before the start-up file's (unused) M-profile vector table. */
  .section .vectors, "ax"
  .arm
  .global _start
_start:
  ldr sp, =__stack_top
  ldr r0, =Reset_Handler
  bx r0
  .ltorg
