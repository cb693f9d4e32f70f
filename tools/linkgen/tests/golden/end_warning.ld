MEMORY
{
  RAM (wx) : ORIGIN = 0x20000000, LENGTH = 0x00001000
}


SECTIONS
{
  __RAM_segment_start__ = 0x20000000;
  __RAM_segment_end__ = 0x20001000;
  __RAM_segment_size__ = 0x00001000;


  __a_load_start__ = __RAM_segment_start__;
  .a __RAM_segment_start__ (NOLOAD) : AT(__RAM_segment_start__)
  {
    __a_start__ = .;
    *(.a .a.*)
  }
  __a_end__ = __a_start__ + SIZEOF(.a);
  __a_size__ = SIZEOF(.a);
  __a_load_end__ = __a_end__;

  __b_load_start__ = __a_end__;
  .b __a_end__ (NOLOAD) : AT(__a_end__)
  {
    __b_start__ = .;
    *(.b .b.*)
    . = MAX(__b_start__ + big , .);
  }
  __b_end__ = __b_start__ + SIZEOF(.b);
  __b_size__ = SIZEOF(.b);
  __b_load_end__ = __b_end__;

  __c_load_start__ = __b_end__;
  .c __b_end__ (NOLOAD) : AT(__b_end__)
  {
    __c_start__ = .;
    *(.c .c.*)
    . = MAX(__c_start__ + 0x200 , .);
  }
  __c_end__ = __c_start__ + SIZEOF(.c);
  __c_size__ = SIZEOF(.c);
  __c_load_end__ = __c_end__;

  __RAM_segment_used_end__ = __b_end__ + SIZEOF(.c);
  __RAM_segment_used_size__ = __RAM_segment_used_end__ - __RAM_segment_start__;

}

