/* The benchmark's start-up program: one line printed, so that a run is
   almost all start-up (loading, connecting, downloading, serving, exit). */
#include <stdio.h>

int main(void)
{
  printf("hello\n");
  return 0;
}
