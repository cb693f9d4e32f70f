/* Single-precision arithmetic on a hard-float Cortex-M4: a Newton square
   root, a polynomial and a running mean, printed with printf and the C
   library's math functions. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

static float newton_sqrt(float x)
{
  float r = x > 1.0f ? x / 2.0f : 1.0f;
  for (int i = 0; i < 20; ++i)
    r = 0.5f * (r + x / r);
  return r;
}

int main(int argc, char **argv)
{
  float mean = 0.0f;
  for (int i = 1; i <= 100; ++i)
    mean += ((float)i - mean) / (float)i;
  printf("mean: %.3f\n", (double)mean);
  for (int i = 1; i < argc; ++i) {
    float x = strtof(argv[i], 0);
    printf("sqrt(%s) = %.4f newton %.4f\n", argv[i], (double)sqrtf(x), (double)newton_sqrt(x));
  }
  float p = 0.0f;
  for (float x = -2.0f; x <= 2.0f; x += 0.5f)
    p += 3.0f * x * x * x - 2.0f * x + 1.0f;
  printf("polynomial sum: %.2f\n", (double)p);
  printf("floor %.1f ceil %.1f fabs %.1f\n", (double)floorf(-2.5f), (double)ceilf(-2.5f), (double)fabsf(-7.5f));
  return (int)newton_sqrt(1764.0f);
}
