/* Terminal input: scanf, fgets and getchar, echoed back. */
#include <stdio.h>
#include <string.h>

int main(void)
{
  int a = 0, b = 0;
  int n = scanf("%d %d%*c", &a, &b);
  printf("scanf %d: %d + %d = %d\n", n, a, b, a + b);
  char line[64];
  if (fgets(line, sizeof line, stdin))
    printf("fgets [%s] %d\n", line, (int)strlen(line));
  int c;
  int count = 0;
  while ((c = getchar()) != EOF && c != '\n') {
    printf("getchar %c %d\n", c, c);
    ++count;
  }
  printf("%d characters\n", count);
  double d = 0;
  unsigned x = 0;
  char word[32];
  n = scanf("%lf %x %31s%*c", &d, &x, word);
  printf("scanf %d: %g %u %s\n", n, d, x, word);
  return 0;
}
