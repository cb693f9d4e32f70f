/* A new Cortex-M program: it prints through the debug I/O library (the
   debugger formats printf on the host) and ends with status 0. */
#include <stdio.h>

int main(void)
{
  printf("Hello from the new Cortex-M project\n");
  return 0;
}
