/* What the table's programs share: start-up (data copied, bss cleared,
   the FPU enabled where there is one), the result printed through
   semihosting, then SYS_EXIT. */
#ifndef TABLE_COMMON_H
#define TABLE_COMMON_H

#include <stdint.h>

extern uint32_t __stack_top, __data_load, __data_start, __data_end, __bss_start, __bss_end;

int main(void);

static int semihost(int op, const void *arg)
{
  register int r0 __asm__("r0") = op;
  register const void *r1 __asm__("r1") = arg;
  __asm__ volatile("bkpt 0xab" : "+r"(r0) : "r"(r1) : "memory");
  return r0;
}

static void __attribute__((noreturn)) finish(uint32_t sum)
{
  char text[12];
  for (int i = 0; i < 8; ++i)
    text[i] = "0123456789abcdef"[(sum >> (28 - 4 * i)) & 15];
  text[8] = '\n';
  text[9] = 0;
  semihost(0x04, text);
  semihost(0x18, (const void *)0x20026);
  for (;;) {
  }
}

static uint32_t mix(uint32_t h, uint32_t v)
{
  h ^= v;
  h = (h << 5) | (h >> 27);
  return h * 0x01000193u + 0x9E3779B9u;
}

void Reset_Handler(void)
{
  uint32_t *src = &__data_load, *dst = &__data_start;
  while (dst < &__data_end)
    *dst++ = *src++;
  for (dst = &__bss_start; dst < &__bss_end;)
    *dst++ = 0;
#if defined(__ARM_FP)
  *(volatile uint32_t *)0xE000ED88 |= 0xFu << 20;
  __asm__ volatile("dsb\n isb");
#endif
  main();
  for (;;) {
  }
}

__attribute__((section(".vectors"), used)) void (*const vectors[2])(void) = {
  (void (*)(void))&__stack_top, Reset_Handler};

#endif
