/* The program the simulator target tests download and run: a start-up for
   Cortex-M (vector table) and for ARM state (branch vectors), a recursive
   function to call and a main loop that never ends. */
#include <stdint.h>

extern uint32_t __stack_top, __data_load, __data_start, __data_end, __bss_start, __bss_end;

volatile uint32_t counter;
volatile uint32_t last = 7;

__attribute__((noinline)) uint32_t fib(uint32_t n)
{
  return n < 2 ? n : fib(n - 1) + fib(n - 2);
}

__attribute__((noinline)) uint32_t weigh(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
  return a + 2 * b + 3 * c + 4 * d;
}

int main(void)
{
  for (;;) {
    counter = counter + 1;
    last = fib(counter & 7) + weigh(counter, last, 1, 2);
  }
}

void reset_handler(void)
{
  const uint32_t *from = &__data_load;
  for (uint32_t *to = &__data_start; to < &__data_end;)
    *to++ = *from++;
  for (uint32_t *to = &__bss_start; to < &__bss_end;)
    *to++ = 0;
  main();
  for (;;)
    ;
}

#if defined(__ARM_ARCH_PROFILE) && __ARM_ARCH_PROFILE == 'M'
void fault_handler(void)
{
  for (;;)
    ;
}

__attribute__((section(".vectors"), used)) void (*const vectors[16])(void) = {
  (void (*)(void))&__stack_top, reset_handler, fault_handler, fault_handler, fault_handler, fault_handler,
  fault_handler, 0, 0, 0, 0, fault_handler, fault_handler, 0, fault_handler, fault_handler};
#else
__asm__(".section .vectors, \"ax\"\n"
        ".arm\n"
        "vectors:\n"
        "  b arm_start\n"
        "  b .\n"
        "  b .\n"
        "  b .\n"
        "  b .\n"
        "  b .\n"
        "  b .\n"
        "  b .\n"
        "arm_start:\n"
        "  ldr sp, =__stack_top\n"
        "  bl reset_handler\n"
        "  b .\n"
        "  .ltorg\n"
        ".text\n");
#endif
