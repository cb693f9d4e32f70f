/* A few hundred bytes of Cortex-M code with no C library: a file where
   nothing but the start-up of the program reading it can take time. */
typedef unsigned int u32;

static volatile u32 counter;

static u32 mix(u32 x)
{
  x ^= x >> 13;
  x *= 0x5bd1e995u;
  return x ^ (x >> 15);
}

void Reset_Handler(void)
{
  for (;;)
    counter = mix(counter + 1);
}

__attribute__((section(".isr_vector"), used)) static void (*const vectors[])(void) = {
  (void (*)(void))0x20001000, Reset_Handler,
};
