/* Formatted output and number parsing. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Formats integers, text and floating-point values with printf, then parses strings with strtod,
   strtol, sscanf and their relatives and prints what they return. */
int main(void)
{
  printf("ints %d %i %u %x %X %o %5d|%-5d|%05d %+d\n", -42, 7, 4000000000u, 0xbeef, 0xcafe, 8, 12, 12, 12, 3);
  printf("long long %lld %llu %llx\n", -1234567890123LL, 18446744073709551615ULL, 0x123456789abcdefULL);
  printf("chars %c%c %s|%8s|%-8s|%.3s\n", 'o', 'k', "text", "right", "left", "truncate");
  printf("doubles %f %.3f %e %.10e %g %g %g\n", 3.14159265358979, -2.5, 6.02214076e23, 1.0 / 3, 1e-5, 123456789.0,
         0.0001);
  /* The products overflow to infinities. With no decimals, the ties 0.5 and 1.5 round to the even
     digits 0 and 2. */
  printf("edge %f %f %.0f %.0f %g %a\n", 1e300 * 1e10, -1e300 * 1e10, 0.5, 1.5, 1e-320, 1.0);
  char buffer[16];
  /* The return value is the full length, 26, although only 15 characters and the terminator fit,
     leaving "overflowing-123". */
  const int n = snprintf(buffer, sizeof buffer, "%s-%d-%f", "overflowing", 12345, 2.0);
  printf("snprintf %d '%s'\n", n, buffer);
  static const char *numbers[] = {"3.14159", "-0.0", "1e308", "1e309", "2.2250738585072014e-308", "4.9e-324",
                                  "0x1.8p3", "  42abc", "inf", "-infinity", "123456789012345678901234567890",
                                  "0.1", "1.7976931348623157e308", ".5e-2", "junk"};
  for (unsigned i = 0; i < sizeof numbers / sizeof numbers[0]; ++i) {
    char *end;
    /* end marks where parsing stopped: "  42abc" leaves "abc", while "junk" converts nothing,
       gives 0 and leaves the whole string. */
    const double value = strtod(numbers[i], &end);
    printf("strtod '%s' = %.17g rest '%s'\n", numbers[i], value, end);
  }
  printf("strtof %.9g %.9g\n", (double)strtof("3.4028235e38", 0), (double)strtof("1.17549435e-38", 0));
  /* Base 0 takes the base from the prefix, here hexadecimal. "777" in octal is 511 and "zz" in
     base 36 is 1295. */
  printf("strtol %ld %ld %lu %ld\n", strtol("-0x7fffffff", 0, 0), strtol("777", 0, 8), strtoul("4294967295", 0, 10),
         strtol("zz", 0, 36));
  int a = 0;
  double d = 0;
  char word[16] = "";
  /* The width of 15 leaves room for the terminator in word. */
  const int fields = sscanf("17 2.75 name", "%d %lf %15s", &a, &d, word);
  printf("sscanf %d %d %g %s\n", fields, a, d, word);
  printf("atoi %d atof %g\n", atoi("-99"), atof("6.25"));
  return 0;
}
