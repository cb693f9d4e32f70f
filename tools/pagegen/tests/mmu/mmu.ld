/* The MMU test program: code at the board's load address, the translation
   table on a 16 KB boundary, the stack above it. */
ENTRY(_start)
SECTIONS
{
  . = 0x10000;
  .text : { *(.start) *(.text*) *(.rodata*) }
  .data : { *(.data*) }
  .bss : { *(.bss*) *(COMMON) }
  .mmu_translation_table 0x20000 : { mmu_table = .; KEEP(*(.mmu_translation_table)) }
  stack_top = 0x30000;
}
