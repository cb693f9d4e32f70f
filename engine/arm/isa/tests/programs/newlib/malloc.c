/* The heap: many allocations of mixed sizes, reallocation and release. */
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "newlib_test.h"

/* Takes 3000 random steps over 200 slots, filling, growing or freeing one at a time, then makes
   short checks of calloc, a huge request, reuse and memalign. Byte k of a filled slot i holds the
   low eight bits of i + k, so a later visit can detect damage. A pointer and its size must
   therefore change together. */
int main(void)
{
  enum { slots = 200 };
  /* Static storage starts as null, which marks a slot as empty; its size is then not read. */
  static unsigned char *blocks[slots];
  static size_t sizes[slots];
  uint32_t state = 3;
  unsigned misaligned = 0, corrupt = 0, failures = 0;
  for (int round = 0; round < 3000; ++round) {
    const int i = (int)(test_random(&state) % slots);
    if (blocks[i]) {
      for (size_t k = 0; k < sizes[i]; ++k)
        corrupt += blocks[i][k] != (unsigned char)(i + k);
      if (test_random(&state) & 1) {
        free(blocks[i]);
        blocks[i] = 0;
        continue;
      }
      const size_t grown = sizes[i] + test_random(&state) % 300;
      /* The result goes to p first: if realloc fails, the old block is still valid and stays in
         its slot with its old size. */
      unsigned char *p = realloc(blocks[i], grown);
      if (!p) {
        ++failures;
        continue;
      }
      /* realloc preserves the old bytes, so only the added tail needs the pattern; the next visit
         checks both. */
      for (size_t k = sizes[i]; k < grown; ++k)
        p[k] = (unsigned char)(i + k);
      blocks[i] = p;
      sizes[i] = grown;
    } else {
      /* Sizes run from 1 to 500, so a zero-byte request is never made. */
      const size_t size = 1 + test_random(&state) % 500;
      unsigned char *p = (test_random(&state) & 3) ? malloc(size) : calloc(size, 1);
      if (!p) {
        ++failures;
        continue;
      }
      misaligned += ((uintptr_t)p & 7) != 0;
      for (size_t k = 0; k < size; ++k)
        p[k] = (unsigned char)(i + k);
      blocks[i] = p;
      sizes[i] = size;
    }
  }
  size_t live = 0;
  for (int i = 0; i < slots; ++i)
    if (blocks[i]) {
      live += sizes[i];
      free(blocks[i]);
    }
  printf("misaligned %u corrupt %u failures %u live %u\n", misaligned, corrupt, failures, (unsigned)live);
  unsigned zeroed = 1;
  unsigned char *z = calloc(1000, 4);
  for (int k = 0; k < 4000; ++k)
    zeroed &= z[k] == 0;
  free(z);
  printf("calloc zeroed %u\n", zeroed);
  void *big = malloc(100u << 20);
  printf("huge allocation %s\n", big ? "succeeded" : "refused");
  void *a = malloc(100), *b = malloc(100);
  free(a);
  void *c = malloc(100);
  printf("reuse %d\n", a == c);
  free(b);
  free(c);
  void *aligned = memalign(64, 100);
  /* The low six bits are 0 when the address is a multiple of 64. */
  printf("memalign %u\n", (unsigned)((uintptr_t)aligned & 63));
  free(aligned);
  return 0;
}
