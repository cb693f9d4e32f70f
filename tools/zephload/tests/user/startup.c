/* Start-up of the user programs of the zephload tests on a Cortex-M: the
   vector table, .data and .bss, the arguments from the host, main and exit
   with its status.  A fault stops at a breakpoint of its own. */
#include <stdint.h>
#include <stdlib.h>

#include "debugio.h"

extern uint32_t __stack_top, __data_load, __data_start, __data_end, __bss_start, __bss_end;
int main(int argc, char **argv);

static char *argument_buffer[256];

void reset_handler(void)
{
#ifdef __ARM_FP
  /* The floating-point unit is off at reset: full access to CP10 and CP11
     before the first of its instructions. */
  *(volatile uint32_t *)0xE000ED88 |= 0xFu << 20;
  __asm__ volatile("dsb\n\tisb" ::: "memory");
#endif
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
  for (;;)
    __asm__ volatile("bkpt 2");
}

__attribute__((section(".vectors"), used)) static const void *const vectors[16] = {
    &__stack_top, reset_handler, fault_handler, fault_handler, fault_handler, fault_handler, fault_handler,
};
