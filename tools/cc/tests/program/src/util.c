/* Sums values weighted by position from 1: {3, 1, 4} gives 3 + 2 + 12 = 17. */
int accumulate(const int *values, int count)
{
  int sum = 0;
  for (int i = 0; i < count; ++i)
    sum += values[i] * (i + 1);
  return sum;
}
