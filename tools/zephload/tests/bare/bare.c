/* A program debugged as a bare ELF: a call from main, a breakpoint
   instruction of its own, and a start-up without debugging information. */
#include <stdio.h>

static int leaf(int x)
{
  return x * 2 + 1; /* line: leaf */
}

int main(void)
{
  int v = leaf(20);
  __asm__ volatile("bkpt 0x21");
  printf("after the breakpoint %d\n", v);
  return 0; /* line: return */
}
