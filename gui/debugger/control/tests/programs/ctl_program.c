/* The control windows' test program: a loop that calls down a chain of
   four functions, so that breakpoints with ignore counts and data
   breakpoints stop at known rounds, and a counted table of work for the
   execution profile. */
volatile int sink;
int total;
int rounds;

__attribute__((noinline)) int accumulate(int v)
{
  total += v; /* mark: accumulate */
  return total;
}

__attribute__((noinline)) int depth3(int v)
{
  int doubled = accumulate(v) * 2; /* mark: depth3 */
  return doubled;
}

__attribute__((noinline)) int depth2(int v)
{
  int r = depth3(v + 1); /* mark: depth2 */
  return r + 1;
}

__attribute__((noinline)) int depth1(int v)
{
  int r = depth2(v * 2); /* mark: depth1 */
  return r - 1;
}

void svc_handler(void)
{
}

int main(void)
{
  for (int i = 0; i < 10; ++i) {
    sink = depth1(i); /* mark: loop */
    rounds = i + 1; /* mark: rounds */
  }
  for (;;) /* mark: end */
    sink = total; /* mark: spin */
  return 0;
}
