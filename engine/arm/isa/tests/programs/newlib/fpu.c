/* Floating-point arithmetic: single and double precision, conversions,
   fused multiply-add, special values and the status flags. */
#include <float.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "newlib_test.h"

/* Prints most float and double results as raw bit patterns, so that a difference in the last bit
   is visible. The two helpers copy the bytes with memcpy, which avoids reading a floating-point
   object through a pointer to an integer type. Operands are mostly volatile, so that the
   arithmetic is done at run time. */
static uint32_t bits_of(float f)
{
  uint32_t u;
  memcpy(&u, &f, 4);
  return u;
}

static uint64_t bits_of_double(double d)
{
  uint64_t u;
  memcpy(&u, &d, 8);
  return u;
}

int main(void)
{
  volatile float a = 1.1f, b = 3.3f, tiny = 1e-38f, big = 3e38f;
  printf("float + %08lx - %08lx * %08lx / %08lx\n", (unsigned long)bits_of(a + b), (unsigned long)bits_of(a - b),
         (unsigned long)bits_of(a * b), (unsigned long)bits_of(a / b));
  /* fmaf rounds once, after the addition. The product nearly cancels 3.63, so rounding it
     separately could change the small result. */
  printf("float sqrt %08lx fma %08lx abs %08lx neg %08lx\n", (unsigned long)bits_of(sqrtf(b)),
         (unsigned long)bits_of(fmaf(a, b, -3.63f)), (unsigned long)bits_of(fabsf(-a)), (unsigned long)bits_of(-b));
  /* 1e-38f is already below FLT_MIN, about 1.18e-38, so dividing it stays subnormal. Its square
     rounds to zero, and big * 10 becomes infinity. */
  printf("float subnormal %08lx overflow %08lx underflow %08lx\n", (unsigned long)bits_of(tiny / 16),
         (unsigned long)bits_of(big * 10), (unsigned long)bits_of(tiny * tiny));
  volatile double x = 0.1, y = 0.7;
  printf("double + %016llx * %016llx / %016llx sqrt %016llx\n", (unsigned long long)bits_of_double(x + y),
         (unsigned long long)bits_of_double(x * y), (unsigned long long)bits_of_double(x / y),
         (unsigned long long)bits_of_double(sqrt(y)));
  /* 16777217 is 2^24 + 1, one bit more than a float holds, so it is stored as 16777216. */
  static const float conversions[] = {0.5f, -0.5f, 1.5f, -1.5f, 2.5f, 1e9f, -3e9f, 16777217.0f, 1e-3f};
  for (unsigned i = 0; i < sizeof conversions / sizeof conversions[0]; ++i) {
    volatile float f = conversions[i];
    /* Converting a value outside the range of int is undefined, so -3e9 prints 0 instead. Values
       in range are truncated: -1.5 gives -1. */
    const int as_int = f > -2e9f && f < 2e9f ? (int)f : 0;
    const unsigned as_unsigned = f >= 0 && f < 4e9f ? (unsigned)f : 0;
    printf("convert %g int %d unsigned %u double %.17g back %08lx\n", (double)f, as_int, as_unsigned, (double)f,
           (unsigned long)bits_of((float)((double)f * 3)));
  }
  volatile int n = -123456789;
  volatile unsigned u = 4000000000u;
  /* -123456789 needs 27 bits and is rounded to fit a float, while 4000000000 fits exactly. */
  printf("from int %08lx %08lx %016llx\n", (unsigned long)bits_of((float)n), (unsigned long)bits_of((float)u),
         (unsigned long long)bits_of_double((double)u));
  volatile float zero = 0.0f;
  const float inf = 1.0f / zero, nan = zero / zero;
  /* Comparisons with a NaN are false, and negative zero equals zero, so the four results are 0 0 1
     1. */
  printf("special inf %08lx isnan %d compare %d %d %d %d\n", (unsigned long)bits_of(inf), isnan(nan) != 0,
         nan == nan, nan < 1.0f, inf > FLT_MAX, -zero == zero);
  float sum = 0;
  /* Each addition rounds, so the printed bits depend on adding the terms in this order. */
  for (int i = 1; i <= 1000; ++i)
    sum += 1.0f / (float)i;
  double dsum = 0;
  for (int i = 1; i <= 1000; ++i)
    dsum += 1.0 / ((double)i * i);
  printf("series %08lx %016llx\n", (unsigned long)bits_of(sum), (unsigned long long)bits_of_double(dsum));
  printf("minmax %g %g copysign %g\n", (double)fminf(a, b), (double)fmaxf(a, b), (double)copysignf(2.0f, -0.0f));
#if TEST_HAS_FPU
  uint32_t fpscr;
  __asm__ volatile("vmrs %0, fpscr" : "=r"(fpscr));
  /* The mask keeps the mode bits, 22 to 26, and drops the status flags that earlier arithmetic may
     have set. */
  printf("fpscr mode %08lx\n", (unsigned long)(fpscr & 0x07C00000u));
#endif
  return 0;
}
