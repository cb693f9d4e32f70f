/* Formatted output: the same lines on the target and on the host. */
#include <stdio.h>

int main(void)
{
  int values[] = {0, 1, -1, 42, -42, 65535, 2147483647, -2147483647 - 1};
  for (unsigned i = 0; i < sizeof values / sizeof values[0]; ++i) {
    int v = values[i];
    printf("[%d] [%5d] [%-5d] [%05d] [%+d] [% d] [%.3d]\n", v, v, v, v, v, v, v);
    printf("[%u] [%x] [%X] [%o] [%#x] [%8.4x] [%hd] [%hu]\n", (unsigned)v, (unsigned)v, (unsigned)v, (unsigned)v,
           (unsigned)v | 1, (unsigned)v, (short)v, (unsigned short)v);
  }
  long long big[] = {0, 1234567890123LL, -9223372036854775807LL - 1, 9223372036854775807LL};
  for (unsigned i = 0; i < 4; ++i)
    printf("%d %lld %llx %llu %ld|\n", (int)i, big[i], (unsigned long long)big[i], (unsigned long long)big[i], (long)i);
  double reals[] = {0.0, 1.0, -2.5, 3.14159265, 0.0001, 123456.789, 1e100, 1.5e-10, 6.02214076e23, 100000.0};
  for (unsigned i = 0; i < sizeof reals / sizeof reals[0]; ++i) {
    double d = reals[i];
    printf("%d [%f] [%.3f] [%10.4f] [%-12.2e|] [%e] [%E] [%g] [%G] [%.10g]\n", (int)i, d, d, d, d, d, d, d, d, d);
  }
  printf("[%s] [%10s] [%-10s] [%.3s] [%c%c%c] [%%] [%5c]\n", "text", "right", "left", "truncate", 'a', 'b', 'c', 'z');
  printf("mixed %d %f %lld %s %g %d\n", 7, 0.5, 1LL << 40, "end", 2.0 / 3.0, -7);
  printf("[%*d] [%-*d] [%.*f]\n", 6, 42, 6, 42, 2, 3.14159);
  int count = printf("count me\n");
  printf("printed %d\n", count);
  puts("a line from puts");
  putchar('!');
  putchar('\n');
  return 0;
}
