/* The maths library in double and single precision. */
#include <math.h>
#include <stdio.h>

/* Prints maths results for a table of inputs, then rounding, decomposition, classification and
   special functions. Seventeen significant digits tell any two doubles apart and nine do so for
   floats, so the text shows differences in the last bit. */
int main(void)
{
  static const double xs[] = {0.0, 0.5, -0.75, 1.0, 2.5, -3.25, 10.0, 100.5, 1e-8, 700.0};
  for (unsigned i = 0; i < sizeof xs / sizeof xs[0]; ++i) {
    const double x = xs[i];
    printf("%g: sin %.17g cos %.17g tan %.17g atan %.17g exp %.17g\n", x, sin(x), cos(x), tan(x), atan(x), exp(x));
    /* Inputs outside the real domain are replaced: log prints 0 unless x is positive, and sqrt and
       pow work on the absolute value. */
    printf("%g: log %.17g sqrt %.17g cbrt %.17g pow %.17g tanh %.17g\n", x, x > 0 ? log(x) : 0.0,
           sqrt(fabs(x)), cbrt(x), pow(fabs(x) + 1, 1.5), tanh(x));
    const float f = (float)x;
    /* expf overflows a float a little above 88, so 100.5 and 700 are capped at 80. */
    printf("%g: sinf %.9g expf %.9g sqrtf %.9g logf %.9g powf %.9g\n", x, (double)sinf(f),
           (double)expf(f > 80 ? 80 : f), (double)sqrtf(fabsf(f)), (double)(f > 0 ? logf(f) : 0.0f),
           (double)powf(fabsf(f) + 1, 0.75f));
  }
  /* 10.5 / 3 is 3.5: fmod truncates to 3 and leaves 1.5, while remainder rounds the tie to the
     even 4 and leaves -1.5. */
  printf("atan2 %.17g %.17g hypot %.17g fmod %.17g remainder %.17g\n", atan2(1, -1), atan2(-0.0, -1), hypot(3e200, 4e200),
         fmod(10.5, 3), remainder(10.5, 3));
  static const double rs[] = {-2.5, -2.1, -0.5, 0.5, 1.5, 2.5, 2.7};
  /* Halves separate the functions: for 2.5, round goes away from zero to 3, while rint in the
     default mode picks the even 2. */
  for (unsigned i = 0; i < sizeof rs / sizeof rs[0]; ++i)
    printf("round %g: floor %g ceil %g trunc %g round %g rint %g lrint %ld floorf %g\n", rs[i], floor(rs[i]),
           ceil(rs[i]), trunc(rs[i]), round(rs[i]), rint(rs[i]), lrint(rs[i]), (double)floorf((float)rs[i]));
  int e = 0;
  /* The fraction lies in [0.5, 1), so 1234.5 becomes 0.602783203125 with exponent 11. */
  const double m = frexp(1234.5, &e);
  printf("frexp %.17g %d ldexp %g modf %g\n", m, e, ldexp(0.75, 10), modf(-3.75, (double[]){0}));
  printf("classify %d %d %d %d isnan %d isinf %d\n", fpclassify(1.0), fpclassify(0.0), fpclassify(1e-310),
         fpclassify(INFINITY), isnan(sqrt(-1.0)) != 0, isinf(exp(1000.0)) != 0);
  printf("erf %.17g lgamma %.17g asinh %.17g expm1 %.17g log1p %.17g\n", erf(0.5), lgamma(4.5), asinh(2.0),
         expm1(1e-5), log1p(1e-5));
  return 0;
}
