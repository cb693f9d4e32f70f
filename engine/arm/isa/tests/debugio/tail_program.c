/* Strings at the very end of mapped memory: main's own on the stack, which
   starts at the top of RAM, and one ending in the last byte of the code
   region; a string without its end before the end of memory fails where
   the program sees it. */
#include <stdio.h>
#include <string.h>

int main(void)
{
  char local[] = "main's own string";
  int r = printf("[%s]\n", local);
  printf("printf gave %d\n", r);
  puts(local);
  char *last = (char *)0x100000 - 5;
  memcpy(last, "end.", 5);
  r = printf("[%s]\n", last);
  printf("printf gave %d\n", r);
  puts(last);
  memcpy(last, "open!", 5);
  r = printf("[%s]\n", last);
  printf("unended gave %d\n", r);
  return 0;
}
