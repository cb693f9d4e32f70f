/* Unaligned loads and stores of one register (LDR, STR, LDRH, STRH, LDRSH
   in their narrow, wide, register and indexed forms) at every alignment,
   each run often enough to be hot; near the end of RAM; with
   CCR.UNALIGN_TRP set (a UsageFault, nothing done); the transfers that
   always fault when unaligned (LDRD, STRD, LDM); an unaligned store into
   code that runs next; newlib's string functions at every alignment. */
#include <stdio.h>
#include <string.h>

#include "newlib_test.h"

#if TEST_THUMB2

#define CCR 0xE000ED14u
#define SHCSR 0xE000ED24u
#define CFSR 0xE000ED28u

/* The end of the simulated machine's RAM region (2 MB from a RAM base on
   a 1 MB boundary; qemu's boards have memory there). */
#define RAM_END ((((uint32_t)buffer) & ~0xFFFFFu) + 0x200000u)

static volatile unsigned faults;
static volatile uint32_t fault_status, fault_pc;

__attribute__((used)) static void fault_body(uint32_t *frame)
{
  ++faults;
  fault_status = SCS_WORD(CFSR);
  SCS_WORD(CFSR) = fault_status;
  fault_pc = frame[6];
  const uint16_t first = *(const uint16_t *)frame[6];
  frame[6] += (first >> 11) >= 0x1D ? 4 : 2;
}

__attribute__((naked)) void UsageFault_Handler(void)
{
  __asm__ volatile("mrs r0, msp\n"
                   "ldr r1, =fault_body\n"
                   "bx r1\n");
}

__attribute__((naked)) void HardFault_Handler(void)
{
  __asm__ volatile("mrs r0, msp\n"
                   "ldr r1, =fault_body\n"
                   "bx r1\n");
}

__attribute__((naked)) void BusFault_Handler(void)
{
  __asm__ volatile("mrs r0, msp\n"
                   "ldr r1, =fault_body\n"
                   "bx r1\n");
}

/* The loads: v := the value at p (+ the form's offset); k a register
   offset.  Indexed forms give back the written-back base in *q. */
typedef uint32_t (*Load)(const uint8_t *p, uint32_t k, const uint8_t **q);

#define LOAD(name, text)                                                                                            \
  __attribute__((noinline)) static uint32_t name(const uint8_t *p, uint32_t k, const uint8_t **q)                    \
  {                                                                                                                  \
    uint32_t v = 0x5A5A5A5Au;                                                                                        \
    __asm__ volatile(text : "+&l"(v), "+l"(p) : "l"(k) : "memory");                                                  \
    *q = p;                                                                                                          \
    return v;                                                                                                        \
  }
LOAD(ldr_t1, "ldr %0, [%1, #4]")
LOAD(ldr_w, "ldr.w %0, [%1, #5]")
LOAD(ldr_neg, "ldr %0, [%1, #-3]")
LOAD(ldr_reg, "ldr %0, [%1, %2]")
LOAD(ldr_reg_lsl, "ldr.w %0, [%1, %2, lsl #1]")
LOAD(ldr_pre, "ldr %0, [%1, #3]!")
LOAD(ldr_post, "ldr %0, [%1], #-1")
LOAD(ldrh_t1, "ldrh %0, [%1, #2]")
LOAD(ldrh_w, "ldrh.w %0, [%1, #7]")
LOAD(ldrh_reg, "ldrh %0, [%1, %2]")
LOAD(ldrh_pre, "ldrh %0, [%1, #1]!")
LOAD(ldrsh_w, "ldrsh.w %0, [%1, #1]")
LOAD(ldrsh_reg, "ldrsh %0, [%1, %2]")
LOAD(ldrsh_post, "ldrsh %0, [%1], #3")
LOAD(ldrsh_neg, "ldrsh %0, [%1, #-1]")
LOAD(ldrb_w, "ldrb.w %0, [%1, #3]")

struct LoadCase
{
  const char *name;
  Load load;
};
static const struct LoadCase loads[] = {
  {"ldr", ldr_t1},         {"ldr.w", ldr_w},       {"ldr -3", ldr_neg},       {"ldr reg", ldr_reg},
  {"ldr reg lsl", ldr_reg_lsl}, {"ldr pre", ldr_pre}, {"ldr post", ldr_post}, {"ldrh", ldrh_t1},
  {"ldrh.w", ldrh_w},      {"ldrh reg", ldrh_reg}, {"ldrh pre", ldrh_pre},    {"ldrsh.w", ldrsh_w},
  {"ldrsh reg", ldrsh_reg}, {"ldrsh post", ldrsh_post}, {"ldrsh -1", ldrsh_neg}, {"ldrb.w", ldrb_w},
};

/* The stores: the value v to p (+ the form's offset). */
typedef uint8_t *(*Store)(uint8_t *p, uint32_t k, uint32_t v);

#define STORE(name, text)                                                                                           \
  __attribute__((noinline)) static uint8_t *name(uint8_t *p, uint32_t k, uint32_t v)                                 \
  {                                                                                                                  \
    __asm__ volatile(text : "+l"(p) : "l"(k), "l"(v) : "memory");                                                    \
    return p;                                                                                                        \
  }
STORE(str_t1, "str %2, [%0, #4]")
STORE(str_w, "str.w %2, [%0, #5]")
STORE(str_neg, "str %2, [%0, #-3]")
STORE(str_reg, "str %2, [%0, %1]")
STORE(str_reg_lsl, "str.w %2, [%0, %1, lsl #1]")
STORE(str_pre, "str %2, [%0, #3]!")
STORE(str_post, "str %2, [%0], #1")
STORE(strh_t1, "strh %2, [%0, #2]")
STORE(strh_w, "strh.w %2, [%0, #7]")
STORE(strh_reg, "strh %2, [%0, %1]")
STORE(strh_pre, "strh %2, [%0, #-1]!")
STORE(strh_post, "strh %2, [%0], #3")

struct StoreCase
{
  const char *name;
  Store store;
};
static const struct StoreCase stores[] = {
  {"str", str_t1},           {"str.w", str_w},       {"str -3", str_neg},     {"str reg", str_reg},
  {"str reg lsl", str_reg_lsl}, {"str pre", str_pre}, {"str post", str_post}, {"strh", strh_t1},
  {"strh.w", strh_w},        {"strh reg", strh_reg}, {"strh pre", strh_pre},  {"strh post", strh_post},
};

static uint8_t buffer[64] __attribute__((aligned(8)));

static void fill(uint8_t *p, uint32_t n, uint32_t seed)
{
  for (uint32_t i = 0; i < n; ++i)
    p[i] = (uint8_t)(seed + 0x11u * i + (i >> 3));
}

static uint32_t mix(uint32_t sum, uint32_t v) { return (sum ^ v) * 16777619u + (v >> 7); }

static uint32_t sum_of(const uint8_t *p, uint32_t n)
{
  uint32_t s = 0;
  for (uint32_t i = 0; i < n; ++i)
    s = mix(s, p[i]);
  return s;
}

/* Every load at offsets 4..11 of the buffer (each alignment twice), the
   first round printed, 200 rounds in the checksum. */
static void test_loads(void)
{
  fill(buffer, sizeof buffer, 0x80);
  for (unsigned c = 0; c < sizeof loads / sizeof loads[0]; ++c) {
    uint32_t sum = 0, first[8];
    uint32_t moved = 0;
    for (unsigned round = 0; round < 200; ++round)
      for (unsigned o = 0; o < 8; ++o) {
        const uint8_t *q = 0;
        const uint8_t *p = buffer + 8 + o;
        const uint32_t v = loads[c].load(p, 1 + (o & 3), &q);
        sum = mix(sum, v);
        moved = mix(moved, (uint32_t)(q - p));
        if (round == 0)
          first[o] = v;
      }
    printf("%-12s", loads[c].name);
    for (unsigned o = 0; o < 8; ++o)
      printf(" %08lx", (unsigned long)first[o]);
    printf(" sum %08lx base %08lx\n", (unsigned long)sum, (unsigned long)moved);
  }
}

static void test_stores(void)
{
  for (unsigned c = 0; c < sizeof stores / sizeof stores[0]; ++c) {
    uint32_t sum = 0, moved = 0;
    fill(buffer, sizeof buffer, 0x21);
    for (unsigned round = 0; round < 200; ++round)
      for (unsigned o = 0; o < 8; ++o) {
        uint8_t *p = buffer + 8 + o;
        uint8_t *q = stores[c].store(p, 1 + (o & 3), 0xC3B2A190u + round * 0x01010101u + o);
        moved = mix(moved, (uint32_t)(q - p));
        if (round == 0 && o == 7)
          sum = sum_of(buffer, sizeof buffer);
      }
    printf("%-12s first %08lx last %08lx base %08lx:", stores[c].name, (unsigned long)sum,
           (unsigned long)sum_of(buffer, sizeof buffer), (unsigned long)moved);
    for (unsigned i = 4; i < 28; ++i)
      printf(" %02x", buffer[i]);
    printf("\n");
  }
}

/* The last bytes of RAM: the last word, halfwords and words in the last
   three bytes' reach, stored and loaded again. */
static void test_ram_end(void)
{
  uint8_t *end = (uint8_t *)RAM_END;
  uint32_t sum = 0;
  for (unsigned round = 0; round < 100; ++round) {
    fill(end - 16, 16, round);
    const uint8_t *q;
    for (unsigned o = 1; o <= 8; ++o) {
      sum = mix(sum, ldr_t1(end - 4 - o - 4, 0, &q));
      sum = mix(sum, ldrh_t1(end - 2 - o - 2 + (o > 6 ? 6 : 0), 0, &q));
      sum = mix(sum, ldrsh_w(end - 2 - o, 0, &q));
    }
    strh_t1(end - 5, 0, 0xBEEFu + round);
    str_w(end - 5 - 5, 0, 0x10203040u + round);
    strh_w(end - 2 - 7, 0, 0x7788u);
    sum = mix(sum, sum_of(end - 16, 16));
  }
  printf("ram end faults %u sum %08lx:", faults, (unsigned long)sum);
  for (unsigned i = 16; i > 0; --i)
    printf(" %02x", end[-(int)i]);
  printf("\n");
}

/* CCR.UNALIGN_TRP set: each form faults (UsageFault UNALIGNED at the
   instruction) and changes neither its register nor its base; aligned they
   run.  Each is hot before the trap is set. */
static void test_trap(void)
{
  fill(buffer, sizeof buffer, 0x40);
  uint32_t sum = 0;
  const uint8_t *q;
  for (unsigned round = 0; round < 100; ++round)
    for (unsigned c = 0; c < sizeof loads / sizeof loads[0]; ++c)
      sum = mix(sum, loads[c].load(buffer + 16, 0, &q));
  SCS_WORD(CCR) |= 1u << 3;
  __asm__ volatile("dsb\nisb" ::: "memory");
  for (unsigned c = 0; c < sizeof loads / sizeof loads[0]; ++c) {
    const unsigned before = faults;
    const uint8_t *p = buffer + 17;
    fault_status = 0;
    const uint32_t v = loads[c].load(p, 2, &q);
    printf("trap %-12s faults %u cfsr %08lx at +%03lx value %08lx base %ld\n", loads[c].name, faults - before,
           (unsigned long)fault_status, (unsigned long)(faults != before ? fault_pc - ((uint32_t)loads[c].load & ~1u) : 0),
           (unsigned long)v, (long)(q - p));
    sum = mix(sum, loads[c].load(buffer + 16, 0, &q));
  }
  for (unsigned c = 0; c < sizeof stores / sizeof stores[0]; ++c) {
    const unsigned before = faults;
    uint8_t *p = buffer + 19;
    fill(buffer, sizeof buffer, 0x40);
    fault_status = 0;
    uint8_t *q2 = stores[c].store(p, 2, 0xFFFFFFFFu);
    printf("trap %-12s faults %u cfsr %08lx at +%03lx base %ld memory %08lx\n", stores[c].name, faults - before,
           (unsigned long)fault_status,
           (unsigned long)(faults != before ? fault_pc - ((uint32_t)stores[c].store & ~1u) : 0), (long)(q2 - p),
           (unsigned long)sum_of(buffer, sizeof buffer));
    fault_status = 0;
  }
  SCS_WORD(CCR) &= ~(1u << 3);
  __asm__ volatile("dsb\nisb" ::: "memory");
  printf("trap sum %08lx\n", (unsigned long)sum);
}

/* The transfers that fault when unaligned whatever CCR says. */
static void test_always_fault(void)
{
  static uint32_t words[4] = {0x11223344u, 0x55667788u, 0x99AABBCCu, 0xDDEEFF00u};
  uint8_t *p = (uint8_t *)words + 2;
  uint32_t a = 0x600DF00Du, b = 0x0BADCAFEu;
  unsigned before = faults;
  __asm__ volatile("ldrd %0, %1, [%2]" : "+&r"(a), "+&r"(b) : "r"(p) : "memory");
  printf("ldrd faults %u cfsr %08lx kept %08lx %08lx\n", faults - before, (unsigned long)fault_status,
         (unsigned long)a, (unsigned long)b);
  before = faults;
  __asm__ volatile("strd %0, %1, [%2]" : : "r"(a), "r"(b), "r"(p) : "memory");
  printf("strd faults %u cfsr %08lx words %08lx %08lx\n", faults - before, (unsigned long)fault_status,
         (unsigned long)words[0], (unsigned long)words[1]);
  before = faults;
  __asm__ volatile("ldm %2, {%0, %1}" : "+&l"(a), "+&l"(b) : "l"(p) : "memory");
  printf("ldm faults %u cfsr %08lx kept %08lx %08lx\n", faults - before, (unsigned long)fault_status,
         (unsigned long)a, (unsigned long)b);
  fault_status = 0;
}

/* Code in RAM, f: nop (0xbf00); movs r0, #imm (0x20xx); bx lr (0x4770),
   hot, then changed by an unaligned word store at its byte 1 (the nop's
   high byte, the immediate, the movs's high byte and the bx's low byte). */
static uint16_t ram_code[8] __attribute__((aligned(4)));

static void test_code_stores(void)
{
  ram_code[0] = 0xBF00;
  ram_code[1] = 0x2005;
  ram_code[2] = 0x4770;
  ram_code[3] = 0xBF00;
  __asm__ volatile("dsb\nisb" ::: "memory");
  uint32_t (*f)(void) = (uint32_t (*)(void))((uint32_t)&ram_code[0] | 1);
  uint8_t *at = (uint8_t *)ram_code + 1;
  uint32_t sum = 0;
  for (unsigned round = 0; round < 400; ++round) {
    sum = mix(sum, f());
    if (round % 80 == 79) {
      const uint32_t v = 0x70200000u | ((uint32_t)((ram_code[1] & 0xFF) + 1) << 8) | 0xBFu;
      __asm__ volatile("str.w %1, [%0]" : : "r"(at), "r"(v) : "memory");
    }
  }
  printf("code stores f %lu sum %08lx code %04x %04x %04x\n", (unsigned long)f(), (unsigned long)sum,
         ram_code[0], ram_code[1], ram_code[2]);
}

int main(void)
{
  SCS_WORD(SHCSR) |= 7u << 16; /* UsageFault, BusFault, MemManage enabled */
  test_loads();
  test_stores();
  test_ram_end();
  test_trap();
  test_always_fault();
  test_code_stores();
  /* newlib's string functions with every alignment of source and
     destination. */
  static char text[300], copy[300];
  uint32_t sum = 0;
  for (unsigned round = 0; round < 40; ++round)
    for (unsigned s = 0; s < 4; ++s)
      for (unsigned d = 0; d < 4; ++d) {
        fill((uint8_t *)text, sizeof text, round + s);
        text[200 + s] = 0;
        strcpy(copy + d, text + s);
        memmove(copy + d + 1, copy + d, 100 + round);
        memcpy(copy + 3 - d, text + s + 1, 150 - round);
        sum = mix(sum, (uint32_t)strlen(copy + d) + (uint32_t)memcmp(copy + d, text + s, 180) +
                         sum_of((const uint8_t *)copy, sizeof copy));
      }
  printf("strings sum %08lx\n", (unsigned long)sum);
  return 0;
}
#else
/* v6-M has none of the wide forms, and every unaligned access faults. */
int main(void)
{
  printf("no unaligned accesses on v6-M\n");
  return 0;
}
#endif
