/* The reference program of the debugger's comparison with gdb and qemu:
   a four-deep call chain with locals at every level, global data for a
   table of expressions, and an exception taken at a fixed point (SVC).
   On the ARM926 build the middle of the chain is Thumb code called from
   ARM code and back.  ref_shared.h, included here and by ref_other.c,
   gives a line with code at two places. */
#include "ref_shared.h"

struct pair
{
  int a;
  short b;
  unsigned char c[4];
};

volatile int sink;
volatile int handled;
int counter = 3;
struct pair table[3] = {{1, -2, {3, 4, 5, 6}}, {7, 8, {9, 10, 11, 12}}, {13, -14, {15, 16, 17, 255}}};
int *cursor = &table[1].a;
unsigned short halves[4] = {0x1234, 0xFFFF, 0, 42};

#ifdef THUMB_MIDDLE
#define MIDDLE __attribute__((noinline, target("thumb")))
#else
#define MIDDLE __attribute__((noinline))
#endif
#define OUTER __attribute__((noinline))

OUTER int level4(int x)
{
  int local4 = x * 3;
  sink = local4; /* stop: level4 */
  return local4 + x;
}

MIDDLE int level3(int x)
{
  int local3 = x + 10;
  int y = level4(local3); /* call: level3 */
  return y + local3;
}

MIDDLE int level2(int x)
{
  int y = level3(x + 1); /* call: level2 */
  return y + 1;
}

OUTER int level1(int x)
{
  int y = level2(x * 2); /* call: level1 */
  return y - 1;
}

OUTER int add5(int a, int b, int c, int d, int e)
{
  return a + b * 2 + c * 3 + d * 4 + e * 5;
}

OUTER int bump(int v)
{
  return v + 1;
}

/* The handler calls: it saves its link register (on the Cortex-M3 the
   exception return value) on the stack. */
#ifdef __ARM_ARCH_7M__
void svc_handler(void)
#else
__attribute__((interrupt("SWI"))) void swi_handler(void)
#endif
{
  handled = bump(handled); /* stop: exception */
}

OUTER void raise_exception(void)
{
  __asm__ volatile("svc #0" ::: "memory"); /* call: exception */
}

int main(void)
{
  int r = level1(1); /* call: main */
  counter = counter + r; /* step: after */
  r += add5(1, 2, 3, 4, 5);
  raise_exception(); /* call: raise */
  counter = counter + r; /* stop: main */
  for (;;)
    sink = counter;
  return 0;
}
