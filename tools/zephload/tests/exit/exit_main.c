/* A program that ends with exit(42): the C library's exit, then the debug
   I/O library's _exit and debugio_exit, where the test stops. */
#include <stdlib.h>

volatile int sink;

__attribute__((noinline)) int status_of(int base)
{
  return base * 2 + sink;
}

int main(void)
{
  exit(status_of(21));
}
