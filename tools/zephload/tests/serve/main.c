/* The served program of the zephload tests: its arguments, a few
   formatted facts, and, as its first argument asks, console input, an
   exit without a status, a breakpoint, a fault or a run that never ends.  Built for the host as
   well, whose output it must equal. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef __arm__
void __do_debug_operation(int op, void *block);
#endif

static unsigned checksum(unsigned n)
{
  unsigned sum = 0;
  for (unsigned i = 1; i <= n; ++i)
    sum = sum * 31u + i * i;
  return sum;
}

int main(int argc, char **argv)
{
  printf("argc %d\n", argc);
  for (int i = 0; i < argc; ++i)
    printf("argv[%d] \"%s\" (%u)\n", i, argv[i], (unsigned)strlen(argv[i]));
  printf("checksum %u 0x%08x %-6d|%+d\n", checksum(1000), checksum(77), -42, 17);
  const char *mode = argc > 1 ? argv[1] : "";
  if (strcmp(mode, "read") == 0) {
    int number = 0;
    if (scanf("%d", &number) == 1)
      printf("number %d\n", number);
    int c;
    do /* past the end of the number's line */
      c = getchar();
    while (c == '\n');
    printf("character %c\n", c);
    return number % 256;
  }
#ifdef __arm__
  if (strcmp(mode, "exit42") == 0) {
    int block = 0;
    __do_debug_operation(42, &block);
  }
  if (strcmp(mode, "breakpoint") == 0)
    __asm__ volatile("bkpt 1");
  if (strcmp(mode, "fault") == 0)
    __asm__ volatile(".short 0xde00"); /* permanently undefined */
  if (strcmp(mode, "spin") == 0) {
    printf("spinning\n");
    for (;;)
      __asm__ volatile("");
  }
#endif
  printf("done\n");
  exit(argc == 3 ? 3 : 0);
}
