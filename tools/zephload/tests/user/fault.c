/* Accesses outside the simulator's memory map, as its argument asks: a
   write ("write") or a read ("read") of 0x30000000. */
#include <stdio.h>
#include <string.h>

int main(int argc, char **argv)
{
  volatile unsigned *outside = (unsigned *)0x30000000u;
  printf("before\n");
  if (argc > 1 && strcmp(argv[1], "read") == 0)
    printf("read %u\n", *outside);
  else
    *outside = 1;
  printf("after\n");
  return 0;
}
