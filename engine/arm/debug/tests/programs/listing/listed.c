/* A program to list: functions far apart in the source, a Thumb function
   whose entry follows a halfword that begins a 32-bit instruction, and
   constants that the compiler keeps in literal pools. */
volatile unsigned int listed_sink;

__attribute__((noinline)) unsigned int first_function(unsigned int x)
{
  listed_sink = x * 0x12345678u;
  return x + 0x0BADF00Du;
}
/* last line of first_function */

/*
 * Ten lines of comment between the two functions, so that the
 * second one's entry lies well after the last line shown.
 *
 *
 *
 *
 */
__attribute__((noinline)) unsigned int second_function(unsigned int y) /* entry: second_function */
{
  unsigned int total = 0;
  for (unsigned int i = 0; i < y; ++i)
    total += i ^ 0xA5A5A5A5u;
  return total;
}

#ifdef __thumb2__
/* A halfword that reads as the first half of a 32-bit instruction, then a
   Thumb function that starts right after it. */
__asm__(".text\n"
        ".thumb\n"
        ".balign 4\n"
        "gap_before:\n"
        ".inst.n 0xf000\n"
        ".global after_gap\n"
        ".thumb_func\n"
        ".type after_gap, %function\n"
        "after_gap:\n"
        "adds r0, r0, #1\n"
        "bx lr\n"
        ".size after_gap, .-after_gap\n");
unsigned int after_gap(unsigned int);
#endif

#ifdef THUMB_MIX
__attribute__((noinline, target("thumb"))) unsigned int thumb_function(unsigned int z)
{
  return z * 3u + 0x55AA55AAu;
}
#endif

int main(void)
{
  unsigned int r = first_function(3);
  r += second_function(5);
#ifdef __thumb2__
  r = after_gap(r);
#endif
#ifdef THUMB_MIX
  r += thumb_function(7);
#endif
  listed_sink = r; /* stop: listed */
  for (;;)
    ;
}
