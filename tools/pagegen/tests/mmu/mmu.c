/* Turns on the MMU and the caches of an ARM926EJ-S with the translation
   table that pagegen wrote, then writes and reads memory through it and
   reports what it saw through semihosting. */

/* The table pagegen wrote, placed by the linker script. */
extern const unsigned mmu_table[4096];

__attribute__((naked, section(".start"))) void _start(void)
{
  __asm__ volatile("ldr sp, =stack_top\n"
                   "bl main\n"
                   "1: b 1b\n");
}

static void semihost(int operation, const void *argument)
{
  register int r0 __asm__("r0") = operation;
  register const void *r1 __asm__("r1") = argument;
  __asm__ volatile("svc 0x123456" : "+r"(r0) : "r"(r1) : "memory", "lr");
}

static void print(const char *text)
{
  semihost(0x04, text); /* SYS_WRITE0 */
}

static void printHex(unsigned value)
{
  char text[11] = "0x";
  for (int i = 0; i < 8; ++i)
    text[2 + i] = "0123456789abcdef"[(value >> (28 - 4 * i)) & 15];
  text[10] = 0;
  print(text);
}

int main(void)
{
  __asm__ volatile("mcr p15, 0, %0, c2, c0, 0" ::"r"(mmu_table)); /* TTBR0 */
  __asm__ volatile("mcr p15, 0, %0, c3, c0, 0" ::"r"(3u));                   /* domain 0: manager */
  __asm__ volatile("mcr p15, 0, %0, c8, c7, 0" ::"r"(0u));                   /* invalidate the TLBs */
  unsigned control;
  __asm__ volatile("mrc p15, 0, %0, c1, c0, 0" : "=r"(control));
  control |= 0x1005; /* MMU, data cache, instruction cache */
  __asm__ volatile("mcr p15, 0, %0, c1, c0, 0" ::"r"(control) : "memory");
  __asm__ volatile("mrc p15, 0, %0, c1, c0, 0" : "=r"(control));

  volatile unsigned *buffer = (volatile unsigned *)0x00100000;
  for (unsigned i = 0; i < 256; ++i)
    buffer[i] = (i * 0x01010101u) ^ 0xA5A5A5A5u;
  unsigned sum = 0;
  for (unsigned i = 0; i < 256; ++i)
    sum = sum * 31 + buffer[i];

  print("control ");
  printHex(control & 0x1005);
  print(" entry1 ");
  printHex(mmu_table[1]);
  print(" entry256 ");
  printHex(mmu_table[256]);
  print(" sum ");
  printHex(sum);
  print("\n");
  semihost(0x18, (const void *)0x20026); /* SYS_EXIT, application exit */
  return 0;
}
