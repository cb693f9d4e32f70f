/* Bit manipulation: counts, reversal, rotation, bit fields, shifts. */
#include <stdio.h>

#include "newlib_test.h"

/* Runs bit operations on 300 pseudo-random words, folds the results into one hash, then prints
   bit-field, extension, saturation and byte-swap results separately. Operands pass through
   volatile variables so that the work is done at run time. The hash depends on the order of its
   steps, so moving or adding one changes the printed value. */
struct fields
{
  unsigned a : 3;
  signed b : 5;
  unsigned c : 11;
  unsigned d : 13;
};

static uint32_t reverse_bits(uint32_t x)
{
#if TEST_THUMB2
  uint32_t r;
  __asm__("rbit %0, %1" : "=r"(r) : "r"(x));
  return r;
#else
  uint32_t r = 0;
  for (int i = 0; i < 32; ++i)
    r |= ((x >> i) & 1) << (31 - i);
  return r;
#endif
}

int main(void)
{
  uint32_t state = 9;
  unsigned h = 0;
  for (int i = 0; i < 300; ++i) {
    volatile uint32_t x = test_random(&state) * 977u ^ (test_random(&state) << 20);
    volatile unsigned n = test_random(&state) % 32;
    const uint32_t v = x;
    /* The clz and ctz builtins are undefined for 0, so a zero word counts as 32. */
    h = h * 33 + (unsigned)(v ? __builtin_clz(v) : 32) + (unsigned)(v ? __builtin_ctz(v) : 32) * 64 +
        (unsigned)__builtin_popcount(v) * 4096;
    /* When n is 0 the mask turns a shift by 32, which is undefined, into a shift by 0. */
    h ^= __builtin_bswap32(v) + reverse_bits(v) + ((v << n) | (v >> ((32 - n) & 31)));
    h += (uint32_t)((int32_t)v >> n) + (v >> n) + (unsigned)__builtin_parity(v);
    const uint64_t w = ((uint64_t)v << 32) | (v ^ 0x5555AAAAu);
    const unsigned s = n * 2;
    /* s is even and at most 62, so the shifts fall on both sides of 32 but stay below 64. */
    h += (uint32_t)(w << s) + (uint32_t)((w << s) >> 32) + (uint32_t)(w >> s) + (uint32_t)((int64_t)w >> s);
    h += (unsigned)__builtin_clzll(w | 1) + (unsigned)__builtin_popcountll(w);
  }
  printf("bits hash %08x\n", h);
  struct fields f = {5, -7, 1500, 8000};
  f.b += 3;
  f.c ^= 0x7FF;
  /* 8000 << 1 is 16000, too wide for 13 bits; the mask leaves 7808. */
  f.d = (f.d << 1) & 0x1FFF;
  printf("fields %u %d %u %u\n", f.a, f.b, f.c, f.d);
  volatile int8_t byte = (int8_t)0xF0;
  volatile int16_t half = (int16_t)0x8001;
  printf("extend %d %d %u %u\n", byte, half, (uint8_t)byte, (uint16_t)half);
#if defined(__ARM_FEATURE_DSP)
  int sat, usat;
  /* Signed 8-bit saturation clamps 300 to 127 and the unsigned form clamps -5 to 0, matching the
     fixed text in the other branch. */
  __asm__("ssat %0, #8, %1" : "=r"(sat) : "r"(300));
  __asm__("usat %0, #8, %1" : "=r"(usat) : "r"(-5));
  printf("saturate %d %d\n", sat, usat);
#else
  printf("saturate 127 0\n");
#endif
  printf("bswap16 %04x ffs %d %d\n", __builtin_bswap16(0x1234), __builtin_ffs(0x80), __builtin_ffs(0));
  return 0;
}
