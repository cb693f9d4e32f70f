/* Start-up, semihosting output and exception handlers of the Cortex-M
   test programs.  The same image runs on the simulated machine and under
   qemu-system-arm; both print through semihosting (BKPT 0xAB). */
#include <stdint.h>

#include "cortexm_test.h"

extern uint32_t __stack_top;
extern uint32_t __data_load, __data_start, __data_end, __bss_start, __bss_end;

int main(void);

static int semihost(int op, const void *arg)
{
  register int r0 __asm__("r0") = op;
  register const void *r1 __asm__("r1") = arg;
  __asm__ volatile("bkpt 0xab" : "+r"(r0) : "r"(r1) : "memory");
  return r0;
}

void put_text(const char *text) { semihost(0x04, text); }

void put_hex(const char *name, uint32_t value)
{
  char line[80];
  int n = 0;
  while (*name && n < 60)
    line[n++] = *name++;
  line[n++] = ' ';
  for (int i = 7; i >= 0; --i)
    line[n++] = "0123456789abcdef"[(value >> (4 * i)) & 15];
  line[n++] = '\n';
  line[n] = 0;
  put_text(line);
}

void exit_program(int code)
{
  (void)code;
  semihost(0x18, (const void *)0x20026);
  for (;;) {
  }
}

volatile uint32_t svc_count, pendsv_count, systick_count, fault_count, nmi_count, hardfault_count;
volatile uint32_t svc_stacked_r0, svc_frame, svc_stacked_xpsr, svc_control, fault_stacked_xpsr;
volatile uint32_t handler_control_written, handler_control_restored, handler_stacks_moved;

__attribute__((used)) static void svc_body(uint32_t *frame)
{
  ++svc_count;
  svc_stacked_r0 = frame[0];
  svc_frame = (uint32_t)frame;
  svc_stacked_xpsr = frame[7];
  uint32_t control;
  __asm__ volatile("mrs %0, control" : "=r"(control));
  svc_control = control;
  if (frame[0] == 0xC0417201u) {
    /* CONTROL written in Handler mode: SPSEL and the reserved bits set, a
       push and pop on the stack in use, then CONTROL put back. */
    uint32_t before, after, written = control | 0xF2u, msp0, msp1, psp0, psp1;
    __asm__ volatile("mrs %2, msp\n mrs %4, psp\n"
                     "msr control, %6\n isb\n mrs %1, control\n"
                     "push {%6}\n pop {%6}\n"
                     "mrs %3, msp\n mrs %5, psp\n"
                     "msr control, %7\n isb\n mrs %0, control\n"
                     : "=&r"(before), "=&r"(after), "=&r"(msp0), "=&r"(msp1), "=&r"(psp0), "=&r"(psp1),
                       "+r"(written)
                     : "r"(control)
                     : "memory");
    handler_control_written = after;
    handler_control_restored = before;
    handler_stacks_moved = (msp0 != msp1) | ((psp0 != psp1) << 1);
  }
  frame[0] = frame[0] * 3 + 1;
}

__attribute__((naked)) void SVC_Handler(void)
{
  __asm__ volatile("mrs r0, msp\n"
                   "b svc_body\n");
}

volatile uint32_t pendsv_stacked_sum, pendsv_twist;

/* Sums the stacked r0-r3 and r12 and changes the stacked r2 by
   pendsv_twist, so that the interrupted code goes on with what the frame
   says. */
__attribute__((used)) static void pendsv_body(uint32_t *frame)
{
  ++pendsv_count;
  pendsv_stacked_sum += frame[0] + frame[1] + frame[2] + frame[3] + frame[4];
  frame[2] ^= pendsv_twist;
#if CORTEXM_HAS_FPU
  /* Uses s0 while the interrupted code holds a value there. */
  __asm__ volatile("vmov.f32 s0, #1.0\n vadd.f32 s0, s0, s0\n" : : : "s0");
#endif
}

__attribute__((naked)) void PendSV_Handler(void)
{
  __asm__ volatile("mrs r0, msp\n"
                   "b pendsv_body\n");
}

void SysTick_Handler(void) { ++systick_count; }

#if CORTEXM_HAS_FAULTS
__attribute__((used)) static void fault_body(uint32_t *frame)
{
  ++fault_count;
  fault_stacked_xpsr = frame[7];
  /* Skip the faulting instruction (16 or 32 bits) and, inside an IT block,
     advance the stacked IT state past it as the instruction would have. */
  const uint16_t first = *(const volatile uint16_t *)frame[6];
  frame[6] += first >= 0xE800 ? 4 : 2;
  uint32_t it = ((frame[7] >> 8) & 0xFC) | ((frame[7] >> 25) & 3);
  if (it) {
    it = (it & 7) == 0 ? 0 : (it & 0xE0) | ((it << 1) & 0x1F);
    frame[7] = (frame[7] & ~0x0600FC00u) | ((it & 0xFC) << 8) | ((it & 3) << 25);
  }
}

__attribute__((naked)) void UsageFault_Handler(void)
{
  __asm__ volatile("mrs r0, msp\n"
                   "b fault_body\n");
}
#endif

void NMI_Handler(void) { ++nmi_count; }

#if CORTEXM_HAS_FAULTS
__attribute__((used)) static void hardfault_body(uint32_t *frame)
{
  ++hardfault_count;
  /* A fault for the Thumb bit clear (a BX to an even address) returns to
     the same address in Thumb state; others skip the faulting 16-bit
     instruction. */
  if (!(frame[7] & (1u << 24)))
    frame[7] |= 1u << 24;
  else
    frame[6] += 2;
}

__attribute__((naked)) void HardFault_Handler(void)
{
  __asm__ volatile("mrs r0, msp\n"
                   "b hardfault_body\n");
}
#endif

void Default_Handler(void)
{
  put_text("unexpected exception\n");
  exit_program(1);
}

void Reset_Handler(void)
{
  uint32_t *src = &__data_load, *dst = &__data_start;
  while (dst < &__data_end)
    *dst++ = *src++;
  for (dst = &__bss_start; dst < &__bss_end;)
    *dst++ = 0;
#if CORTEXM_HAS_FPU
  *(volatile uint32_t *)0xE000ED88 |= 0xF << 20;
  __asm__ volatile("dsb\nisb");
#endif
  exit_program(main());
}

#if CORTEXM_HAS_FAULTS
#define FAULT_VECTOR(h) h
#else
#define FAULT_VECTOR(h) Default_Handler
#endif

__attribute__((section(".vectors"), used)) void (*const vectors[16])(void) = {
  (void (*)(void))&__stack_top,
  Reset_Handler,
  NMI_Handler,
  FAULT_VECTOR(HardFault_Handler),
  Default_Handler,
  Default_Handler,
  FAULT_VECTOR(UsageFault_Handler),
  0,
  0,
  0,
  0,
  SVC_Handler,
  Default_Handler,
  0,
  PendSV_Handler,
  SysTick_Handler,
};
