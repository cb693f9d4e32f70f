/* Start-up of the line-table program: the vector table, .data and .bss,
   then main.  No library and no host calls, so that the same image runs on
   the simulator and on a board model under another debugger. */
#include <stdint.h>

extern uint32_t __stack_top, __data_load, __data_start, __data_end, __bss_start, __bss_end;
int main(void);

void reset_handler(void)
{
  uint32_t *from = &__data_load;
  for (uint32_t *to = &__data_start; to < &__data_end;)
    *to++ = *from++;
  for (uint32_t *to = &__bss_start; to < &__bss_end;)
    *to++ = 0;
  main();
  for (;;)
    ;
}

void fault_handler(void)
{
  for (;;)
    ;
}

__attribute__((section(".vectors"), used)) static const void *const vectors[16] = {
    &__stack_top, reset_handler, fault_handler, fault_handler, fault_handler, fault_handler, fault_handler,
};
