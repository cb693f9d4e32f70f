/* Start-up of the C library test programs: the vector table, .data and
   .bss, the FPU enabled where there is one, the C library's and C++'s
   constructors, the arguments from the host, main and exit with its
   status.  A fault ends the program with status 255. */
#include <stdint.h>
#include <stdlib.h>

#include "debugio.h"

extern uint32_t __stack_top, __data_load, __data_start, __data_end, __bss_start, __bss_end;
int main(int argc, char **argv);
void __libc_init_array(void);

static char *argument_buffer[64];

/* What crti.o and crtn.o would give a hosted program: nothing to run. */
void _init(void) {}
void _fini(void) {}

void reset_handler(void)
{
  uint32_t *from = &__data_load;
  for (uint32_t *to = &__data_start; to < &__data_end;)
    *to++ = *from++;
  for (uint32_t *to = &__bss_start; to < &__bss_end;)
    *to++ = 0;
#if defined(__ARM_FP)
  /* CPACR: full access to CP10 and CP11. */
  *(volatile uint32_t *)0xE000ED88 |= 0xFu << 20;
  __asm__ volatile("dsb\n isb");
#endif
  __libc_init_array();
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
