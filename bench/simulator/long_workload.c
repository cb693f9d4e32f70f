/* Long CPU-bound Cortex-M3 workload for the simulator benchmark (several
   hundred million instructions): integer and memory loops, calls through a
   table of functions, sorting and a checksum over everything.  Prints the
   checksum through semihosting and exits. */
#include <stdint.h>

#include "workload_common.h"

#define WORDS 2048
static uint32_t bufferA[WORDS], bufferB[WORDS];
static uint16_t keys[512];
static int32_t matrixA[16][16], matrixB[16][16], matrixC[16][16];

static uint32_t checksum(const uint32_t *p, uint32_t n, uint32_t h)
{
  for (uint32_t i = 0; i < n; ++i) {
    h ^= p[i];
    h = (h << 7) | (h >> 25);
    h *= 0x9E3779B1u;
  }
  return h;
}

/* The table of operations called through pointers. */
static uint32_t __attribute__((noinline)) op_fill(uint32_t seed)
{
  for (uint32_t i = 0; i < WORDS; ++i) {
    seed = seed * 1664525u + 1013904223u;
    bufferA[i] = seed;
  }
  return seed;
}

static uint32_t __attribute__((noinline)) op_copy(uint32_t seed)
{
  const uint32_t shift = seed & 15;
  for (uint32_t i = 0; i < WORDS; ++i)
    bufferB[(i + shift) & (WORDS - 1)] = bufferA[i] ^ seed;
  return checksum(bufferB, WORDS, seed);
}

static uint32_t __attribute__((noinline)) op_bytes(uint32_t seed)
{
  uint8_t *b = (uint8_t *)bufferB;
  uint32_t h = seed;
  for (uint32_t i = 0; i < sizeof bufferB; ++i) {
    b[i] = (uint8_t)(b[i] + i);
    h += b[i];
    if (b[i] & 0x80)
      h ^= h >> 3;
  }
  return h;
}

static uint32_t __attribute__((noinline)) op_sort(uint32_t seed)
{
  for (uint32_t i = 0; i < 512; ++i) {
    seed = seed * 22695477u + 1;
    keys[i] = (uint16_t)(seed >> 16);
  }
  /* Shell sort, then a check of the order. */
  for (uint32_t gap = 256; gap > 0; gap /= 2)
    for (uint32_t i = gap; i < 512; ++i) {
      const uint16_t v = keys[i];
      uint32_t j = i;
      for (; j >= gap && keys[j - gap] > v; j -= gap)
        keys[j] = keys[j - gap];
      keys[j] = v;
    }
  uint32_t h = 0;
  for (uint32_t i = 1; i < 512; ++i)
    h = h * 31 + (keys[i] >= keys[i - 1]) + keys[i];
  return h;
}

static uint32_t __attribute__((noinline)) op_matrix(uint32_t seed)
{
  for (int i = 0; i < 16; ++i)
    for (int j = 0; j < 16; ++j) {
      seed = seed * 1103515245u + 12345u;
      matrixA[i][j] = (int32_t)(seed >> 20) - 2048;
      matrixB[j][i] = (int32_t)(seed & 0xFFF) - 2048;
    }
  uint32_t h = 0;
  for (int i = 0; i < 16; ++i)
    for (int j = 0; j < 16; ++j) {
      int32_t s = 0;
      for (int k = 0; k < 16; ++k)
        s += matrixA[i][k] * matrixB[k][j];
      matrixC[i][j] = s;
      h += (uint32_t)s;
    }
  return h;
}

static uint32_t __attribute__((noinline)) op_arith(uint32_t seed)
{
  uint32_t a = seed | 1, b = seed >> 3, h = 0;
  for (uint32_t i = 0; i < 4096; ++i) {
    a = a * 3 + (b >> 5);
    b ^= a << 3;
    h += (a / ((b & 0xFF) + 1)) + (uint32_t)((int32_t)a >> 7) + __builtin_clz(b | 1);
  }
  return h;
}

static uint32_t (*const operations[])(uint32_t) = {op_fill, op_copy, op_bytes, op_sort, op_matrix, op_arith};

int main(void)
{
  uint32_t sum = 0x12345678u;
  for (uint32_t round = 0; round < ROUNDS; ++round)
    for (uint32_t k = 0; k < sizeof operations / sizeof operations[0]; ++k)
      sum = (sum << 1 | sum >> 31) ^ operations[(k + round) % (sizeof operations / sizeof operations[0])](sum + round);
  sum = checksum(bufferA, WORDS, sum);
  finish(sum);
}
