/* Sieve of Eratosthenes over 160,000 numbers (one byte each). */
#include "table_common.h"

#define LIMIT 160000
static uint8_t composite[LIMIT];

int main(void)
{
  uint32_t sum = 0;
  for (int round = 0; round < ROUNDS; ++round) {
    for (uint32_t i = 0; i < LIMIT; ++i)
      composite[i] = 0;
    uint32_t count = 0, last = 0;
    for (uint32_t i = 2; i < LIMIT; ++i) {
      if (composite[i])
        continue;
      ++count;
      last = i;
      for (uint32_t j = i * i; j < LIMIT && i < 65536; j += i)
        composite[j] = 1;
    }
    sum = mix(mix(sum, count), last + (uint32_t)round);
  }
  finish(sum);
}
