/* The debugger tests' program: a four-deep call chain, a function of five
   arguments, a statement that calls and one that does not, and an
   exception taken at a fixed point (SVC on the Cortex-M3). */
volatile int sink;
volatile int result;
int counter;

#ifdef THUMB_MIDDLE
#define MIDDLE __attribute__((noinline, target("thumb")))
#else
#define MIDDLE __attribute__((noinline))
#endif

__attribute__((noinline)) int level4(int x)
{
  sink = x; /* stop: level4 */
  return x * 2;
}

MIDDLE int level3(int x)
{
  int y = level4(x + 1); /* call: level3 */
  return y + 1;
}

MIDDLE int level2(int x)
{
  int y = level3(x + 1); /* call: level2 */
  return y + 1;
}

__attribute__((noinline)) int level1(int x)
{
  int y = level2(x + 1); /* call: level1 */
  return y + 1;
}

__attribute__((noinline)) int add5(int a, int b, int c, int d, int e)
{
  return a + b * 2 + c * 3 + d * 4 + e * 5;
}

__attribute__((noinline)) void done(int r)
{
  result = r; /* stop: done */
  for (;;)
    __asm__ volatile("" ::: "memory");
}

#ifdef __ARM_ARCH_7M__
volatile int handled;
void svc_handler(void)
{
  handled = handled + 1; /* stop: svc */
}
#endif

int main(void)
{
  int r = level1(1); /* call: main */
  counter = counter + 1; /* step: plain */
  r += add5(1, 2, 3, 4, 5); /* step: add5 */
#ifdef __ARM_ARCH_7M__
  __asm__ volatile("svc #0");
#endif
  counter = counter + r; /* step: after */
  done(r); /* step: end */
  return 0;
}
