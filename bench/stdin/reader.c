/* Reads all of standard input, through fread in 4 KiB blocks or through
   getchar (READ_GETCHAR defined), and prints the byte count and a
   checksum, so that two runs on the same input can be compared. */
#include <stdint.h>
#include <stdio.h>

int main(void)
{
  uint32_t sum = 0;
  unsigned long total = 0;
#ifdef READ_GETCHAR
  int c;
  while ((c = getchar()) != EOF) {
    sum = sum * 31u + (unsigned char)c;
    ++total;
  }
#else
  static unsigned char block[4096];
  size_t got;
  while ((got = fread(block, 1, sizeof block, stdin)) > 0) {
    for (size_t i = 0; i < got; ++i)
      sum = sum * 31u + block[i];
    total += got;
  }
#endif
  printf("%lu bytes, checksum %08lx\n", total, (unsigned long)sum);
  return 0;
}
