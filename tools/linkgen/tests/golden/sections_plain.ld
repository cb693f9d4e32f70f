MEMORY
{
  TOP (wx) : ORIGIN = 0xffff0000, LENGTH = 0x00010000
  Internal_RAM (wx) : ORIGIN = 0x20000000, LENGTH = 0x00001000
  FLASH (rx) : ORIGIN = 0x08000000, LENGTH = 0x00010000
}


SECTIONS
{
  __TOP_segment_start__ = 0xffff0000;
  __TOP_segment_end__ = 0x100000000;
  __TOP_segment_size__ = 0x00010000;
  __Internal_RAM_segment_start__ = 0x20000000;
  __Internal_RAM_segment_end__ = 0x20001000;
  __Internal_RAM_segment_size__ = 0x00001000;
  __FLASH_segment_start__ = 0x08000000;
  __FLASH_segment_end__ = 0x08010000;
  __FLASH_segment_size__ = 0x00010000;

  __STACKSIZE__ = ;

  __top_load_start__ = __TOP_segment_start__;
  .top __TOP_segment_start__ (NOLOAD) : AT(__TOP_segment_start__)
  {
    __top_start__ = .;
    *(.top .top.*)
  }
  __top_end__ = __top_start__ + SIZEOF(.top);
  __top_size__ = SIZEOF(.top);
  __top_load_end__ = __top_end__;

  __TOP_segment_used_end__ = __TOP_segment_start__ + SIZEOF(.top);
  __TOP_segment_used_size__ = __TOP_segment_used_end__ - __TOP_segment_start__;

  __data_load_start__ = __Internal_RAM_segment_start__;
  .data __Internal_RAM_segment_start__ (NOLOAD) : AT(__Internal_RAM_segment_start__)
  {
    __data_start__ = .;
    *(.data .data.* .gnu.linkonce.d.*)
  }
  __data_end__ = __data_start__ + SIZEOF(.data);
  __data_size__ = SIZEOF(.data);
  __data_load_end__ = __data_end__;

  __aligned4_load_start__ = ALIGN(__data_end__ , 4);
  .aligned4 ALIGN(__data_end__ , 4) (NOLOAD) : AT(ALIGN(__data_end__ , 4))
  {
    __aligned4_start__ = .;
    *(.aligned4 .aligned4.*)
    . = ALIGN(MAX(__aligned4_start__ + 0x10 , .), 4);
  }
  __aligned4_end__ = __aligned4_start__ + SIZEOF(.aligned4);
  __aligned4_size__ = SIZEOF(.aligned4);
  __aligned4_load_end__ = __aligned4_end__;

  __aligned1_load_start__ = __aligned4_end__;
  .aligned1 __aligned4_end__ (NOLOAD) : AT(__aligned4_end__)
  {
    __aligned1_start__ = .;
    *(.aligned1 .aligned1.*)
    . = ALIGN(MAX(__aligned1_start__ + 0x10 , .), 1);
  }
  __aligned1_end__ = __aligned1_start__ + SIZEOF(.aligned1);
  __aligned1_size__ = SIZEOF(.aligned1);
  __aligned1_load_end__ = __aligned1_end__;

  __text_load_start__ = __FLASH_segment_start__;
  .text __FLASH_segment_start__ : AT(__FLASH_segment_start__)
  {
    __text_start__ = .;
    *(.text .text.* .glue_7t .glue_7 .gnu.linkonce.t.* .gcc_except_table .ARM.extab* .gnu.linkonce.armextab.*)
  }
  __text_end__ = __text_start__ + SIZEOF(.text);
  __text_size__ = SIZEOF(.text);
  __text_load_end__ = __text_end__;

  __fast_load_start__ = __text_end__;
  .fast __fast_load_start__ + 0x10000000 : AT(__text_end__)
  {
    __fast_start__ = .;
    *(.fast .fast.*)
  }
  __fast_end__ = __fast_start__ + SIZEOF(.fast);
  __fast_size__ = SIZEOF(.fast);
  __fast_load_end__ = __fast_load_start__ + SIZEOF(.fast);

  __ovl_a_load_start__ = __fast_load_start__ + SIZEOF(.fast);
  .ovl_a ALIGN(__aligned1_end__ , 8) : AT(__fast_load_start__ + SIZEOF(.fast))
  {
    __ovl_a_start__ = .;
    *(.ovl_a .ovl_a.*)
  }
  __ovl_a_end__ = __ovl_a_start__ + SIZEOF(.ovl_a);
  __ovl_a_size__ = SIZEOF(.ovl_a);
  __ovl_a_load_end__ = __ovl_a_load_start__ + SIZEOF(.ovl_a);

  __ovl_b_load_start__ = __ovl_a_load_start__ + SIZEOF(.ovl_a);
  .ovl_b ALIGN(__aligned1_end__ , 8) : AT(__ovl_a_load_start__ + SIZEOF(.ovl_a))
  {
    __ovl_b_start__ = .;
    *(.ovl_b .ovl_b.*)
  }
  __ovl_b_end__ = __ovl_b_start__ + SIZEOF(.ovl_b);
  __ovl_b_size__ = SIZEOF(.ovl_b);
  __ovl_b_load_end__ = __ovl_b_load_start__ + SIZEOF(.ovl_b);

  .ovl ALIGN(__aligned1_end__ , 8) (NOLOAD) :
  {
    __ovl_start__ = .;
    . = MAX(__ovl_start__ + SIZEOF(.ovl_a), .);
    . = MAX(__ovl_start__ + SIZEOF(.ovl_b), .);
  }
  __ovl_end__ = __ovl_start__ + SIZEOF(.ovl);
  __ovl_size__ = SIZEOF(.ovl);
  __ovl_load_end__ = __ovl_end__;

  __stack_load_start__ = __ovl_end__;
  stack __ovl_end__ (NOLOAD) : AT(__ovl_end__)
  {
    __stack_start__ = .;
    *(stack stack.*)
    . = MAX(__stack_start__ + __STACKSIZE__ , .);
  }
  __stack_end__ = __stack_start__ + SIZEOF(stack);
  __stack_size__ = SIZEOF(stack);
  __stack_load_end__ = __stack_end__;

  __Internal_RAM_segment_used_end__ = __ovl_end__ + SIZEOF(stack);
  __Internal_RAM_segment_used_size__ = __Internal_RAM_segment_used_end__ - __Internal_RAM_segment_start__;

  __config_load_start__ = 0x0800F000;
  .config 0x0800F000 : AT(0x0800F000)
  {
    __config_start__ = .;
    KEEP(*(.config .config.*))
  } =0xFF
  __config_end__ = __config_start__ + SIZEOF(.config);
  __config_size__ = SIZEOF(.config);
  __config_load_end__ = __config_end__;

  __FLASH_segment_used_end__ = 0x0800F000 + SIZEOF(.config);
  __FLASH_segment_used_size__ = __FLASH_segment_used_end__ - __FLASH_segment_start__;

}

