/* The example's facts again, printed through the debug I/O library: the
   debugger formats printf on the host, hands the program its arguments and
   takes its exit status (42, as the semihosting program's). */
#include <stdio.h>
#include <stdlib.h>

#include "stats.h"

int main(int argc, char **argv)
{
  printf("Hello from the Cortex-M3 example, through debug I/O\n");
  for (int i = 1; i < argc; ++i)
    printf("argument %d: %s\n", i, argv[i]);
  const int primes = count_primes(STATS_LIMIT);
  printf("primes below %d: %d\n", STATS_LIMIT, primes);
  const int weights = weight_sum();
  printf("sum of weights: %d\n", weights);
  const int status = primes + weights - stats_calls();
  printf("exit status: %d\n", status);
  exit(status);
}
