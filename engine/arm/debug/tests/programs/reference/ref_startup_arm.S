/* ARM926 vectors and reset code at address 0.  The reset runs in
   Supervisor mode: it gives that mode its stack, then main runs in System
   mode on the stack below, so that an SVC has a stack of its own.  The
   registers start at zero (their reset values are unknown). */
  .arm
  .section .vectors, "ax"
  .global reset_handler
reset_handler:
  b start
  b .
  ldr pc, swi_address
  b .
  b .
  b .
  b .
  b .
swi_address:
  .word swi_handler
start:
  mov r0, #0
  mov r1, r0
  mov r2, r0
  mov r3, r0
  mov r4, r0
  mov r5, r0
  mov r6, r0
  mov r7, r0
  mov r8, r0
  mov r9, r0
  mov r10, r0
  mov r11, r0
  mov r12, r0
  mov lr, r0
  ldr sp, =_svc_stack_top
  msr cpsr_c, #0xdf
  ldr sp, =_stack_top
  mov lr, r0
  ldr r1, =_bss_start
  ldr r2, =_bss_end
  mov r3, #0
1:
  cmp r1, r2
  strlo r3, [r1], #4
  blo 1b
  bl main
2:
  b 2b
  .ltorg
