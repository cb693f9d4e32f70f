/* Scans each line of its input with the format that begins it: the first
   word is the format, the rest of the line its input.  Prints what scanf
   returned and the value stored, then goes on with the next line.  Built
   for the host as well, whose output it must equal. */
#include <stdio.h>
#include <string.h>

int main(void)
{
  char format[16];
  while (scanf("%15s", format) == 1) {
    int r;
    if (strchr(format, 'd')) {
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
