/* The program the tests download through a loader: code and constants in
 * flash bank A, a section in flash bank B, one in the loader's RAM (held in
 * the host's copy while the loader runs) and its data in RAM above. */
MEMORY
{
  FLASH (rx) : ORIGIN = 0x00000000, LENGTH = 128K
  BANKB (rx) : ORIGIN = 0x00100000, LENGTH = 32K
  LOADERRAM (rwx) : ORIGIN = 0x20000100, LENGTH = 1K
  RAM (rwx) : ORIGIN = 0x20008000, LENGTH = 32K
}
ENTRY(reset_handler)
SECTIONS
{
  .vectors : { KEEP(*(.vectors)) } > FLASH
  .text : { *(.text .text.*) *(.rodata .rodata.*) . = ALIGN(4); } > FLASH
  .data : { *(.data .data.*) . = ALIGN(4); } > RAM AT > FLASH
  .bss (NOLOAD) : { *(.bss .bss.*) *(COMMON) } > RAM
  .bank_b : { KEEP(*(.bank_b)) } > BANKB
  .overlay : { KEEP(*(.overlay)) } > LOADERRAM
  /DISCARD/ : { *(.ARM.exidx*) *(.comment) }
}
