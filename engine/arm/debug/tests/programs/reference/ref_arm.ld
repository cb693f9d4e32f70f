/* ARM926 board: everything in the RAM at 0, the vectors and start-up
   code at 0, the program from 0x10000 (see ref_m.ld), the System-mode
   stack at 0x80000 and the Supervisor-mode stack 16K below it. */
MEMORY
{
  RAM (rwx) : ORIGIN = 0x00000000, LENGTH = 1M
}
ENTRY(reset_handler)
SECTIONS
{
  .vectors : { KEEP(*(.vectors)) } > RAM
  .text 0x10000 : { *(.text .text.*) } > RAM
  .rodata : { *(.rodata .rodata.*) } > RAM
  .data : { *(.data .data.*) } > RAM
  .bss (NOLOAD) : { _bss_start = .; *(.bss .bss.* COMMON) _bss_end = .; } > RAM
  _stack_top = 0x80000;
  _svc_stack_top = 0x7C000;
}
