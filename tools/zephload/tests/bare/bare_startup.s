/* A start-up in the CMSIS style, without debugging information: the vector
   table, Reset_Handler calling main, and the untyped label done past the
   call, where the program's status goes to the host. */
  .syntax unified
  .thumb

  .section .vectors, "a"
  .word __stack_top
  .word Reset_Handler
  .word Fault_Handler
  .word Fault_Handler

  .text
  .global Reset_Handler
  .type Reset_Handler, %function
  .thumb_func
Reset_Handler:
  bl main
  .global done
done:
  bl debugio_exit
  b done
  .size Reset_Handler, . - Reset_Handler

  .type Fault_Handler, %function
  .thumb_func
Fault_Handler:
  bkpt 2
  b Fault_Handler
