@ A Cortex-M3 image for RAM at 0x20000000 with no entry symbol: its vector
@ table (initial SP, reset handler) and then the handler, movs r0, #42; b .
  .syntax unified
  .thumb
  .text
  .word 0x20008000
  .word reset + 1
  .word reset + 1
  .word reset + 1
  .thumb_func
reset:
  movs r0, #42
  b .
