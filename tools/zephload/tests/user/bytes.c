/* Copies its standard input, as its first argument says through fread in
   4 KiB blocks or through getchar, to its standard output as hexadecimal
   byte values, 32 a line, then the count: every byte read shows as it came,
   whatever it is.  Built for the host as well, whose output it must equal. */
#include <stdio.h>
#include <string.h>

static char line[3 * 32 + 2];
static int used, column;
static unsigned long total;

static void show(unsigned char b)
{
  static const char digits[] = "0123456789abcdef";
  line[used++] = digits[b >> 4];
  line[used++] = digits[b & 15];
  ++total;
  if (++column == 32) {
    line[used++] = '\n';
    line[used] = 0;
    fputs(line, stdout);
    used = column = 0;
  } else {
    line[used++] = ' ';
  }
}

int main(int argc, char **argv)
{
  const int characters = argc > 1 && strcmp(argv[1], "getchar") == 0;
  if (characters) {
    int c;
    while ((c = getchar()) != EOF)
      show((unsigned char)c);
  } else {
    static unsigned char block[4096];
    size_t got;
    while ((got = fread(block, 1, sizeof block, stdin)) > 0)
      for (size_t i = 0; i < got; ++i)
        show(block[i]);
  }
  if (column) {
    line[used - 1] = '\n';
    line[used] = 0;
    fputs(line, stdout);
  }
  printf("%lu bytes\n", total);
  return 0;
}
