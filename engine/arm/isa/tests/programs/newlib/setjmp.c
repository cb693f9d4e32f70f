/* Non-local jumps: out of recursion, back into a loop, keeping the
   callee-saved registers. */
#include <setjmp.h>
#include <stdio.h>

static jmp_buf outer, inner;
static int depth_reached;

static void recurse(int depth)
{
  volatile char frame[32];
  frame[0] = (char)depth;
  if (depth == 25) {
    /* Both terms are 25, so main prints depth 50; the store through the volatile frame gives each
       level real stack to unwind. */
    depth_reached = depth + frame[0];
    longjmp(outer, depth);
  }
  recurse(depth + 1);
  frame[1] = 0;
}

static int bounce(int value)
{
  /* For 20, longjmp makes setjmp return a second time with 40, the test fails and the result is
     21. */
  if (setjmp(inner) == 0)
    longjmp(inner, value * 2);
  return value + 1;
}

int main(void)
{
  /* Changed between setjmp and longjmp, rounds must be volatile to have a defined value after the
     jump. */
  volatile int rounds = 0;
  const int code = setjmp(outer);
  if (code == 0) {
    recurse(0);
    printf("not reached\n");
  }
  printf("returned %d depth %d\n", code, depth_reached);
  static jmp_buf loop;
  const int step = setjmp(loop);
  if (rounds < 5) {
    ++rounds;
    longjmp(loop, rounds);
  }
  printf("rounds %d last %d\n", rounds, step);
  jmp_buf zero;
  /* setjmp turns a longjmp value of 0 into 1, so the second pass skips the jump. */
  const int z = setjmp(zero);
  if (!z)
    longjmp(zero, 0);
  printf("longjmp 0 gives %d\n", z);
  printf("bounce %d\n", bounce(20));
  volatile double kept = 1.25;
  register double live = kept * 3;
  if (!setjmp(outer))
    longjmp(outer, 1);
  printf("double %g %g\n", kept, live);
  return 0;
}
