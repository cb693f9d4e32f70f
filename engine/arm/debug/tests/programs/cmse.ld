/* Code at 0, the secure gateway veneers where the command line puts them
   (--section-start=.gnu.sgstubs=...), 64K of RAM at 0x20000000 with the
   stack at its top. */
MEMORY
{
  FLASH (rx) : ORIGIN = 0x00000000, LENGTH = 256K
  RAM (rwx)  : ORIGIN = 0x20000000, LENGTH = 64K
}
ENTRY(reset_handler)
SECTIONS
{
  .text : { KEEP(*(.vectors)) *(.text .text.*) } > FLASH
  .gnu.sgstubs : { sgstubs_start = .; *(.gnu.sgstubs*) } > FLASH
  .rodata : { *(.rodata .rodata.*) } > FLASH
  .data : { _data_start = .; *(.data .data.*) _data_end = .; } > RAM AT > FLASH
  _data_load = LOADADDR(.data);
  .bss (NOLOAD) : { _bss_start = .; *(.bss .bss.* COMMON) _bss_end = .; } > RAM
  _stack_top = ORIGIN(RAM) + LENGTH(RAM);
}
