/* A single-precision kernel: a 16x16 matrix product, a polynomial
   evaluated by Horner's rule, a dot product with square roots and a
   division, soft float or on the FPU as the build says. */
#include "table_common.h"

#define N 16
static float a[N][N], b[N][N], c[N][N];

static uint32_t bits(float f)
{
  uint32_t v;
  __builtin_memcpy(&v, &f, 4);
  return v;
}

int main(void)
{
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j) {
      a[i][j] = (float)(i - j) * 0.125f + 1.0f;
      b[i][j] = (float)(i * j % 7) * 0.25f - 0.5f;
    }
  uint32_t sum = 0;
  for (int round = 0; round < ROUNDS; ++round) {
    for (int i = 0; i < N; ++i)
      for (int j = 0; j < N; ++j) {
        float s = 0.0f;
        for (int k = 0; k < N; ++k)
          s += a[i][k] * b[k][j];
        c[i][j] = s;
      }
    float poly = 0.0f, x = 0.001f * (float)(round & 63);
    for (int i = 0; i < N * N; ++i)
      poly = poly * x + c[i / N][i % N];
    float norm = 0.0f;
    for (int i = 0; i < N; ++i)
      norm += __builtin_sqrtf(c[i][i] * c[i][i] + 1.0f) / (1.0f + (float)i);
    sum = mix(mix(sum, bits(poly)), bits(norm));
    a[round % N][(round / N) % N] += 0.0625f;
  }
  finish(sum);
}
