/* Start-up code of the example: the vector table, the copy of .data from
   its load address in FLASH to RAM, the zeroing of .bss, main, and the
   end of the program with main's result as the exit status.  Console
   output and the exit go to the host through semihosting. */
  .syntax unified
  .thumb

  .section .vectors, "ax"
  .align 2
  .global _vectors
_vectors:
  .word __stack_end__
  .word reset_handler
  .rept 14
  .word fault_handler
  .endr

  .text
  .global reset_handler
  .type reset_handler, %function
  .thumb_func
reset_handler:
  ldr r0, =__data_load_start__
  ldr r1, =__data_start__
  ldr r2, =__data_end__
copy_data:
  cmp r1, r2
  bhs zero_bss
  ldrb r3, [r0], #1
  strb r3, [r1], #1
  b copy_data
zero_bss:
  ldr r1, =__bss_start__
  ldr r2, =__bss_end__
  movs r3, #0
zero_word:
  cmp r1, r2
  bhs call_main
  strb r3, [r1], #1
  b zero_word
call_main:
  bl main
  b exit_program

  .type fault_handler, %function
  .thumb_func
fault_handler:
  movs r0, #255
  b exit_program

/* write_text(text): SYS_WRITE0 with the text's address. */
  .global write_text
  .type write_text, %function
  .thumb_func
write_text:
  mov r1, r0
  movs r0, #0x04
  bkpt 0xab
  bx lr

/* The end: SYS_EXIT_EXTENDED with ADP_Stopped_ApplicationExit and the
   status. */
  .type exit_program, %function
  .thumb_func
exit_program:
  sub sp, sp, #8
  ldr r1, =0x20026
  str r1, [sp]
  str r0, [sp, #4]
  movs r0, #0x20
  mov r1, sp
  bkpt 0xab
hang:
  b hang
