/* A program whose run is traced: text and call markers through the
   instrumentation ports (on M-profile cores) and a loop whose lines run a
   known number of times. */
#if defined(__ARM_ARCH_PROFILE) && __ARM_ARCH_PROFILE == 'M'
#define ITM_PORT8(n) (*(volatile unsigned char *)(0xE0000000u + 4u * (n)))
#define ITM_PORT16(n) (*(volatile unsigned short *)(0xE0000000u + 4u * (n)))
#define ITM_PORT32(n) (*(volatile unsigned int *)(0xE0000000u + 4u * (n)))
#define HAS_ITM 1
#endif

volatile unsigned int traced_sum;
static const unsigned int table[7] = {3, 1, 4, 1, 5, 9, 2};

__attribute__((noinline)) unsigned int accumulate(int n)
{
  unsigned int acc = 0;
  for (int i = 0; i < n; ++i)
    acc += table[i]; /* line: loop body */
  return acc;
}

int main(void)
{
#ifdef HAS_ITM
  for (const char *p = "Hello"; *p; ++p)
    ITM_PORT8(0) = (unsigned char)*p;
  ITM_PORT32(30) = (unsigned int)accumulate;
#endif
  traced_sum = accumulate(7);
#ifdef HAS_ITM
  ITM_PORT32(29) = (unsigned int)accumulate;
  ITM_PORT16(5) = 0x1234;
  ITM_PORT8(0) = 7;
#endif
  traced_sum += accumulate(3);
  for (;;) /* stop: traced */
    ;
}
