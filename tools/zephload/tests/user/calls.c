/* Functions whose arguments a debugger shows at a breakpoint on them: a
   recursive one, one over a buffer and a function of one line. */
#include <stdio.h>

static unsigned ack(unsigned m, unsigned n)
{
  if (m == 0)
    return n + 1;
  if (n == 0)
    return ack(m - 1, 1);
  return ack(m - 1, ack(m, n - 1));
}

unsigned crc32(const unsigned char *p, unsigned n)
{
  unsigned crc = ~0u;
  while (n--) {
    crc ^= *p++;
    for (int k = 0; k < 8; ++k)
      crc = (crc >> 1) ^ (0xEDB88320u & -(crc & 1));
  }
  return ~crc;
}

int triple(int x) { return x * 3; }

int main(void)
{
  printf("%u\n", ack(2, 3));
  printf("%08x\n", crc32((const unsigned char *)"123456789", 9));
  printf("%d\n", triple(4)); /* call: triple */
  printf("done\n"); /* after: triple */
  return 0;
}
