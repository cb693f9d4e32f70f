/*
 * Derives the instruction-set and floating-point switches from compiler macros, and supplies
 * register access and a repeatable number sequence to the test programs.
 */
#ifndef NEWLIB_TEST_H
#define NEWLIB_TEST_H

#include <stdint.h>

#if defined(__ARM_ARCH_7M__) || defined(__ARM_ARCH_7EM__) || defined(__ARM_ARCH_8M_MAIN__)
#define TEST_THUMB2 1
#else
#define TEST_THUMB2 0
#endif

#if defined(__ARM_FP)
#define TEST_HAS_FPU 1
#else
#define TEST_HAS_FPU 0
#endif

#define SCS_WORD(address) (*(volatile uint32_t *)(address))

/* A small deterministic generator for the programs' data. */
static inline uint32_t test_random(uint32_t *state)
{
  *state = *state * 1664525u + 1013904223u;
  /* Dropping the low bits, which repeat in short cycles, leaves 24-bit results. */
  return *state >> 8;
}

#endif
