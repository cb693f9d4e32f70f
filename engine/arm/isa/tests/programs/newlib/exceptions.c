/* System exceptions: supervisor calls with arguments, PendSV, a fault
   from an undefined instruction and, where the processor has them, the
   divide-by-zero and unaligned-access traps and the masks. */
#include <stdio.h>

#include "newlib_test.h"

/* Raises supervisor calls, PendSV and faults on purpose and prints the volatile counters that the
   handlers update. The naked handlers hand the main stack pointer to C bodies, which read and edit
   the stacked registers; this is how a supervisor call returns a value and how a faulting
   instruction is skipped. The counts are cumulative, so the order of the steps in main decides the
   printed numbers. */
#define ICSR 0xE000ED04u
#define CCR 0xE000ED14u
#define SHCSR 0xE000ED24u
#define CFSR 0xE000ED28u

static volatile unsigned svc_calls, pendsv_calls, faults, last_svc_number;
static volatile uint32_t fault_status;

__attribute__((used)) static void svc_body(uint32_t *frame)
{
  ++svc_calls;
  /* Word 6 of the exception frame is the return address, just past the two-byte svc. The halfword
     before it holds the call number, here 42, in its low byte. */
  const uint16_t *pc = (const uint16_t *)frame[6];
  last_svc_number = pc[-1] & 0xFF;
  /* Exception return reloads r0 from frame[0], so this becomes the result of svc_call: for 2, 3
     and 3 it is 2 + 3 * 3 = 11. */
  frame[0] = frame[0] + frame[1] * frame[2];
}

/* Without a prologue, msp still points at the exception frame. Branching with bx leaves lr alone,
   so the return of svc_body ends the exception. */
__attribute__((naked)) void SVC_Handler(void)
{
  __asm__ volatile("mrs r0, msp\n"
                   "ldr r1, =svc_body\n"
                   "bx r1\n");
}

void PendSV_Handler(void) { ++pendsv_calls; }

__attribute__((used)) static void fault_body(uint32_t *frame)
{
  ++faults;
#if TEST_THUMB2
  fault_status = SCS_WORD(CFSR);
  /* The status bits clear when written with 1, so the next fault reports only its own cause. */
  SCS_WORD(CFSR) = fault_status;
#endif
  const uint16_t first = *(const uint16_t *)frame[6];
  /* Returning to the same address would fault again. Top five bits of 0x1D or more mark a
     four-byte instruction; udf #7 has 0x1B there and is stepped over by 2. */
  frame[6] += (first >> 11) >= 0x1D ? 4 : 2;
}

__attribute__((naked)) void HardFault_Handler(void)
{
  __asm__ volatile("mrs r0, msp\n"
                   "ldr r1, =fault_body\n"
                   "bx r1\n");
}

__attribute__((naked)) void UsageFault_Handler(void)
{
  __asm__ volatile("mrs r0, msp\n"
                   "ldr r1, =fault_body\n"
                   "bx r1\n");
}

static int svc_call(int a, int b, int c)
{
  /* The operands must sit in r0 to r2, because the hardware stacks those registers where svc_body
     looks for them. */
  register int r0 __asm__("r0") = a;
  register int r1 __asm__("r1") = b;
  register int r2 __asm__("r2") = c;
  __asm__ volatile("svc 42" : "+r"(r0) : "r"(r1), "r"(r2) : "memory");
  return r0;
}

int main(void)
{
  int total = 0;
  for (int i = 0; i < 10; ++i)
    total += svc_call(i, i + 1, 3);
  printf("svc calls %u number %u total %d\n", svc_calls, last_svc_number, total);
  /* Bit 28 makes PendSV pending; the barriers let it be taken before the count is read. */
  SCS_WORD(ICSR) = 1u << 28;
  __asm__ volatile("dsb\nisb");
  printf("pendsv %u\n", pendsv_calls);
  __asm__ volatile("cpsid i" ::: "memory");
  /* With PRIMASK set the exception stays pending, so the count holds at 1 and reaches 2 only after
     cpsie. */
  SCS_WORD(ICSR) = 1u << 28;
  __asm__ volatile("dsb\nisb");
  const unsigned held = pendsv_calls, pending = (SCS_WORD(ICSR) >> 28) & 1;
  __asm__ volatile("cpsie i\nisb" ::: "memory");
  printf("primask held %u pending %u after %u\n", held, pending, pendsv_calls);
#if TEST_THUMB2
  SCS_WORD(SHCSR) |= 1u << 18; /* UsageFault enabled */
  __asm__ volatile("udf #7" ::: "memory");
  printf("undefined faults %u cfsr %08lx\n", faults, (unsigned long)fault_status);
  SCS_WORD(CCR) |= 1u << 4;
  __asm__ volatile("dsb\nisb" ::: "memory");
  volatile int n = 10, d = 0, q = 55;
  q = n / d;
  printf("divide trap faults %u cfsr %08lx q %d\n", faults, (unsigned long)fault_status, q);
  SCS_WORD(CCR) &= ~(1u << 4);
  SCS_WORD(CCR) |= 1u << 3;
  __asm__ volatile("dsb\nisb" ::: "memory");
  static uint32_t words[2] = {0x11223344u, 0x55667788u};
  uint32_t value = 0x600DF00Du;
  const uint8_t *p = (const uint8_t *)words + 1;
  /* The load is skipped, so value keeps its old content; the "+" constraint tells the compiler
     that this content matters. */
  __asm__ volatile("ldr %0, [%1]" : "+&r"(value) : "r"(p) : "memory");
  printf("unaligned trap faults %u cfsr %08lx kept %08lx\n", faults, (unsigned long)fault_status,
         (unsigned long)value);
  SCS_WORD(CCR) &= ~(1u << 3);
  __asm__ volatile("dsb\nisb" ::: "memory");
  /* With the trap off, the load starts at the second byte and gives 88112233 in little-endian
     order. */
  __asm__ volatile("ldr %0, [%1]" : "+&r"(value) : "r"(p) : "memory");
  printf("unaligned load %08lx\n", (unsigned long)value);
  /* BASEPRI holds back priorities numbered 0x80 and above, so PendSV at 0xC0 waits until it is set
     to 0, which turns the masking off. */
  __asm__ volatile("mov r0, #0x80\n msr basepri, r0\n" ::: "r0", "memory");
  SCS_WORD(0xE000ED20u) |= 0xC0u << 16; /* PendSV priority 0xC0 */
  SCS_WORD(ICSR) = 1u << 28;
  __asm__ volatile("dsb\nisb");
  const unsigned masked = pendsv_calls;
  __asm__ volatile("mov r0, #0\n msr basepri, r0\n isb" ::: "r0", "memory");
  printf("basepri held %u after %u\n", masked, pendsv_calls);
#else
  __asm__ volatile("udf #7" ::: "memory");
  printf("undefined faults %u\n", faults);
  /* Every unaligned word access faults on v6-M. */
  static uint32_t words[2] = {0x11223344u, 0x55667788u};
  uint32_t value = 0x600DF00Du;
  const uint8_t *p = (const uint8_t *)words + 2;
  __asm__ volatile("ldr %0, [%1]" : "+&l"(value) : "l"(p) : "memory");
  printf("unaligned faults %u kept %08lx\n", faults, (unsigned long)value);
  /* The faulting store is skipped too, so both words print unchanged. */
  __asm__ volatile("str %0, [%1]" : : "l"(value), "l"(p) : "memory");
  printf("unaligned store faults %u words %08lx %08lx\n", faults, (unsigned long)words[0], (unsigned long)words[1]);
#endif
  return 0;
}
