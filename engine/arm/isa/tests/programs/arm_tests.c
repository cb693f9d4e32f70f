/* Test program for the simulated ARM machine in ARM state: integer,
   long multiply, DSP and media, load/store multiple, conditional
   execution, interworking and (with a VFP) floating point.  It prints
   "name value" lines through the Linux write call, so the same image runs
   under qemu-arm's user mode. */
#include <stdint.h>

#include "program_common.h"

#if __ARM_ARCH >= 6
#define ARM_MEDIA 1
#else
#define ARM_MEDIA 0
#endif
#if __ARM_ARCH >= 5
#define ARM_V5 1
#else
#define ARM_V5 0
#endif

static int sys_call(int number, int a, const void *b, int c)
{
  register int r0 __asm__("r0") = a;
  register const void *r1 __asm__("r1") = b;
  register int r2 __asm__("r2") = c;
  register int r7 __asm__("r7") = number;
  __asm__ volatile("svc #0" : "+r"(r0) : "r"(r1), "r"(r2), "r"(r7) : "memory");
  return r0;
}

static void put_hex(const char *name, uint32_t value)
{
  char line[80];
  int n = 0;
  while (*name && n < 60)
    line[n++] = *name++;
  line[n++] = ' ';
  for (int i = 7; i >= 0; --i)
    line[n++] = "0123456789abcdef"[(value >> (4 * i)) & 15];
  line[n++] = '\n';
  sys_call(4, 1, line, n);
}


static void test_alu(void)
{
  uint32_t h = 0, flags = 0, mul = 0;
  for (unsigned i = 0; i < N_INPUTS; ++i) {
    for (unsigned j = 0; j < N_INPUTS; ++j) {
      const uint32_t a = inputs[i], b = inputs[j];
      uint32_t r, f;
      __asm__ volatile("adds %0, %2, %3\n mrs %1, cpsr" : "=&r"(r), "=&r"(f) : "r"(a), "r"(b) : "cc");
      flags = mix(flags, r ^ (f & 0xF0000000u));
      __asm__ volatile("cmp %2, %3\n sbcs %0, %2, %3, lsl %3\n mrs %1, cpsr" : "=&r"(r), "=&r"(f) : "r"(a), "r"(b) : "cc");
      flags = mix(flags, r ^ (f & 0xF0000000u));
      __asm__ volatile("cmp %3, %2\n rscs %0, %2, %3, ror %3\n mrs %1, cpsr" : "=&r"(r), "=&r"(f) : "r"(a), "r"(b) : "cc");
      flags = mix(flags, r ^ (f & 0xF0000000u));
      __asm__ volatile("movs %0, %2, asr %3\n mrs %1, cpsr" : "=&r"(r), "=&r"(f) : "r"(a), "r"(b) : "cc");
      flags = mix(flags, r ^ (f & 0xF0000000u));
      __asm__ volatile("movs %0, %2, lsr %3\n mrs %1, cpsr" : "=&r"(r), "=&r"(f) : "r"(a), "r"(b) : "cc");
      flags = mix(flags, r ^ (f & 0xF0000000u));
      __asm__ volatile("teq %2, %3\n movs %0, %2, rrx\n mrs %1, cpsr" : "=&r"(r), "=&r"(f) : "r"(a), "r"(b) : "cc");
      flags = mix(flags, r ^ (f & 0xF0000000u));
      __asm__ volatile("cmp %2, %3\n movgt %0, #1\n movle %0, #2\n addhi %0, %0, #4\n addcc %0, %0, #8\n"
                       : "=&r"(r)
                       : "0"(0), "r"(a), "r"(b)
                       : "cc");
      h = mix(h, r);
      h = mix(h, a + b);
      h = mix(h, a - (b << 3));
      h = mix(h, (a & b) | (~a ^ b));
      mul = mix(mul, a * b + 7);
      mul = mix(mul, (uint32_t)(((uint64_t)a * b) >> 32));
      mul = mix(mul, (uint32_t)(((int64_t)(int32_t)a * (int32_t)b) >> 32));
      uint32_t lo = a, hi = b;
      __asm__("umlals %0, %1, %2, %3" : "+r"(lo), "+r"(hi) : "r"(a), "r"(b) : "cc");
      mul = mix(mul, lo ^ hi);
      __asm__("smlal %0, %1, %2, %3" : "+r"(lo), "+r"(hi) : "r"(a), "r"(b));
      mul = mix(mul, lo ^ hi);
    }
  }
  put_hex("alu", h);
  put_hex("alu.flags", flags);
  put_hex("alu.mul", mul);
}

#if ARM_V5
static void test_dsp(void)
{
  uint32_t h = 0, q = 0;
  for (unsigned i = 0; i < N_INPUTS; ++i) {
    for (unsigned j = 0; j < N_INPUTS; j += 2) {
      const uint32_t a = inputs[i], b = inputs[j];
      uint32_t r, f;
      __asm__ volatile("msr cpsr_f, #0");
      __asm__ volatile("clz %0, %1" : "=r"(r) : "r"(a));
      h = mix(h, r);
      __asm__ volatile("qadd %0, %1, %2" : "=r"(r) : "r"(a), "r"(b));
      h = mix(h, r);
      __asm__ volatile("qdsub %0, %1, %2" : "=r"(r) : "r"(a), "r"(b));
      h = mix(h, r);
      __asm__ volatile("smlabt %0, %1, %2, %3" : "=r"(r) : "r"(a), "r"(b), "r"(0x7FFFFF00u));
      h = mix(h, r);
      __asm__ volatile("smulwt %0, %1, %2" : "=r"(r) : "r"(a), "r"(b));
      h = mix(h, r);
      __asm__ volatile("smlawb %0, %1, %2, %3" : "=r"(r) : "r"(a), "r"(b), "r"(a));
      h = mix(h, r);
      uint32_t lo = a, hi = b;
      __asm__ volatile("smlaltb %0, %1, %2, %3" : "+r"(lo), "+r"(hi) : "r"(a), "r"(b));
      h = mix(h, lo ^ hi);
      __asm__ volatile("mrs %0, cpsr" : "=r"(f));
      q = mix(q, f & 0x08000000u);
#if ARM_MEDIA
      __asm__ volatile("uadd8 %0, %2, %3\n mrs %1, cpsr\n sel %0, %2, %3" : "=&r"(r), "=&r"(f) : "r"(a), "r"(b));
      h = mix(h, r ^ (f & 0x000F0000u));
      __asm__ volatile("sasx %0, %2, %3\n mrs %1, cpsr" : "=&r"(r), "=&r"(f) : "r"(a), "r"(b));
      h = mix(h, r ^ (f & 0x000F0000u));
      __asm__ volatile("uqadd16 %0, %1, %2" : "=r"(r) : "r"(a), "r"(b));
      h = mix(h, r);
      __asm__ volatile("shsub8 %0, %1, %2" : "=r"(r) : "r"(a), "r"(b));
      h = mix(h, r);
      __asm__ volatile("ssat %0, #12, %1, lsl #2" : "=r"(r) : "r"(a));
      h = mix(h, r);
      __asm__ volatile("usat16 %0, #9, %1" : "=r"(r) : "r"(a));
      h = mix(h, r);
      __asm__ volatile("rev16 %0, %1" : "=r"(r) : "r"(a));
      h = mix(h, r);
      __asm__ volatile("revsh %0, %1" : "=r"(r) : "r"(a));
      h = mix(h, r);
      __asm__ volatile("pkhtb %0, %1, %2" : "=r"(r) : "r"(a), "r"(b));
      h = mix(h, r);
      __asm__ volatile("sxtab16 %0, %1, %2, ror #16" : "=r"(r) : "r"(a), "r"(b));
      h = mix(h, r);
      __asm__ volatile("uxtah %0, %1, %2" : "=r"(r) : "r"(a), "r"(b));
      h = mix(h, r);
      __asm__ volatile("smlsdx %0, %1, %2, %3" : "=r"(r) : "r"(a), "r"(b), "r"(b));
      h = mix(h, r);
      __asm__ volatile("smmlar %0, %1, %2, %3" : "=r"(r) : "r"(a), "r"(b), "r"(a));
      h = mix(h, r);
      __asm__ volatile("usad8 %0, %1, %2" : "=r"(r) : "r"(a), "r"(b));
      h = mix(h, r);
      __asm__ volatile("umaal %0, %1, %2, %3" : "+r"(lo), "+r"(hi) : "r"(a), "r"(b));
      h = mix(h, lo ^ hi);
      __asm__ volatile("mrs %0, cpsr" : "=r"(f));
      q = mix(q, f & 0x08000000u);
#endif
    }
  }
  put_hex("dsp", h);
  put_hex("dsp.q", q);
}
#endif

static void test_multiple(void)
{
  static uint32_t source[8] = {1, 2, 3, 4, 0x55555555, 0x66666666, 0x77777777, 0x88888888};
  static uint32_t target[16];
  uint32_t *s = source, *t = target + 12;
  __asm__ volatile("ldmia %0!, {r2-r5}\n stmdb %1!, {r2-r5}\n ldmib %0, {r2, r3}\n stmda %1!, {r2, r3}\n"
                   : "+r"(s), "+r"(t)
                   :
                   : "r2", "r3", "r4", "r5", "memory");
  uint32_t h = (uint32_t)(s - source) * 64 + (uint32_t)(t - target);
  for (unsigned i = 0; i < 16; ++i)
    h = mix(h, target[i]);
  uint32_t old;
#if __ARM_ARCH < 6
  uint32_t cell = 0x1234;
  __asm__ volatile("swp %0, %1, [%2]" : "=&r"(old) : "r"(0xABCDu), "r"(&cell) : "memory");
  h = mix(h, old ^ cell);
#endif
#if ARM_V5
  uint64_t pair = 0x1122334455667788ull, copy;
  __asm__ volatile("ldrd r2, r3, [%1]\n strd r2, r3, [%0]" : : "r"(&copy), "r"(&pair) : "r2", "r3", "memory");
  h = mix(h, (uint32_t)copy ^ (uint32_t)(copy >> 32));
#endif
  static volatile int16_t halves[4] = {-2, 32767, -32768, 5};
  static volatile int8_t bytes[4] = {-1, 127, -128, 9};
  for (unsigned i = 0; i < 4; ++i) {
    h = mix(h, (uint32_t)(int32_t)halves[i]);
    h = mix(h, (uint32_t)(uint16_t)halves[i]);
    h = mix(h, (uint32_t)(int32_t)bytes[i]);
  }
  old = 0;
  put_hex("ldm.stm", h ^ old);
}

__attribute__((target("thumb"), noinline)) static uint32_t thumb_part(uint32_t a, uint32_t b)
{
  return (a * 3 + (b >> 2)) ^ (a << (b & 7));
}

#if ARM_V5
/* Thumb functions that return to their ARM caller by loading PC: the load
   interworks on every architecture with BLX. */
__attribute__((target("thumb"), noinline, naked)) static uint32_t thumb_pop_return(uint32_t a)
{
  __asm__ volatile("push {r4, lr}\n mov r4, #7\n add r0, r0, r4\n pop {r4, pc}\n");
}
#endif
#if __ARM_ARCH >= 7
__attribute__((target("thumb"), noinline, naked)) static uint32_t thumb_load_return(uint32_t a)
{
  __asm__ volatile("str lr, [sp, #-4]!\n lsls r0, r0, #2\n ldr.w pc, [sp], #4\n");
}
/* The same in a frame kept 8-byte aligned, the argument saved in it. */
__attribute__((target("thumb"), noinline, naked)) static uint32_t thumb_load_return8(uint32_t a)
{
  __asm__ volatile("str lr, [sp, #-8]!\n str r0, [sp, #4]\n ldr r0, [sp, #4]\n adds r0, #3\n"
                   " ldr.w pc, [sp], #8\n");
}
#endif

static void test_interworking(void)
{
  uint32_t h = 0;
#if ARM_V5
  for (unsigned i = 0; i < N_INPUTS; ++i)
    h = mix(h, thumb_pop_return(inputs[i]));
#endif
#if __ARM_ARCH >= 7
  for (unsigned i = 0; i < N_INPUTS; ++i)
    h = mix(h, thumb_load_return(inputs[i]));
  for (unsigned i = 0; i < N_INPUTS; ++i) {
    uint32_t before, after;
    __asm__ volatile("mov %0, sp" : "=r"(before));
    h = mix(h, thumb_load_return8(inputs[i]));
    __asm__ volatile("mov %0, sp" : "=r"(after));
    h = mix(h, before - after);
  }
#endif
  put_hex("interwork.load", h);
}

#if __ARM_ARCH >= 7
/* v7 handles unaligned halfword and word accesses as such (SCTLR.U is
   fixed at one), as memcpy to an odd address relies on. */
static void test_unaligned(void)
{
  static uint8_t buffer[16];
  volatile uint8_t *b = buffer;
  for (unsigned i = 0; i < 16; ++i)
    buffer[i] = (uint8_t)(i * 17);
  __asm__ volatile("strh %0, [%1, #1]" : : "r"(0xBBAAu), "r"(b) : "memory");
  __asm__ volatile("str %0, [%1, #7]" : : "r"(0x44332211u), "r"(b) : "memory");
  uint32_t w, hw;
  __asm__ volatile("ldr %0, [%1, #3]" : "=r"(w) : "r"(b));
  __asm__ volatile("ldrh %0, [%1, #5]" : "=r"(hw) : "r"(b));
  uint32_t h = mix(w, hw);
  for (unsigned i = 0; i < 16; ++i)
    h = mix(h, buffer[i]);
  put_hex("unaligned.bytes0", buffer[0] | (buffer[1] << 8) | (buffer[2] << 16) | ((uint32_t)buffer[3] << 24));
  put_hex("unaligned", h);
  /* memcpy of two bytes to an odd address. */
  static uint8_t dst[8], src[2] = {0xC1, 0xC2};
  __builtin_memset(dst, 0, sizeof dst);
  volatile uint8_t *d = dst + 1;
  uint32_t pair = src[0] | (src[1] << 8);
  __asm__ volatile("strh %0, [%1]" : : "r"(pair), "r"(d) : "memory");
  put_hex("unaligned.memcpy", dst[0] | (dst[1] << 8) | (dst[2] << 16) | ((uint32_t)dst[3] << 24));
}
#endif


#if defined(__ARM_FP)

static void test_float(void)
{
  static volatile float values[] = {0.0f, -0.0f, 1.0f, -2.5f, 3.14159265f, 1e30f, -7.125f, 0.1f};
  static volatile double dvalues[] = {0.0, 1.0, -2.5, 3.141592653589793, 1e300, 0.1};
  uint32_t h = 0, d = 0;
  for (unsigned i = 0; i < 8; ++i)
    for (unsigned j = 0; j < 8; ++j) {
      const float a = values[i], b = values[j];
      h = mix(h, bits_of(a + b));
      h = mix(h, bits_of(a * b - a));
      if (b != 0)
        h = mix(h, bits_of(a / b));
      h = mix(h, (a < b) | ((a == b) << 1));
    }
  for (unsigned i = 0; i < 6; ++i)
    for (unsigned j = 0; j < 6; ++j) {
      const double a = dvalues[i], b = dvalues[j];
      uint64_t bits;
      double r = a * b + a;
      __builtin_memcpy(&bits, &r, 8);
      d = mix(d, (uint32_t)bits ^ (uint32_t)(bits >> 32));
      d = mix(d, (uint32_t)(int32_t)(a - b * 3));
      d = mix(d, bits_of((float)(a / (b + 0.5))));
    }
  put_hex("float", h);
  put_hex("double", d);
}
#endif

void __attribute__((section(".text.start"), naked)) _start(void)
{
  __asm__ volatile("bl main\n mov r7, #1\n svc #0\n");
}

int main(void)
{
  test_alu();
#if ARM_V5
  test_dsp();
#endif
  test_multiple();
  uint32_t t = 0;
  for (unsigned i = 0; i < N_INPUTS; ++i)
    t = mix(t, thumb_part(inputs[i], inputs[N_INPUTS - 1 - i]));
  put_hex("thumb", t);
  test_interworking();
#if __ARM_ARCH >= 7
  test_unaligned();
#endif
#if PROGRAM_HAS_DIVIDE
  put_hex("divide", divide_hash());
#endif
#if defined(__ARM_FP)
  test_float();
#endif
  put_hex("fib", fib(17));
  sys_call(4, 1, "done\n", 5);
  return 0;
}
