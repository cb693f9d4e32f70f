/* A flash loader in the first 16 KB of target RAM: code, data, the
 * communication buffer and the stack.  __loader_start__ and
 * __loader_end__ bound the RAM the loader occupies (the host saves it);
 * the stack's end also has the other form of the name. */
MEMORY
{
  RAM (rwx) : ORIGIN = 0x20000000, LENGTH = 16K
}
ENTRY(_start)
SECTIONS
{
  .text : {
    __loader_start__ = .;
    KEEP(*(.text.start))
    *(.text .text.*)
    *(.rodata .rodata.*)
    . = ALIGN(4);
  } > RAM
  .data : { *(.data .data.*) . = ALIGN(4); } > RAM
  .bss (NOLOAD) : {
    __bss_start__ = .;
    *(.bss .bss.*) *(COMMON)
    . = ALIGN(4);
    __bss_end__ = .;
  } > RAM
  .stack (NOLOAD) : {
    . = ALIGN(8);
    . += 2048;
    __stack_top__ = .;
    __loader_end__ = . - 1;
    __stack_section_end__ = . - 1;
  } > RAM
  /DISCARD/ : { *(.ARM.exidx*) *(.comment) }
}
