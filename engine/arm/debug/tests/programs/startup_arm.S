/* ARM9 reset code at address 0: the stack at the top of RAM, initialised
   data copied from flash, the rest zeroed, then main in ARM state. */
  .arm
  .section .vectors, "ax"
  .global reset_handler
reset_handler:
  ldr sp, =_stack_top
  ldr r0, =_data_load
  ldr r1, =_data_start
  ldr r2, =_data_end
1:
  cmp r1, r2
  ldrlo r3, [r0], #4
  strlo r3, [r1], #4
  blo 1b
  ldr r1, =_bss_start
  ldr r2, =_bss_end
  mov r3, #0
2:
  cmp r1, r2
  strlo r3, [r1], #4
  blo 2b
  bl main
3:
  b 3b
  .ltorg
