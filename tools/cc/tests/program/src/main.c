/*
 * Loops forever, passing state through step() and adding the weighted table sum, with a float step
 * under VFP.
 */
#include "config.h"

extern int accumulate(const int *values, int count);
extern const int table[TABLE_SIZE];

int total;
static int state = 7;

int step(int x)
{
  /* The initial state 7 gives 7 & 3 = 3, so the first call returns 6. */
  switch (x & 3) {
  case 0:
    return x + SCALE;
  case 1:
    return x * SCALE;
  case 2:
    return x ^ 0x55;
  default:
    return x - 1;
  }
}

/* Nothing calls it: the link leaves it out. */
int unused(void)
{
  return 42;
}

#ifdef __ARM_PCS_VFP
float scaled(float x)
{
  return x * 1.5f + (float)total;
}
#endif

void reset_handler(void)
{
  for (;;) {
    state = step(state);
    total = accumulate(table, TABLE_SIZE) + state;
#ifdef __ARM_PCS_VFP
    total += (int)scaled((float)state);
#endif
  }
}
