/* printf of values whose exact decimals C rounds at every precision, and
   of wide texts.
   Built for the host as well, whose output it must equal. */
#include <stdio.h>
#include <wchar.h>

int main(void)
{
  printf("%.17g %.20f %.0f %.0f %.0f %.1f\n", 0.1, 0.1, 0.5, 1.5, 2.5, 0.25);
  printf("%hhd %hhu %hd %lld %zu\n", (signed char)-1, (unsigned char)200, (short)-2, -3LL, sizeof(int));
  printf("%a %A %.3a %e %.30e %g %#g\n", 1.0, -0.1, 3.14159, 1e-300, 1.0 / 3, 999999.5, 1.5);
  printf("%f %.40f\n", 123456789012345678901234.0, 5e-324);
  printf("%10.4f|%-10.2e|%+.3g|% 08.2f\n", 3.14159, 2.5e-7, 9.9999, -1.5);
  /* Wide characters and texts: bytes in the C locale, which has none for
     characters past ASCII (printf fails after what came before). */
  wchar_t *volatile none = 0;
  int r = printf("[%ls] [%.2ls] [%-5ls] [%5lc] [%ls] [%.0ls] [%lc]\n", L"wide", L"wide", L"ab", (wint_t)'q', none,
                 L"x", (wint_t)'A');
  printf("%d\n", r);
  r = printf("[%ls]", L"caf\u00e9");
  printf(" %d\n", r);
  r = printf("[%3lc]", (wint_t)0x263a);
  printf(" %d\n", r);
  return 0;
}
