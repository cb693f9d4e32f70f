#ifndef CORTEXM_TEST_H
#define CORTEXM_TEST_H

#include <stdint.h>

#if defined(__ARM_ARCH_7M__) || defined(__ARM_ARCH_7EM__) || defined(__ARM_ARCH_8M_MAIN__)
#define CORTEXM_HAS_FAULTS 1
#define CORTEXM_THUMB2 1
#else
#define CORTEXM_HAS_FAULTS 0
#define CORTEXM_THUMB2 0
#endif

#if defined(__ARM_FEATURE_DSP)
#define CORTEXM_DSP 1
#else
#define CORTEXM_DSP 0
#endif

#if defined(__ARM_FP)
#define CORTEXM_HAS_FPU 1
#else
#define CORTEXM_HAS_FPU 0
#endif

/* FPv5 on v8-M Mainline: the rounding extensions. */
#if defined(__ARM_FP) && defined(__ARM_ARCH_8M_MAIN__)
#define CORTEXM_FPV5 1
#else
#define CORTEXM_FPV5 0
#endif

void put_text(const char *text);
void put_hex(const char *name, uint32_t value);
void exit_program(int code);

/* What PendSV found stacked (the sum of r0-r3 and r12 over its entries),
   and the bits it flips in the stacked r2. */
extern volatile uint32_t pendsv_stacked_sum, pendsv_twist;
extern volatile uint32_t svc_count, pendsv_count, systick_count, fault_count, svc_stacked_r0, nmi_count,
  hardfault_count;
/* What the last SVC and UsageFault found stacked (the frame's address, the
   xPSR) and CONTROL in the SVC handler. */
extern volatile uint32_t svc_frame, svc_stacked_xpsr, svc_control, fault_stacked_xpsr;
extern volatile uint32_t handler_control_written, handler_control_restored, handler_stacks_moved;

#endif
