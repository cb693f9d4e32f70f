/* The library's arithmetic on random and edge operands: libgcc's soft
   float (double everywhere, float where there is no FPU), the conversions
   to and from 64-bit integers, libm's functions, printf and strtod of
   doubles.  Each line gives the results' bits, so that two runs compare
   exactly.  COUNT operand sets follow the edge values. */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "newlib_test.h"

#ifndef COUNT
#define COUNT 40
#endif

/* The fixed seed makes each run draw the same operands. The sequence is shared by randomDouble,
   randomFloat and the conversions in doubles, so adding or removing one call to next changes what
   is drawn after it. */
static uint32_t state = 20261228u;

static uint64_t bits64(double d)
{
  uint64_t b;
  memcpy(&b, &d, sizeof b);
  return b;
}
static uint32_t bits32(float f)
{
  uint32_t b;
  memcpy(&b, &f, sizeof b);
  return b;
}
static double fromBits64(uint64_t b)
{
  double d;
  memcpy(&d, &b, sizeof d);
  return d;
}
static float fromBits32(uint32_t b)
{
  float f;
  memcpy(&f, &b, sizeof f);
  return f;
}

/* The low eight bits come from the first draw alone; the second, shifted, is mixed in from bit 8
   up. */
static uint32_t next(void) { return test_random(&state) ^ (test_random(&state) << 8); }

/* One draw in four goes to each kind: an edge value, a moderate exponent, a quotient of integers,
   or raw bits. Raw bits alone would make most operands huge or tiny, and sums would rarely mix
   digits of both. */
static double randomDouble(void)
{
  static const uint64_t edges[] = {0x0000000000000000ull, 0x8000000000000000ull, 0x0000000000000001ull,
                                   0x000FFFFFFFFFFFFFull, 0x0010000000000000ull, 0x3FF0000000000000ull,
                                   0xBFF0000000000000ull, 0x7FEFFFFFFFFFFFFFull, 0x7FF0000000000000ull,
                                   0xFFF0000000000000ull, 0x7FF8000000000000ull, 0x7FF4000000000001ull,
                                   0x3FE0000000000000ull, 0x4330000000000000ull, 0x43E0000000000000ull,
                                   0xC3E0000000000000ull, 0x41DFFFFFFFC00000ull, 0x3FEFFFFFFFFFFFFFull,
                                   0x400921FB54442D18ull, 0x3CB0000000000000ull};
  switch (next() % 4) {
  case 0: return fromBits64(edges[next() % (sizeof edges / sizeof edges[0])]);
  /* The mask keeps the sign and the 52 fraction bits. The exponent field runs from 0x3C0 to 0x43F,
     so with the bias of 1023 magnitudes lie from 2^-63 to just below 2^65, and zeros, subnormals,
     infinities and NaNs cannot occur. */
  case 1: return fromBits64(((uint64_t)next() << 32 | next()) & 0x800FFFFFFFFFFFFFull |
                            ((uint64_t)(0x3C0 + next() % 0x80) << 52));
  /* The divisor is 1 to 1000, never zero, and most quotients need rounding. */
  case 2: return (double)(int32_t)next() / (double)(1 + next() % 1000);
  default: return fromBits64((uint64_t)next() << 32 | next());
  }
}

static float randomFloat(void)
{
  static const uint32_t edges[] = {0, 0x80000000u, 1, 0x007FFFFFu, 0x00800000u, 0x3F800000u, 0xBF800000u,
                                   0x7F7FFFFFu, 0x7F800000u, 0xFF800000u, 0x7FC00000u, 0x7FA00001u,
                                   0x4B000000u, 0x4F000000u, 0xCF000000u, 0x3F7FFFFFu, 0x33800000u};
  switch (next() % 4) {
  case 0: return fromBits32(edges[next() % (sizeof edges / sizeof edges[0])]);
  /* The same scheme in single precision: exponent fields 0x60 to 0x9F, less the bias of 127, give
     2^-31 to just below 2^33. */
  case 1: return fromBits32((next() & 0x807FFFFFu) | ((0x60u + next() % 0x40) << 23));
  case 2: return (float)(int32_t)next() / (float)(1 + next() % 1000);
  default: return fromBits32(next());
  }
}

/* Not folded by the compiler: the operands come through memory. */
static volatile double vd[4];
static volatile float vf[4];

static void doubles(unsigned i)
{
  const double a = vd[0], b = vd[1], c = vd[2];
  /* fma rounds once, so it can differ from a * b + c. With a NaN operand the first three
     comparison digits are 0 and only the unordered one is set. */
  printf("d%u %016llx %016llx: %016llx %016llx %016llx %016llx %016llx %d%d%d%d\n", i,
         (unsigned long long)bits64(a), (unsigned long long)bits64(b), (unsigned long long)bits64(a + b),
         (unsigned long long)bits64(a - b), (unsigned long long)bits64(a * b), (unsigned long long)bits64(a / b),
         (unsigned long long)bits64(fma(a, b, c)), a < b, a == b, a <= b, isunordered(a, b));
  /* C leaves an out-of-range conversion to an integer undefined, so such values print as 0. For a
     = 3e9 the int column gives 0 and the unsigned one 3000000000. A NaN fails the range
     comparisons; the int column, whose test is inverted, needs a != a. */
  printf("c%u %d %u %lld %llu %08lx %016llx %016llx\n", i, (int)(a > 2e9 || a < -2e9 || a != a ? 0 : a),
         (unsigned)(a >= 0 && a < 4e9 ? a : 0), (long long)(fabs(a) < 9e18 ? a : 0),
         (unsigned long long)(a >= 0 && a < 1.8e19 ? a : 0), (unsigned long)bits32((float)a),
         (unsigned long long)bits64((double)(long long)((uint64_t)next() << 32 | next())),
         (unsigned long long)bits64((double)(unsigned long long)((uint64_t)next() << 32 | next())));
  printf("m%u %016llx %016llx %016llx %016llx %016llx %016llx %016llx %016llx\n", i,
         (unsigned long long)bits64(sqrt(a)), (unsigned long long)bits64(sin(a)), (unsigned long long)bits64(exp(a)),
         (unsigned long long)bits64(log(a)), (unsigned long long)bits64(pow(a, b)),
         (unsigned long long)bits64(atan2(a, b)), (unsigned long long)bits64(fmod(a, b)),
         (unsigned long long)bits64(floor(a) + ceil(b) + trunc(c)));
  /* %f writes out each integer digit, over 300 for the largest doubles, so values from 1e30 up,
     infinities and NaNs print 0.5 instead. */
  printf("p%u %.17g %a %.3e %f\n", i, a, b, c, fabs(a) < 1e30 ? a : 0.5);
  char text[40];
  snprintf(text, sizeof text, "%.17g", b);
  /* Seventeen significant digits are enough to get a finite b back exactly. The hexadecimal
     constant lies halfway between the largest subnormal and 2^-1022, and ties-to-even rounding
     takes it to 2^-1022. */
  printf("s%u %016llx %016llx\n", i, (unsigned long long)bits64(strtod(text, 0)),
         (unsigned long long)bits64(strtod("0x1.fffffffffffffp-1023", 0) * a));
}

static void floats(unsigned i)
{
  const float a = vf[0], b = vf[1], c = vf[2];
  printf("f%u %08lx %08lx: %08lx %08lx %08lx %08lx %08lx %08lx %d%d%d\n", i, (unsigned long)bits32(a),
         (unsigned long)bits32(b), (unsigned long)bits32(a + b), (unsigned long)bits32(a - b),
         (unsigned long)bits32(a * b), (unsigned long)bits32(a / b), (unsigned long)bits32(fmaf(a, b, c)),
         (unsigned long)bits32(sqrtf(a)), a < b, a == b, isunordered(a, b));
  /* The last column is exact for finite operands: two 24-bit significands give at most 48 bits,
     and a double holds 53. */
  printf("g%u %08lx %08lx %08lx %08lx %08lx %d %u %016llx\n", i, (unsigned long)bits32(sinf(a)),
         (unsigned long)bits32(expf(a)), (unsigned long)bits32(logf(a)), (unsigned long)bits32(powf(a, b)),
         (unsigned long)bits32(floorf(a) + roundf(b)), (int)(a > 2e9f || a < -2e9f || a != a ? 0 : a),
         (unsigned)(a >= 0 && a < 4e9f ? a : 0), (unsigned long long)bits64((double)a * (double)b));
}

int main(void)
{
  for (unsigned i = 0; i < COUNT; ++i) {
    for (int k = 0; k < 4; ++k) {
      vd[k] = randomDouble();
      vf[k] = randomFloat();
    }
    doubles(i);
    floats(i);
  }
  printf("done\n");
  return 0;
}
