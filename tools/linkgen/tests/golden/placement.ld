MEMORY
{
  UNPLACED_SECTIONS (wx) : ORIGIN = 0x100000000, LENGTH = 0
  TOP (wx) : ORIGIN = 0xffff0000, LENGTH = 0x00010000
  Internal_RAM (wx) : ORIGIN = 0x20000000, LENGTH = 0x00002000
  FLASH (rx) : ORIGIN = 0x00000000, LENGTH = 0x00040000
}

__flash_base = 0x00000000;
__flash_bytes = 0x40000;

SECTIONS
{
  __TOP_segment_start__ = 0xffff0000;
  __TOP_segment_end__ = 0x100000000;
  __TOP_segment_size__ = 0x00010000;
  __Internal_RAM_segment_start__ = 0x20000000;
  __Internal_RAM_segment_end__ = 0x20002000;
  __Internal_RAM_segment_size__ = 0x00002000;
  __FLASH_segment_start__ = 0x00000000;
  __FLASH_segment_end__ = 0x00040000;
  __FLASH_segment_size__ = 0x00040000;

  __HEAPSIZE__ = 0x200;
  __STACKSIZE__ = 0x400;

  __vectors_load_start__ = __FLASH_segment_start__;
  .vectors __FLASH_segment_start__ : AT(__FLASH_segment_start__)
  {
    __vectors_start__ = .;
    KEEP(*(.vectors .vectors.*))
  } =0xAA
  __vectors_end__ = __vectors_start__ + SIZEOF(.vectors);
  __vectors_size__ = SIZEOF(.vectors);
  __vectors_load_end__ = __vectors_end__;

  . = ASSERT(__vectors_start__ == __vectors_end__ || (__vectors_end__ >= __FLASH_segment_start__ && __vectors_end__ <= __FLASH_segment_end__) , "error: .vectors is too large to fit in FLASH memory segment");

  __text_load_start__ = ALIGN(__vectors_end__ , 4);
  .text ALIGN(__vectors_end__ , 4) : AT(ALIGN(__vectors_end__ , 4))
  {
    __text_start__ = .;
    *(.text .text.* .glue_7t .glue_7 .gnu.linkonce.t.* .gcc_except_table .ARM.extab* .gnu.linkonce.armextab.*)
  } =0xAA
  __text_end__ = __text_start__ + SIZEOF(.text);
  __text_size__ = SIZEOF(.text);
  __text_load_end__ = __text_end__;

  . = ASSERT(__text_start__ == __text_end__ || (__text_end__ >= __FLASH_segment_start__ && __text_end__ <= __FLASH_segment_end__) , "error: .text is too large to fit in FLASH memory segment");

  __rodata_load_start__ = ALIGN(__text_end__ , 4);
  .rodata ALIGN(__text_end__ , 4) : AT(ALIGN(__text_end__ , 4))
  {
    __rodata_start__ = .;
    *(.rodata .rodata.* .gnu.linkonce.r.*)
  } =0xAA
  __rodata_end__ = __rodata_start__ + SIZEOF(.rodata);
  __rodata_size__ = SIZEOF(.rodata);
  __rodata_load_end__ = __rodata_end__;

  . = ASSERT(__rodata_start__ == __rodata_end__ || (__rodata_end__ >= __FLASH_segment_start__ && __rodata_end__ <= __FLASH_segment_end__) , "error: .rodata is too large to fit in FLASH memory segment");

  __data_load_start__ = ALIGN(__rodata_end__ , 4);
  .data __Internal_RAM_segment_start__ : AT(ALIGN(__rodata_end__ , 4))
  {
    __data_start__ = .;
    *(.data .data.* .gnu.linkonce.d.*)
  } =0xAA
  __data_end__ = __data_start__ + SIZEOF(.data);
  __data_size__ = SIZEOF(.data);
  __data_load_end__ = __data_load_start__ + SIZEOF(.data);

  . = ASSERT(__data_load_start__ == __data_load_end__ || (__data_load_end__ >= __FLASH_segment_start__ && __data_load_end__ <= __FLASH_segment_end__) , "error: .data is too large to fit in FLASH memory segment");

  .data_run __Internal_RAM_segment_start__ (NOLOAD) :
  {
    __data_run_start__ = .;
    . = MAX(__data_run_start__ + SIZEOF(.data), .);
  } =0xAA
  __data_run_end__ = __data_run_start__ + SIZEOF(.data_run);
  __data_run_size__ = SIZEOF(.data_run);
  __data_run_load_end__ = __data_run_end__;

  . = ASSERT(__data_run_start__ == __data_run_end__ || (__data_run_end__ >= __Internal_RAM_segment_start__ && __data_run_end__ <= __Internal_RAM_segment_end__) , "error: .data_run is too large to fit in Internal_RAM memory segment");

  __bss_load_start__ = ALIGN(__data_run_end__ , 4);
  .bss ALIGN(__data_run_end__ , 4) (NOLOAD) : AT(ALIGN(__data_run_end__ , 4))
  {
    __bss_start__ = .;
    *(.bss .bss.* .gnu.linkonce.b.*) *(COMMON)
  } =0xAA
  __bss_end__ = __bss_start__ + SIZEOF(.bss);
  __bss_size__ = SIZEOF(.bss);
  __bss_load_end__ = __bss_end__;

  . = ASSERT(__bss_start__ == __bss_end__ || (__bss_end__ >= __Internal_RAM_segment_start__ && __bss_end__ <= __Internal_RAM_segment_end__) , "error: .bss is too large to fit in Internal_RAM memory segment");

  __heap_load_start__ = ALIGN(__bss_end__ , 8);
  .heap ALIGN(__bss_end__ , 8) (NOLOAD) : AT(ALIGN(__bss_end__ , 8))
  {
    __heap_start__ = .;
    __heap_base =   __heap_start__;
    *(.heap .heap.*)
    . = ALIGN(MAX(__heap_start__ + __HEAPSIZE__ , .), 8);
  } =0xAA
  __heap_end__ = __heap_start__ + SIZEOF(.heap);
  __heap_size__ = SIZEOF(.heap);
  __heap_limit =   __heap_end__;
  __heap_load_end__ = __heap_end__;

  . = ASSERT(__heap_start__ == __heap_end__ || (__heap_end__ >= __Internal_RAM_segment_start__ && __heap_end__ <= __Internal_RAM_segment_end__) , "error: .heap is too large to fit in Internal_RAM memory segment");

  __stack_load_start__ = ALIGN(__heap_end__ , 8);
  stack ALIGN(__heap_end__ , 8) (NOLOAD) : AT(ALIGN(__heap_end__ , 8))
  {
    __stack_start__ = .;
    *(stack stack.*)
    . = ALIGN(MAX(__stack_start__ + __STACKSIZE__ , .), 8);
  } =0xAA
  __stack_end__ = __stack_start__ + SIZEOF(stack);
  __stack_size__ = SIZEOF(stack);
  __stack_load_end__ = __stack_end__;

  __Internal_RAM_segment_used_end__ = ALIGN(__heap_end__ , 8) + SIZEOF(stack);
  __Internal_RAM_segment_used_size__ = __Internal_RAM_segment_used_end__ - __Internal_RAM_segment_start__;

  . = ASSERT(__stack_start__ == __stack_end__ || (__stack_end__ >= __Internal_RAM_segment_start__ && __stack_end__ <= __Internal_RAM_segment_end__) , "error: stack is too large to fit in Internal_RAM memory segment");

  __checksum_load_start__ = __FLASH_segment_end__ - 8;
  .checksum __FLASH_segment_end__ - 8 : AT(__FLASH_segment_end__ - 8)
  {
    __checksum_start__ = .;
    KEEP(*(.checksum .checksum.*))
    . = MAX(__checksum_start__ + 8 , .);
  } =0xFF
  __checksum_end__ = __checksum_start__ + SIZEOF(.checksum);
  __checksum_size__ = SIZEOF(.checksum);
  __checksum_load_end__ = __checksum_end__;

  __FLASH_segment_used_end__ = __FLASH_segment_end__ - 8 + SIZEOF(.checksum);
  __FLASH_segment_used_size__ = __FLASH_segment_used_end__ - __FLASH_segment_start__;

  . = ASSERT(__checksum_start__ == __checksum_end__ || (__checksum_end__ >= __FLASH_segment_start__ && __checksum_end__ <= __FLASH_segment_end__) , "error: .checksum is too large to fit in FLASH memory segment");
  . = ASSERT(__data_load_end__ <= __checksum_start__ , "error: section .data overlaps absolute placed section .checksum");

}

