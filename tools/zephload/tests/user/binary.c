/* Writes bytes that are no text (every byte value, NULs, broken UTF-8)
   through printf, putchar, puts and fwrite, then the counts that printf
   and fwrite returned.  Built for the host as well, whose output it must
   equal byte for byte. */
#include <stdio.h>

int main(void)
{
  static char every[256 + 1]; /* and a NUL */
  for (int i = 0; i < 256; ++i)
    every[i] = (char)i;
  /* printf: bytes in the format, through %s and through %c, a NUL too. */
  int n = printf("format \x80\xff\xc3 text %s char %c%c%c|\n", "\xe9\xfe\xc0\xaf", 0xff, 0, 0x80);
  int m = printf("%s|\n", every + 1);
  for (int i = 0; i < 256; ++i)
    putchar(i);
  putchar('\n');
  puts("caf\xe9 \xf0\x9f\x98 \xed\xa0\x80 \xc3");
  size_t w = fwrite(every, 1, 256, stdout);
  fputs("\n\xff\xfe fputs\n", stdout);
  printf("counts %d %d %u\n", n, m, (unsigned)w);
  return 0;
}
