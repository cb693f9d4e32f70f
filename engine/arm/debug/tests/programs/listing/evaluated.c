/* Functions the debugger calls from expressions, and floating-point values
   that a hard-float build passes in the VFP registers. */
struct pair
{
  int a, b;
};

volatile int sink;
/* Volatile, so that the stores to it stay in optimised code. */
volatile float float_sink;
struct pair shared_pair = {3, 4};
int counter = 7;
int *counter_pointer = &counter;

/* The fifth argument no longer fits in r0 to r3 and goes on the stack. main's call gives 1 + 4 + 9
   + 16 + 25 = 55. */
__attribute__((noinline)) int five(int a, int b, int c, int d, int e)
{
  return a + 2 * b + 3 * c + 4 * d + 5 * e;
}

__attribute__((noinline)) long long mixed(long long x, int y)
{
  return x * 3 + y;
}

/* A 64-bit argument needs an even register pair, so after three ints d cannot start at r3 and is
   passed on the stack. */
__attribute__((noinline)) long long split(int a, int b, int c, long long d)
{
  return a + b + c + d;
}

__attribute__((noinline)) int takes_pair(struct pair p)
{
  return p.a * p.b;
}

__attribute__((noinline)) void nothing(void)
{
  sink++;
}

/* The sum wraps to eight bits: main passes 250 and 10, and 260 comes back as 4. */
__attribute__((noinline)) unsigned char narrow(unsigned char c, short s)
{
  return (unsigned char)(c + s);
}

__attribute__((noinline)) int deref(const int *p)
{
  return *p * 10;
}

#ifdef THUMB_MIX
__attribute__((noinline, target("thumb"))) int thumb_add(int a, int b)
{
  return a + b + 1000;
}
#endif

__attribute__((noinline)) float scale(float x, double y)
{
  float_sink = x; /* stop: vfp */
  return (float)(x * y);
}

__attribute__((noinline)) int spin(int a, int b, int c, int d, int e)
{
  for (;;) {
    sink += a + b + c + d + e;
  }
  return 0;
}

int main(void)
{
  int total = five(1, 2, 3, 4, 5);
  total += (int)mixed(0x100000001LL, 2);
  total += (int)split(1, 2, 3, 4);
  total += takes_pair(shared_pair);
  total += narrow(250, 10);
  total += deref(&counter);
#ifdef THUMB_MIX
  total += thumb_add(1, 2);
#endif
  nothing();
  float_sink = scale(1.5f, 2.25);
  sink = total; /* stop: done */
  for (;;)
    ;
}
