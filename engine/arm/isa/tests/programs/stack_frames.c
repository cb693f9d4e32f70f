/* Functions of many frame shapes for the stack scans: a saved link
   register alone with locals below it, callee-saved registers, large and
   small frames, recursion, leaves and variadic arguments.  Built for ARM
   state without call-frame information; it exits through the Linux exit
   call, as the other ARM-state programs do. */
#include <stdarg.h>
#include <stdint.h>

static void sys_exit(int code)
{
  register int r0 __asm__("r0") = code;
  register int r7 __asm__("r7") = 1;
  __asm__ volatile("svc #0" : "+r"(r0) : "r"(r7) : "memory");
}

volatile uint32_t sink;

__attribute__((noinline)) void fill(uint32_t *buffer, int n, uint32_t seed)
{
  for (int i = 0; i < n; ++i)
    buffer[i] = seed = seed * 1103515245u + 12345u;
}

/* Only LR to save, and locals: the one-register push and a SUB SP. */
__attribute__((noinline)) uint32_t lr_only(uint32_t seed)
{
  uint32_t buffer[2];
  fill(buffer, 2, seed);
  return buffer[0] ^ buffer[1];
}

__attribute__((noinline)) uint32_t large_frame(uint32_t seed)
{
  uint32_t buffer[300];
  fill(buffer, 300, seed);
  uint32_t sum = 0;
  for (int i = 0; i < 300; i += 7)
    sum += buffer[i];
  return sum;
}

__attribute__((noinline)) uint32_t many_saved(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
  uint32_t x = a, y = b, z = c, w = d;
  for (int i = 0; i < 8; ++i) {
    x += lr_only(y);
    y ^= lr_only(z + i);
    z -= lr_only(w);
    w += x >> 3;
  }
  return x ^ y ^ z ^ w;
}

__attribute__((noinline)) uint32_t recurse(uint32_t n)
{
  if (n < 2)
    return n;
  return recurse(n - 1) + recurse(n - 2) + 1;
}

__attribute__((noinline)) uint32_t leaf(uint32_t a, uint32_t b)
{
  return (a << 3) ^ (b >> 2) ^ (a * b);
}

__attribute__((noinline)) uint32_t variadic(int count, ...)
{
  va_list list;
  va_start(list, count);
  uint32_t sum = 0;
  for (int i = 0; i < count; ++i)
    sum = sum * 31 + va_arg(list, uint32_t);
  va_end(list);
  return leaf(sum, (uint32_t)count);
}

__attribute__((noinline)) uint64_t wide(uint64_t a, uint64_t b)
{
  uint32_t buffer[3];
  fill(buffer, 3, (uint32_t)a);
  return a * b + buffer[2];
}

int main(void)
{
  uint32_t t = 0;
  for (uint32_t i = 0; i < 4; ++i) {
    t += lr_only(i);
    t ^= large_frame(t);
    t += many_saved(t, i, 3, 4);
    t ^= recurse(8 + i);
    t += leaf(t, i);
    t ^= variadic(5, t, i, 3u, 4u, 5u);
    t += (uint32_t)wide(t, i + 1);
  }
  sink = t;
  return 0;
}

void __attribute__((section(".text.start"), naked)) _start(void)
{
  __asm__ volatile("bl main\n bl sys_exit_0\n");
}

void sys_exit_0(void)
{
  sys_exit(0);
}
