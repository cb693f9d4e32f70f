/* CPU-bound Cortex-M3 workload for the simulator benchmark: integer
   work, calls and memory traffic.  Prints its checksum through
   semihosting and exits. */
#include <stdint.h>

#include "workload_common.h"

static uint8_t sieve[8192];
static uint32_t table[256];

static uint32_t __attribute__((noinline)) crc(const uint8_t *p, uint32_t n, uint32_t c)
{
  for (uint32_t i = 0; i < n; ++i)
    c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c;
}

static uint32_t __attribute__((noinline)) primes(void)
{
  uint32_t count = 0;
  for (uint32_t i = 0; i < sizeof sieve; ++i)
    sieve[i] = 1;
  for (uint32_t i = 2; i < sizeof sieve; ++i)
    if (sieve[i]) {
      ++count;
      for (uint32_t j = i * 2; j < sizeof sieve; j += i)
        sieve[j] = 0;
    }
  return count;
}

static uint32_t __attribute__((noinline)) fib(uint32_t n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }

int main(void)
{
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k)
      c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  uint32_t sum = 0;
  for (uint32_t round = 0; round < ROUNDS; ++round) {
    sum += primes();
    sum = crc(sieve, sizeof sieve, sum);
    sum += fib(18);
  }
  finish(sum);
}
