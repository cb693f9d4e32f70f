/* A program whose callers' arguments live on after their registers are
   reused: optimised code describes them by their values on entry, which
   the callers' call sites record, or keeps them in registers the callees
   save.  Its start-up is ref_startup_m.c or ref_startup_arm.S. */
volatile int sink;

#define NOINLINE __attribute__((noinline, noclone))

NOINLINE void leaf(int v)
{
  sink = v; /* stop: leaf */
}

NOINLINE void last(int v, int w)
{
  sink = v + w; /* stop: last */
}

NOINLINE void deepest(int v)
{
  sink = v; /* stop: deepest */
}

/* status is dead after the call: its register is reused. */
NOINLINE void finish(int status)
{
  leaf(status + 4);
  sink = 1;
}

/* code lives on across the call; scale is used after it. */
NOINLINE int keep(int code, int scale)
{
  finish(code);
  return code * scale;
}

/* n changes before the call; m is never used again. */
NOINLINE void changed(int n, int m)
{
  n = n * 3 + sink;
  last(n, 5);
  sink = n;
}

/* x comes from memory its caller does not keep: after the call neither
   frame has it. */
NOINLINE void drop(int x)
{
  deepest(x + 1);
  sink = 2;
}

void svc_handler(void)
{
}

void swi_handler(void)
{
}

int main(void)
{
  int r = keep(42, 3);
  changed(r, 9);
  drop(sink * 2);
  for (;;)
    sink = r;
  return 0;
}
