/* What the benchmark workloads share: the semihosting call, the end of
   the program (the checksum printed, then SYS_EXIT) and the vector table
   that starts main. */
#ifndef WORKLOAD_COMMON_H
#define WORKLOAD_COMMON_H

#include <stdint.h>

extern uint32_t __stack_top;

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

void Reset_Handler(void) { main(); }

__attribute__((section(".vectors"), used)) void (*const vectors[2])(void) = {
  (void (*)(void))&__stack_top, Reset_Handler};

#endif
