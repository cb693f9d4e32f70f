/* printf's long doubles and counts, scanf's long doubles and scan sets, as
   the host's C library gives them.  On ARM EABI long double is double. */
#include <stdio.h>

int main(void)
{
  printf("%Lf then %d then %s\n", (long double)2.5, 42, "tail");
  printf("%Le|%Lg|%10.3Lf|%-12.2Le|%LG\n", (long double)12345.678, (long double)0.0001, (long double)3.14159,
         (long double)-2.5, (long double)1e-10);
  int n1 = -1;
  long n2 = -1;
  signed char n3 = -1;
  short n4 = -1;
  long long n5 = -1;
  printf("ab%ncd%ldx%lnyz%hhn%hn%lln|\n", &n1, 7L, &n2, &n3, &n4, &n5);
  printf("%d %ld %d %d %lld\n", n1, n2, n3, n4, n5);

  long double x = 0;
  char a[64] = "", b[64] = "", c[64] = "";
  int count = scanf("%Lf", &x);
  printf("Lf %d %.3f\n", count, (double)x);
  count = scanf(" %[a-z]", a);
  printf("set %d [%s]\n", count, a);
  count = scanf(" %[^\n]", b);
  printf("negated %d [%s]\n", count, b);
  count = scanf(" %[^\n]", b);
  printf("line %d [%s]\n", count, b);
  count = scanf(" %*[0-9]%3[a-z]%s", a, c);
  printf("skip and width %d [%s] [%s]\n", count, a, c);
  int n = -1;
  count = scanf(" %*s %[]x-]%n", a, &n);
  printf("bracket %d [%s] %d\n", count, a, n);
  count = scanf(" %[a-z]", a);
  printf("no match %d\n", count);
  count = scanf("%4[A-Z]%[A-Z]", a, b);
  printf("upper %d [%s] [%s]\n", count, a, b);
  count = scanf(" %[a-z]", a);
  printf("end %d\n", count);
  return 0;
}
