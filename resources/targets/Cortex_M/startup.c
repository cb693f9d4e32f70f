/* Start-up of a Cortex-M program using debug I/O: the vector table, .data
   copied from FLASH and .bss zeroed, the arguments from the debugger, main,
   and exit with its status.  A fault ends the program with status 255. */
#include <stdint.h>
#include <stdlib.h>

#include "debugio.h"

extern uint32_t __stack_top, __data_load, __data_start, __data_end, __bss_start, __bss_end;
int main(int argc, char **argv);

static char *argument_buffer[64];

void reset_handler(void)
{
  uint32_t *from = &__data_load;
  for (uint32_t *to = &__data_start; to < &__data_end;)
    *to++ = *from++;
  for (uint32_t *to = &__bss_start; to < &__bss_end;)
    *to++ = 0;
  int argc = debugio_arguments(argument_buffer, sizeof argument_buffer);
  exit(main(argc, argument_buffer));
}

void fault_handler(void)
{
  debugio_exit(255);
}

__attribute__((section(".vectors"), used)) static const void *const vectors[16] = {
    &__stack_top, reset_handler, fault_handler, fault_handler, fault_handler, fault_handler, fault_handler,
};
