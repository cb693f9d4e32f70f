/* The benchmark's CPU-bound program: CRC-32 over a pseudo-random buffer,
   round after round, and a prime sieve; a few hundred million Cortex-M3
   instructions at -O2.  Its results are printed with the C library's
   printf, so both builds (debug I/O and semihosting) print the same. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#ifndef ROUNDS
#define ROUNDS 9000
#endif
#define BUFFER_BYTES 4096
#define SIEVE_LIMIT 200000

static uint32_t crc_table[256];
static uint8_t buffer[BUFFER_BYTES];
static uint8_t composite[SIEVE_LIMIT];

static void make_table(void)
{
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k)
      c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    crc_table[n] = c;
  }
}

static int count_primes(void)
{
  memset(composite, 0, sizeof composite);
  int count = 0;
  for (uint32_t n = 2; n < SIEVE_LIMIT; ++n) {
    if (composite[n])
      continue;
    ++count;
    for (uint32_t m = n * 2; m < SIEVE_LIMIT; m += n)
      composite[m] = 1;
  }
  return count;
}

int main(void)
{
  make_table();
  uint32_t seed = 12345;
  for (int i = 0; i < BUFFER_BYTES; ++i) {
    seed = seed * 1103515245u + 12345u;
    buffer[i] = (uint8_t)(seed >> 16);
  }
  uint32_t crc = 0xFFFFFFFFu;
  for (int round = 0; round < ROUNDS; ++round)
    for (int i = 0; i < BUFFER_BYTES; ++i)
      crc = crc_table[(crc ^ buffer[i]) & 0xFF] ^ (crc >> 8);
  printf("crc32 of %d rounds of %d bytes: %08lx\n", ROUNDS, BUFFER_BYTES, (unsigned long)~crc);
  int primes = 0;
  for (int round = 0; round < 4; ++round)
    primes = count_primes();
  printf("primes below %d: %d\n", SIEVE_LIMIT, primes);
  return 0;
}
