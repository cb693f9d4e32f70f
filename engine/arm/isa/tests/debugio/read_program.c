/* The standard input through getchar, then through fread: counts and a
   checksum of what each read. */
#include <stdio.h>

int main(void)
{
  unsigned sum = 0, count = 0;
  int c;
  while ((c = getchar()) != EOF) {
    sum = sum * 31 + (unsigned char)c;
    ++count;
    if (count == 70000)
      break;
  }
  printf("getchar %u %u\n", count, sum);
  static char buffer[3000];
  size_t got, total = 0, calls = 0;
  sum = 0;
  while ((got = fread(buffer, 1, sizeof buffer, stdin)) > 0) {
    for (size_t i = 0; i < got; ++i)
      sum = sum * 31 + (unsigned char)buffer[i];
    total += got;
    ++calls;
  }
  printf("fread %u %u\n", (unsigned)total, sum);
  printf("end %d\n", getchar());
  return 0;
}
