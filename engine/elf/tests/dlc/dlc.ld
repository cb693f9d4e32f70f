/* The whole program inside a 4K DLC region at 0x20000000. */
MEMORY
{
  DLC (rwx) : ORIGIN = 0x20000000, LENGTH = 4K
}
SECTIONS
{
  .text : { *(.text*) } > DLC
  .rodata : { *(.rodata*) } > DLC
  .data : { *(.data*) } > DLC
  .bss : { *(.bss*) *(COMMON) } > DLC
  /DISCARD/ : { *(.ARM.exidx*) *(.comment) }
}
