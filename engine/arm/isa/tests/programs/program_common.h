/* What the simulator test programs share: the table of operands every
   integer test runs over, the hash that folds results into one word, and
   small helpers. */
#ifndef PROGRAM_COMMON_H
#define PROGRAM_COMMON_H

#include <stdint.h>

static volatile uint32_t inputs[] = {0, 1, 2, 3, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x12345678,
                                     0x9ABCDEF0, 0x00008000, 0xFFFF7FFF, 31, 32, 33, 255, 0x80008000};
#define N_INPUTS (sizeof inputs / sizeof inputs[0])

static uint32_t mix(uint32_t h, uint32_t v)
{
  h ^= v;
  h = (h << 5) | (h >> 27);
  return h * 0x01000193u + 0x9E3779B9u;
}

static uint32_t fib(uint32_t n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }

__attribute__((unused)) static uint32_t bits_of(float f)
{
  uint32_t b;
  __builtin_memcpy(&b, &f, 4);
  return b;
}

#if defined(__ARM_ARCH_EXT_IDIV__) || defined(__ARM_FEATURE_IDIV)
#define PROGRAM_HAS_DIVIDE 1
/* SDIV and UDIV over the operand table with divisors 0 to 3: a zero
   divisor gives 0. */
__attribute__((unused)) static uint32_t divide_hash(void)
{
  uint32_t h = 0;
  for (unsigned i = 0; i < N_INPUTS; ++i)
    for (unsigned j = 0; j < N_INPUTS; ++j) {
      uint32_t q = 0x5555AAAAu, u = 0xAAAA5555u;
      __asm__ volatile("sdiv %0, %1, %2" : "+r"(q) : "r"(inputs[i]), "r"(inputs[j] & 3));
      __asm__ volatile("udiv %0, %1, %2" : "+r"(u) : "r"(inputs[i]), "r"(inputs[j] & 3));
      h = mix(mix(h, q), u);
    }
  return h;
}
#else
#define PROGRAM_HAS_DIVIDE 0
#endif

#endif
