/* 64-bit division through the run-time library, 32-bit division by the
   hardware where the processor has it, and division by zero. */
#include <limits.h>
#include <stdio.h>

#include "newlib_test.h"

/* Divides signed 64-bit, unsigned 64-bit and 32-bit operands, folding quotients and remainders
   into a hash for each group, and ends with the edge cases. Volatile operands make the divisions
   happen at run time. The two random loops continue one generator state, so a change to the draws
   in the first alters the operands of the second. */
int main(void)
{
  static const long long numerators[] = {0, 1, -1, 7, -7, 1000000007LL, -123456789012345LL, LLONG_MAX, LLONG_MIN,
                                         0x100000000LL, -0x100000001LL};
  static const long long denominators[] = {1, -1, 2, -3, 10, 65536, 0x100000000LL, -987654321LL, LLONG_MAX};
  unsigned long long h = 0;
  for (unsigned i = 0; i < sizeof numerators / sizeof numerators[0]; ++i)
    for (unsigned j = 0; j < sizeof denominators / sizeof denominators[0]; ++j) {
      volatile long long n = numerators[i], d = denominators[j];
      /* This quotient would be 2^63, which long long cannot hold. */
      if (n == LLONG_MIN && d == -1)
        continue;
      const long long q = n / d, r = n % d;
      h = h * 131 + (unsigned long long)q + (unsigned long long)r * 7;
      /* Division truncates toward zero, so -7 / 2 gives -3 with remainder -1, and -3 * 2 - 1 is -7
         again. */
      if (q * d + r != n)
        printf("identity broken %lld %lld\n", n, d);
    }
  printf("signed 64 %016llx\n", h);
  h = 0;
  uint32_t state = 11;
  for (int i = 0; i < 500; ++i) {
    volatile unsigned long long n = ((unsigned long long)test_random(&state) << 40) ^ test_random(&state);
    /* The varying shift changes the size of the divisor, and adding 1 keeps it from being zero. */
    volatile unsigned long long d = (test_random(&state) >> (i % 24)) + 1;
    h = h * 31 + n / d + (n % d);
  }
  printf("unsigned 64 %016llx\n", h);
  unsigned s = 0;
  for (int i = 0; i < 2000; ++i) {
    volatile int n = (int)(test_random(&state) * 2654435761u), d = (int)(test_random(&state) % 2001) - 1000;
    if (d == 0)
      d = 3;
    /* The same bits are divided again as unsigned: a divisor of -5 becomes 4294967291, so that
       quotient is 0 or 1. */
    volatile unsigned un = (unsigned)n, ud = (unsigned)d;
    s = s * 17 + (unsigned)(n / d) + (unsigned)(n % d) + un / ud + un % ud;
  }
  printf("32-bit %08x\n", s);
  volatile int min = INT_MIN, minus = -1;
  printf("INT_MIN/-1 %d\n", min / minus);
#if TEST_THUMB2
  /* With CCR.DIV_0_TRP clear the hardware gives 0. */
  int a = 1234, b = 0, q1 = 77, q2 = 88;
  /* The early-clobber marks keep q1 out of the input registers, since sdiv writes it before udiv
     reads a and b. */
  __asm__ volatile("sdiv %0, %2, %3\n udiv %1, %2, %3" : "+&r"(q1), "+&r"(q2) : "r"(a), "r"(b));
  printf("divide by zero %d %d\n", q1, q2);
#else
  printf("divide by zero 0 0\n");
#endif
  return 0;
}
