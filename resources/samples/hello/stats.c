#include "stats.h"

/* Initial values in FLASH, the variables in RAM. */
static int weights[] = {1, 2, 3, 5, 8};
/* Zeroed by the start-up code. */
static int calls;

int count_primes(int limit)
{
  int count = 0;
  ++calls;
  for (int n = 2; n < limit; ++n) {
    int prime = 1;
    for (int d = 2; d * d <= n; ++d)
      if (n % d == 0) {
        prime = 0;
        break;
      }
    count += prime;
  }
  return count;
}

int weight_sum(void)
{
  int sum = 0;
  ++calls;
  for (unsigned i = 0; i < sizeof weights / sizeof weights[0]; ++i)
    sum += weights[i];
  return sum;
}

int stats_calls(void)
{
  return calls;
}
