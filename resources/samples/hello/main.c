/* The example program: counts primes, sums a table of initialised data and
   ends with an exit status computed from both (42). */
#include "stats.h"

static const char greeting[] = "Hello from the Cortex-M3 example\n";

void write_number(int value)
{
  char digits[12];
  int n = 0;
  unsigned v = value < 0 ? 0u - (unsigned)value : (unsigned)value;
  do
    digits[n++] = (char)('0' + v % 10);
  while ((v /= 10) != 0 && n < 11);
  char text[14];
  int k = 0;
  if (value < 0)
    text[k++] = '-';
  while (n > 0)
    text[k++] = digits[--n];
  text[k] = 0;
  write_text(text);
}

int main(void)
{
  write_text(greeting);
  const int primes = count_primes(STATS_LIMIT);
  write_text("primes below ");
  write_number(STATS_LIMIT);
  write_text(": ");
  write_number(primes);
  write_text("\n");
  const int weights = weight_sum();
  write_text("sum of weights: ");
  write_number(weights);
  write_text("\n");
  const int status = primes + weights - stats_calls();
  write_text("exit status: ");
  write_number(status);
  write_text("\n");
  return status;
}
