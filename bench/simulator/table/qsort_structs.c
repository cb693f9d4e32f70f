/* newlib's qsort of 2,000 records of 16 bytes by a two-key comparison. */
#include <stdlib.h>

#include "table_common.h"

struct Record
{
  uint32_t key;
  int16_t group;
  uint16_t flags;
  uint32_t payload[2];
};

static struct Record records[2000];

static int compare(const void *a, const void *b)
{
  const struct Record *x = a, *y = b;
  if (x->group != y->group)
    return x->group < y->group ? -1 : 1;
  return x->key < y->key ? -1 : x->key > y->key;
}

int main(void)
{
  uint32_t sum = 0, seed = 12345;
  for (int round = 0; round < ROUNDS; ++round) {
    for (uint32_t i = 0; i < 2000; ++i) {
      seed = seed * 1103515245u + 12345u;
      records[i].key = seed;
      records[i].group = (int16_t)((seed >> 20) % 37) - 18;
      records[i].flags = (uint16_t)i;
      records[i].payload[0] = i;
      records[i].payload[1] = ~i;
    }
    qsort(records, 2000, sizeof records[0], compare);
    for (uint32_t i = 0; i < 2000; i += 97)
      sum = mix(mix(sum, records[i].key), records[i].flags);
  }
  finish(sum);
}
