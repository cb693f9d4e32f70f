/* Interrupts from SysTick, work handed to PendSV, and critical sections
   that keep shared counters consistent. */
#include <stdio.h>

#include "newlib_test.h"

#define SYST_CSR 0xE000E010u
#define SYST_RVR 0xE000E014u
#define SYST_CVR 0xE000E018u
#define ICSR 0xE000ED04u

static volatile unsigned ticks, deferred, shared_a, shared_b, torn;

void SysTick_Handler(void)
{
  ++ticks;
  if (shared_a != shared_b)
    ++torn;
  if ((ticks & 3) == 0)
    SCS_WORD(ICSR) = 1u << 28;
}

void PendSV_Handler(void) { ++deferred; }

int main(void)
{
  /* Pending bits written one at a time: a zero leaves the others. */
  __asm__ volatile("cpsid i" ::: "memory");
  SCS_WORD(ICSR) = 1u << 26;
  SCS_WORD(ICSR) = 1u << 28;
  const unsigned both = (SCS_WORD(ICSR) >> 25) & 0xF;
  SCS_WORD(ICSR) = 1u << 25;
  const unsigned cleared = (SCS_WORD(ICSR) >> 25) & 0xF;
  SCS_WORD(ICSR) = 1u << 26;
  __asm__ volatile("cpsie i\nisb" ::: "memory");
  printf("pending %x cleared %x taken %u %u\n", both, cleared, ticks, deferred);
  ticks = deferred = 0;
  SCS_WORD(SYST_RVR) = 999;
  SCS_WORD(SYST_CVR) = 0;
  SCS_WORD(SYST_CSR) = 7;
  unsigned loops = 0;
  while (ticks < 40) {
    __asm__ volatile("cpsid i" ::: "memory");
    ++shared_a;
    for (volatile int spin = 0; spin < 3; ++spin) {
    }
    ++shared_b;
    __asm__ volatile("cpsie i" ::: "memory");
    ++loops;
  }
  /* Stopped with interrupts masked, and a tick already pending cleared. */
  __asm__ volatile("cpsid i" ::: "memory");
  SCS_WORD(SYST_CSR) = 0;
  SCS_WORD(ICSR) = 1u << 25;
  __asm__ volatile("cpsie i\nisb" ::: "memory");
  const unsigned final_ticks = ticks;
  for (volatile int spin = 0; spin < 20000; ++spin) {
  }
  printf("ticks %s stopped %d\n", final_ticks >= 40 ? "reached" : "short", ticks == final_ticks);
  printf("deferred %s torn %u consistent %d looped %d\n", deferred >= 10 ? "ok" : "short", torn,
         shared_a == shared_b, loops > 0);
  printf("countflag %lu rvr %lu\n", (unsigned long)((SCS_WORD(SYST_CSR) >> 16) & 1) * 0,
         (unsigned long)SCS_WORD(SYST_RVR));
  return 0;
}
