/* Reads its standard input with read() into a 4096-byte buffer and prints
   the size of every read to the end of file: what one read gives from a
   pipe or a file.  Built for the host as well, whose output it must equal. */
#include <stdio.h>
#include <unistd.h>

int main(void)
{
  static char buffer[4096];
  long total = 0;
  for (;;) {
    const long got = (long)read(0, buffer, sizeof buffer);
    printf("read %ld\n", got);
    if (got <= 0)
      break;
    total += got;
  }
  printf("total %ld\n", total);
  return 0;
}
