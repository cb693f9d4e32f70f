/* The debugger's own debug-operation cases: plain output, a request whose
   parameter block the host cannot read, a program-exit request made inside
   a called function, and an exit status.  Where the program itself reads
   the block (requests over the debug channel) the unreadable request is
   left out. */
#include <stdio.h>

#include "debugio.h"

/* Set by the debugger while it serves the requests. */
volatile int __dbgEnabled;

/* Text from an address that holds no memory: the host reports the failure
   and the program goes on. */
__attribute__((noinline)) void unreadable_request(void)
{
#ifndef NO_UNREADABLE_REQUEST
  __do_debug_operation(24, (void *)0x30000000);
#endif
}

/* The program tells the host it has ended; the debugger stops after it. */
__attribute__((noinline)) void exit_request(void)
{
  volatile int block = 0;
  __do_debug_operation(42, (void *)&block);
}

int main(void)
{
  printf("start %d\n", 1);
  unreadable_request();
  printf("after the failed request\n");
  exit_request(); /* step: exit request */
  printf("after the exit request\n");
  return 7;
}
