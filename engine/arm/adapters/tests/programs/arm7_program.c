/* An ARM-state program with Thumb functions, for the comparison of a stop
   at a breakpoint on the ARM7TDMI model with qemu (versatilepb).  Linked
   at 0x10000; the start-up sets the mode and the stack. */
#include <stdint.h>

volatile uint32_t results[4];

__attribute__((noinline, target("thumb"))) uint32_t thumb_mix(uint32_t a, uint32_t b)
{
  uint32_t acc = a;
  for (uint32_t i = 0; i < b; ++i)
    acc = acc * 3u + i;
  return acc;
}

__attribute__((noinline, target("thumb"))) uint32_t thumb_sum(uint32_t n)
{
  uint32_t total = 0;
  for (uint32_t i = 1; i <= n; ++i)
    total += thumb_mix(i, 3);
  return total;
}

__attribute__((noinline)) void stop_here(uint32_t value, uint32_t other)
{
  results[2] = value ^ other;
  __asm__ volatile("nop");
}

__attribute__((noinline)) uint32_t arm_caller(uint32_t n)
{
  uint32_t local_sum = thumb_sum(n);
  uint32_t local_twice = local_sum * 2u;
  results[0] = local_sum;
  results[1] = local_twice;
  stop_here(local_sum, local_twice);
  return local_sum + local_twice;
}

int main(void)
{
  results[3] = arm_caller(17);
  for (;;)
    ;
}

__attribute__((naked, section(".text.start"))) void _start(void)
{
  __asm__ volatile("ldr r0, =0xD3\n"
                   "msr cpsr_fsxc, r0\n"
                   "ldr sp, =0x80000\n"
                   "mov r0, #0\n mov r1, #0\n mov r2, #0\n mov r3, #0\n mov r4, #0\n mov r5, #0\n"
                   "mov r6, #0\n mov r7, #0\n mov r8, #0\n mov r9, #0\n mov r10, #0\n mov r11, #0\n mov r12, #0\n"
                   "mov lr, #0\n"
                   "bl main\n"
                   "b .\n");
}
