/* Start-up of the moved test program.  It sets its own stack pointer: the
   vector table that the core reads at reset is where the program was
   linked, not where it runs. */
#include <stdint.h>
#include <stdlib.h>

#include "debugio.h"

extern uint32_t __data_load, __data_start, __data_end, __bss_start, __bss_end;
int main(int argc, char **argv);

static char *argument_buffer[64];

__attribute__((used)) static void start(void)
{
  uint32_t *from = &__data_load;
  for (uint32_t *to = &__data_start; to < &__data_end;)
    *to++ = *from++;
  for (uint32_t *to = &__bss_start; to < &__bss_end;)
    *to++ = 0;
  int argc = debugio_arguments(argument_buffer, sizeof argument_buffer);
  exit(main(argc, argument_buffer));
}

__attribute__((naked)) void reset_handler(void)
{
  __asm__ volatile("ldr r0, =__stack_top\n"
                   "mov sp, r0\n"
                   "b start\n");
}

__attribute__((section(".vectors"), used)) static const void *const vectors[2] = {0, reset_handler};
