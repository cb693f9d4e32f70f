/* Scans each line of its input with the format that begins it: the first
   word is the format, the rest of the line its input.  Prints what scanf
   returned and the value stored (a wide conversion's characters and the
   byte after them), then goes on with the next line.  Built
   for the host as well, whose output it must equal. */
#include <stdio.h>
#include <string.h>
#include <wchar.h>

int main(void)
{
  char format[16];
  while (scanf("%15s", format) == 1) {
    int r;
    if (strstr(format, "ls") || strstr(format, "lc") || strstr(format, "l[")) {
      /* A wide conversion: the characters stored, then the next byte. */
      wchar_t w[6];
      for (int i = 0; i < 6; ++i)
        w[i] = 0x2a;
      r = scanf(format, w);
      printf("%s %d", format, r);
      for (int i = 0; i < 6; ++i)
        printf(" %x", (unsigned)w[i]);
      char after;
      int next = scanf("%c", &after) == 1 ? (unsigned char)after : -1;
      printf(" next %d\n", next);
      if (next == '\n' || next < 0)
        continue;
    } else if (strchr(format, 'd')) {
      int v = -7;
      r = scanf(format, &v);
      printf("%s %d %d\n", format, r, v);
    } else if (strchr(format, 'l')) {
      double v = -7;
      r = scanf(format, &v);
      printf("%s %d %.17g\n", format, r, v);
    } else {
      float v = -7;
      r = scanf(format, &v);
      printf("%s %d %.9g\n", format, r, (double)v);
    }
    /* The rest of the line. */
    scanf("%*[^\n]");
    scanf("%*c");
  }
  return 0;
}
