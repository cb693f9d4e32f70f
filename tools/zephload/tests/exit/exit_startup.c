/* The exit program's start-up: the vector table, .data and .bss, then
   main; no request to the host before it. */
#include <stdint.h>
#include <stdlib.h>

extern uint32_t __stack_top, __data_load, __data_start, __data_end, __bss_start, __bss_end;
int main(void);

void reset_handler(void)
{
  uint32_t *from = &__data_load;
  for (uint32_t *to = &__data_start; to < &__data_end;)
    *to++ = *from++;
  for (uint32_t *to = &__bss_start; to < &__bss_end;)
    *to++ = 0;
  exit(main());
}

void fault_handler(void)
{
  for (;;)
    __asm__ volatile("bkpt 2");
}

__attribute__((section(".vectors"), used)) static const void *const vectors[16] = {
    &__stack_top, reset_handler, fault_handler, fault_handler, fault_handler, fault_handler, fault_handler,
};
