/* Calls whose optimised code the compiler schedules across lines: the
   instruction after a call often belongs to the next line without being
   the start of its statement, and a function's opening line shares its
   address with its first statement. */
volatile int sink;
int table[8];

__attribute__((noinline)) int twice(int x)
{
  sink = x;
  return x * 2;
}

__attribute__((noinline)) int mix(int a, int b)
{
  int t = twice(a) + b;
  table[t & 7] = t;
  return t ^ b;
}

__attribute__((noinline)) int sum(int n)
{
  int s = 0;
  for (int i = 0; i < n; ++i)
    s += twice(i) + table[i & 7];
  return s;
}

static int scaled(int v)
{
  return v * 5 + 1;
}

int main(void)
{
  int a = twice(3);
  table[1] = a + 7;
  int b = mix(a, 5);
  sink = b;
  int c = sum(4);
  table[2] = c - b;
  sink = scaled(c);
  for (;;)
    sink = c;
}
