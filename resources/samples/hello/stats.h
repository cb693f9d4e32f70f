/* The example's computations. */
#ifndef STATS_H
#define STATS_H

/* Primes are counted below this limit. */
#define STATS_LIMIT 100

/* The number of primes below limit. */
int count_primes(int limit);
/* The sum of the weights table (initialised data, copied to RAM at start-up). */
int weight_sum(void);
/* How often the functions above were called (zeroed data). */
int stats_calls(void);

/* Console output and the end of the program (start-up code). */
void write_text(const char *text);
void write_number(int value);

#endif
