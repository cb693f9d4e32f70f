// Random Thumb-2 programs run on the simulated Cortex-M machine on every
// path (compiled blocks, blocks by their handlers, cached and plain steps,
// runs cut at every length and at random lengths) and under qemu-system-arm;
// every register, the flags, FPSCR, the FP registers, a hash of the data
// touched and the exception counts must agree.
//
// Each program is a batch of cases.  A case loads a random state (core
// registers, APSR with Q and GE, FPSCR with DN/FZ/rounding, FP registers
// near the formats' edges) and runs a random body in a loop, long enough
// for its blocks to be compiled.  The forms: data processing with every
// shift (LR as a source, and SP where the architecture allows it: the
// base of ADD and SUB, CMP and CMN, and MOV's source), long multiplies,
// divides (divide-by-zero traps), the DSP
// multiplies, SIMD adds and saturations, CLZ/RBIT/REV*, bit fields, IT
// blocks with faults and SVCs inside and calls ending them, TBB/TBH,
// CBZ/CBNZ, forward branches, loads and stores of every size (unaligned
// too), LDM/STM, PUSH/POP, LDRD
// and STRD, stores into the running code, and the FP unit's arithmetic,
// conversions, compares, loads, stores and moves; LR as the index of
// loads and stores and as an operand or destination of the DSP and
// saturating forms, and functions that save only LR and return with
// LDR PC, [SP], #n.  The Cortex-M7 (qemu's
// mps2-an500) has a double-precision unit: its cases start with d0-d15
// (s0-s31, which every case prints) near the double format's edges and
// add the F64 forms (arithmetic, conversions to and from single and half
// precision, integers and fixed point, compares, VMOV, VLDR/VSTR, VLDM/VSTM,
// VPUSH/VPOP of D registers, and FPv5's VSEL, VMAXNM, VRINT and VCVTA).
//
// MORVALEN_RANDOM_THUMB_BATCHES sets the number of programs per machine
// (default a few), MORVALEN_RANDOM_THUMB_SEED the first seed and
// MORVALEN_RANDOM_THUMB_MINIMISE=1 shrinks a failing case to the fewest
// forms that still show the difference.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "CM3BaseSimulator.h"
#include "SimulatorAssembler.h"
#include "SimulatorProgramRunner.h"
#include "SimulatorTestMemory.h"

using namespace simtest;

namespace {

#ifndef ARMISA_GCC
#define ARMISA_GCC ""
#endif
#ifndef ARMISA_OBJCOPY
#define ARMISA_OBJCOPY ""
#endif

struct Machine
{
  const char *name;
  int architecture;
  int coreType;
  bool hasFPU;
  bool dsp;  // v7E-M DSP instructions
  bool fpv5; // FPv5 additions (VSEL, VMAXNM, VRINT, VCVTA...)
  bool v8m;  // v8-M Mainline additions (load-acquire, store-release)
  bool dp;   // a double-precision unit (F64 data processing)
  uint32_t codeBase;
  uint32_t ramBase;
  const char *qemuMachine;
  const char *flags;
};

const Machine kMachines[] = {
  {"m3", v7M, 16, false, false, false, false, false, 0x00000000, 0x20000000, "mps2-an385", "-mcpu=cortex-m3"},
  {"m4f", v7EM, 17, true, true, false, false, false, 0x00000000, 0x20000000, "mps2-an386",
   "-mcpu=cortex-m4 -mfloat-abi=hard -mfpu=fpv4-sp-d16"},
  {"m33f", v8M_Mainline, 27, true, true, true, true, false, 0x10000000, 0x38000000, "mps2-an505",
   "-mcpu=cortex-m33 -mfloat-abi=hard -mfpu=fpv5-sp-d16"},
  // qemu's Cortex-M7 has the double-precision FPv5 unit (MVFR0 0x10110221,
  // MVFR2 0x40); the board's memory at 0 and 0x20000000 as the AN385's.
  {"m7", v7EM, 18, true, true, true, false, true, 0x00000000, 0x20000000, "mps2-an500",
   "-mcpu=cortex-m7 -mfloat-abi=hard -mfpu=fpv5-d16"},
};

void PrintTo(const Machine &m, std::ostream *out) { *out << m.name; }

// The C side of every program: start-up, the exception handlers, and the
// driver that runs each case and prints what it left.
const char *const kHarness = R"(
#include <stdint.h>
extern uint32_t __stack_top, __data_load, __data_start, __data_end, __bss_start, __bss_end;
extern void (*const case_table[])(void);
extern const uint32_t case_count;
uint32_t out[64];
uint8_t scratch[4096] __attribute__((aligned(8)));
volatile uint32_t fault_count, svc_count, hardfault_count, systick_count;
void SysTick_Handler(void) { ++systick_count; }

static int semihost(int op, const void *arg)
{
  register int r0 __asm__("r0") = op;
  register const void *r1 __asm__("r1") = arg;
  __asm__ volatile("bkpt 0xab" : "+r"(r0) : "r"(r1) : "memory");
  return r0;
}

__attribute__((used)) static void fault_body(uint32_t *frame)
{
  ++fault_count;
  const uint16_t first = *(const volatile uint16_t *)frame[6];
  frame[6] += first >= 0xE800 ? 4 : 2;
  uint32_t it = ((frame[7] >> 8) & 0xFC) | ((frame[7] >> 25) & 3);
  if (it) {
    it = (it & 7) == 0 ? 0 : (it & 0xE0) | ((it << 1) & 0x1F);
    frame[7] = (frame[7] & ~0x0600FC00u) | ((it & 0xFC) << 8) | ((it & 3) << 25);
  }
}
__attribute__((naked)) void UsageFault_Handler(void) { __asm__ volatile("tst lr, #4\n ite eq\n mrseq r0, msp\n mrsne r0, psp\n b fault_body\n"); }
__attribute__((used)) static void svc_body(uint32_t *frame)
{
  ++svc_count;
  frame[0] = frame[0] * 3 + 1;
}
__attribute__((naked)) void SVC_Handler(void) { __asm__ volatile("tst lr, #4\n ite eq\n mrseq r0, msp\n mrsne r0, psp\n b svc_body\n"); }
__attribute__((used)) static void hardfault_body(uint32_t *frame)
{
  ++hardfault_count;
  const uint16_t first = *(const volatile uint16_t *)frame[6];
  frame[6] += first >= 0xE800 ? 4 : 2;
}
__attribute__((naked)) void HardFault_Handler(void) { __asm__ volatile("tst lr, #4\n ite eq\n mrseq r0, msp\n mrsne r0, psp\n b hardfault_body\n"); }

static void exit_program(void)
{
  semihost(0x18, (const void *)0x20026);
  for (;;) {
  }
}
void Default_Handler(void)
{
  semihost(0x04, "unexpected exception\n");
  exit_program();
}

static char line[64 * 12 + 64];
static int put(int n, uint32_t v)
{
  for (int i = 7; i >= 0; --i)
    line[n++] = "0123456789abcdef"[(v >> (4 * i)) & 15];
  line[n++] = ' ';
  return n;
}

int main(void)
{
  for (uint32_t c = 0; c < case_count; ++c) {
    uint32_t seed = 0x9E3779B9u * (c + 1);
    for (int i = 0; i < 4096; ++i) {
      seed = seed * 1664525u + 1013904223u;
      scratch[i] = (uint8_t)(seed >> 24);
    }
    fault_count = svc_count = hardfault_count = 0;
    case_table[c]();
    uint32_t hash = 2166136261u;
    for (int i = 0; i < 4096; ++i)
      hash = (hash ^ scratch[i]) * 16777619u;
    int n = 0;
    line[n++] = 'c';
    n = put(n, c);
    for (int i = 0; i < (CASE_WORDS); ++i)
      n = put(n, out[i]);
    n = put(n, hash);
    n = put(n, fault_count);
    n = put(n, svc_count);
    n = put(n, hardfault_count);
    n = put(n, systick_count);
    line[n++] = '\n';
    line[n] = 0;
    semihost(0x04, line);
  }
  return 0;
}

void Reset_Handler(void)
{
  uint32_t *src = &__data_load, *dst = &__data_start;
  while (dst < &__data_end)
    *dst++ = *src++;
  for (dst = &__bss_start; dst < &__bss_end;)
    *dst++ = 0;
#if HAS_FPU
  *(volatile uint32_t *)0xE000ED88 |= 0xF << 20;
#endif
  /* Divide-by-zero traps on, unaligned accesses allowed, UsageFault enabled. */
  *(volatile uint32_t *)0xE000ED14 = (*(volatile uint32_t *)0xE000ED14 | 0x10) & ~8u;
  *(volatile uint32_t *)0xE000ED24 |= 1u << 18;
#ifdef SYSTICK_RELOAD
  /* SysTick on the processor clock, interrupting the cases now and then. */
  *(volatile uint32_t *)0xE000E014 = SYSTICK_RELOAD;
  *(volatile uint32_t *)0xE000E018 = 0;
  *(volatile uint32_t *)0xE000E010 = 7;
#endif
  __asm__ volatile("dsb\nisb");
  main();
  exit_program();
}

__attribute__((section(".vectors"), used)) void (*const vectors[16])(void) = {
  (void (*)(void))&__stack_top, Reset_Handler, Default_Handler, HardFault_Handler, Default_Handler,
  Default_Handler, UsageFault_Handler, 0, 0, 0, 0, SVC_Handler, Default_Handler, 0, Default_Handler, SysTick_Handler,
};
)";

const char *const kLinkerScript = R"(
MEMORY
{
  CODE (rwx) : ORIGIN = CODE_BASE, LENGTH = 1M
  RAM (rwx) : ORIGIN = RAM_BASE, LENGTH = 64K
}
SECTIONS
{
  .text : { KEEP(*(.vectors)) *(.text*) *(.rodata*) . = ALIGN(4); } > CODE
  __data_load = LOADADDR(.data);
  .data : { __data_start = .; *(.data*) . = ALIGN(4); __data_end = .; } > RAM AT > CODE
  .bss (NOLOAD) : { __bss_start = .; *(.bss*) *(COMMON) . = ALIGN(4); __bss_end = .; } > RAM
  __stack_top = ORIGIN(RAM) + LENGTH(RAM);
  /DISCARD/ : { *(.ARM.exidx*) *(.ARM.attributes) *(.comment) }
}
)";

// The size of the RAM region our runs give the machine (qemu's is larger).
constexpr uint32_t kOurRAMSize = 0x200000;

// Words a case leaves in out[]: r0-r12, APSR, FPSCR, s0-s31, SP.
constexpr int kCaseWords = 13 + 1 + 1 + 32 + 1;

const char *const kConditions[] = {"eq", "ne", "cs", "cc", "mi", "pl", "vs", "vc",
                                   "hi", "ls", "ge", "lt", "gt", "le"};

// One random case: its initial state and its body, a list of forms (each
// some lines of assembler that stand alone).
struct Case
{
  std::vector<uint32_t> init; // r0-r9, r11, r12, APSR, FPSCR, s0-s31
  std::vector<std::string> forms;
  int iterations = 80;
};

class Generator
{
public:
  Generator(const Machine &m, uint32_t seed, bool withSP = false, bool withEdges = false)
    : machine(m), rng(seed), operandRng(seed ^ 0x5EEDu), spOperandRng(seed ^ 0x5BA5Eu), lrFormRng(seed ^ 0x1EAFu),
      spForms(withSP), edgeForms(withEdges)
  {
  }

  Case makeCase(int index)
  {
    caseIndex = index;
    Case c;
    for (int i = 0; i < 12; ++i)
      c.init.push_back(word());
    uint32_t apsr = rng() & 0xF8000000u;
    if (machine.dsp)
      apsr |= rng() & 0x000F0000u;
    c.init.push_back(apsr);
    // FPSCR: AHP, DN, FZ and the rounding mode at random, the flags too.
    c.init.push_back(machine.hasFPU ? (rng() & 0xF7C0009Fu) : 0);
    if (machine.dp) {
      // d0-d15 mostly near the double format's edges, some pairs of singles.
      for (int i = 0; i < 16; ++i) {
        if (chance(30)) {
          c.init.push_back(floatWord());
          c.init.push_back(floatWord());
        } else {
          const uint64_t v = doubleWord();
          c.init.push_back(uint32_t(v));
          c.init.push_back(uint32_t(v >> 32));
        }
      }
    } else {
      for (int i = 0; i < 32; ++i)
        c.init.push_back(floatWord());
    }
    // (One case in ten has a long body, whose straight runs outlast a
    // block.)
    const int forms = chance(10) ? 150 + pick(150) : 8 + pick(40);
    for (int i = 0; i < forms; ++i)
      c.forms.push_back(form());
    c.iterations = 70 + pick(40);
    return c;
  }

private:
  uint32_t pick(uint32_t n) { return n ? uint32_t(rng() % n) : 0; }
  bool chance(int percent) { return int(pick(100)) < percent; }

  uint32_t word()
  {
    static const uint32_t kEdges[] = {0,          1,          2,          0x7FFFFFFF, 0x80000000, 0xFFFFFFFF,
                                      0xFFFFFFFE, 0x8000,     0x7FFF,     0xFFFF8000, 0xFFFF,     0x80,
                                      0x7F,       0xFF,       0x10000,    0x80008000, 0x7FFF7FFF, 0x80808080,
                                      0x7F7F7F7F, 0xFFFF0000, 0x0000FFFF, 31,         32,         33};
    switch (pick(4)) {
    case 0: return kEdges[pick(sizeof kEdges / sizeof *kEdges)];
    case 1: return uint32_t(rng()) & (0xFFFFFFFFu >> pick(32));
    default: return uint32_t(rng());
    }
  }

  uint32_t floatWord()
  {
    static const uint32_t kEdges[] = {
      0x00000000, 0x80000000, 0x00000001, 0x807FFFFF, 0x007FFFFF, 0x00800000, 0x80800000, 0x3F800000,
      0xBF800000, 0x7F7FFFFF, 0xFF7FFFFF, 0x7F800000, 0xFF800000, 0x7FC00000, 0xFFC00001, 0x7FA00000,
      0xFF812345, 0x7F800001, 0x7FFFFFFF, 0x4B000000, 0x4F000000, 0xCF000000, 0x3F000000, 0x3FC00000,
      0x40200000, 0xC0200000, 0x4F800000, 0x5F000000, 0x34000000, 0x00400000, 0x33800000, 0x477FE000,
      0x47800000, 0x387FC000, 0x38800000, 0x3EAAAAAB, 0x4EFFFFFF, 0xCF000001, 0x3F7FFFFF, 0x3F800001};
    switch (pick(3)) {
    case 0: return kEdges[pick(sizeof kEdges / sizeof *kEdges)];
    case 1: return (uint32_t(rng()) & 0x807FFFFFu) | ((0x60u + pick(0x40)) << 23); // near 1.0
    default: return uint32_t(rng());
    }
  }

  uint64_t doubleWord()
  {
    static const uint64_t kEdges[] = {
      0x0000000000000000, 0x8000000000000000, 0x0000000000000001, 0x800FFFFFFFFFFFFF, 0x000FFFFFFFFFFFFF,
      0x0008000000000000, 0x0010000000000000, 0x8010000000000000, 0x3FF0000000000000, 0xBFF0000000000000,
      0x7FEFFFFFFFFFFFFF, 0xFFEFFFFFFFFFFFFF, 0x7FF0000000000000, 0xFFF0000000000000, 0x7FF8000000000000,
      0xFFF8000000000001, 0x7FF4000000000000, 0x7FF0000000000001, 0xFFF0000012345678, 0x7FFFFFFFFFFFFFFF,
      0x7FF7FFFFFFFFFFFF, 0xFFFC00000000ABCD,
      // Near the 32-bit integers' limits, halves, and exact integers.
      0x41E0000000000000, 0xC1E0000000000000, 0x41DFFFFFFFC00000, 0x41DFFFFFFFE00000, 0x41DFFFFFFFF00000,
      0xC1E0000000100000, 0xC1E0000000200000, 0x41F0000000000000, 0x41EFFFFFFFE00000, 0x41EFFFFFFFF00000,
      0xBFE0000000000000, 0xBFEFFFFFFFFFFFFF, 0x3FE0000000000000, 0x3FF8000000000000, 0x4004000000000000,
      0xC004000000000000, 0x4330000000000000, 0x4340000000000000, 0x432FFFFFFFFFFFFF, 0x3FEFFFFFFFFFFFFF,
      0x3FF0000000000001, 0x40DFFFC000000000, 0x40E0000000000000, 0xC0E0000000000000, 0x40EFFFE000000000,
      // Near the single and half formats' limits (conversions).
      0x47EFFFFFE0000000, 0x47EFFFFFF0000000, 0x47EFFFFFF0000001, 0x47F0000000000000, 0x3810000000000000,
      0x380FFFFFF0000000, 0x36A0000000000000, 0x3690000000000000, 0x3690000000000001, 0xC7EFFFFFFFFFFFFF,
      0x40EFFC0000000000, 0x40EFFE0000000000, 0x40EFFDFFFFFFFFFF, 0x40F0000000000000, 0x40FFFC0000000000,
      0x40FFFE0000000000, 0x3E70000000000000, 0x3E60000000000000, 0x3E60000000000001, 0x3F10000000000000,
      0x3F0FF80000000000, 0x7FF0000000001000, 0x7FF8000000002000};
    switch (pick(4)) {
    case 0:
    case 1: return kEdges[pick(sizeof kEdges / sizeof *kEdges)];
    case 2: {
      // Near 1.0, near the integer and fixed-point ranges, or denormal.
      const uint64_t bits = (uint64_t(rng()) << 32 | rng()) & 0x800FFFFFFFFFFFFFull;
      static const uint32_t kExponents[] = {0x3F0, 0x41C, 0x400, 0x3C0, 0x000, 0x7FF, 0x380, 0x360};
      const uint32_t base = kExponents[pick(8)];
      const uint32_t e = base == 0 || base == 0x7FF ? base : base + pick(0x40);
      return bits | uint64_t(e) << 52;
    }
    default: return uint64_t(rng()) << 32 | rng();
    }
  }

  // Registers a form may write: all but r10 (the data pointer), SP, LR and PC.
  std::string reg() { return regName(anyReg()); }
  int anyReg()
  {
    static const int kRegs[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12};
    return kRegs[pick(12)];
  }
  int lowReg() { return int(pick(8)); }
  static std::string regName(int r) { return "r" + std::to_string(r); }
  std::string sreg() { return "s" + std::to_string(pick(32)); }
  std::string dreg() { return "d" + std::to_string(pick(16)); }
  std::string label(const char *what) { return ".L" + std::string(what) + std::to_string(caseIndex) + "_" + std::to_string(++labels); }
  std::string cond() { return kConditions[pick(14)]; }

  std::string shift()
  {
    switch (pick(6)) {
    case 0: return "";
    case 1: return ", lsl #" + std::to_string(pick(32));
    case 2: return ", lsr #" + std::to_string(1 + pick(32));
    case 3: return ", asr #" + std::to_string(1 + pick(32));
    case 4: return ", ror #" + std::to_string(1 + pick(31));
    default: return ", rrx";
    }
  }

  // A Thumb-2 modified immediate.
  std::string modifiedImmediate()
  {
    const uint32_t b = pick(256);
    uint32_t v;
    switch (pick(5)) {
    case 0: v = b; break;
    case 1: v = b | (b << 16); break;
    case 2: v = (b << 8) | (b << 24); break;
    case 3: v = b * 0x01010101u; break;
    default: {
      const uint32_t rot = 8 + pick(24);
      const uint32_t x = 0x80 | b;
      v = (x >> rot) | (x << (32 - rot));
    }
    }
    return "#" + std::to_string(v);
  }

  // An instruction that may stand in an IT block (cc is its condition, or
  // empty outside one): data processing, multiplies, loads and stores.
  std::string conditional(const std::string &cc, bool inIT)
  {
    const std::string d = reg(), n = reg(), m = reg();
    static const char *const kDataOps[] = {"add", "adc", "sub", "sbc", "rsb", "and", "orr", "eor", "bic", "orn"};
    static const char *const kShiftOps[] = {"lsl", "lsr", "asr", "ror"};
    static const char *const kLoads[] = {"ldr", "ldrh", "ldrsh", "ldrb", "ldrsb", "str", "strh", "strb"};
    const int doubleKinds = machine.dp ? 14 : 0;
    const int kinds = 20 + (machine.dsp ? 8 : 0) + (machine.hasFPU ? 10 : 0) + (inIT ? 3 : 0) + doubleKinds;
    int k = int(pick(kinds));
    if (k >= kinds - doubleKinds)
      return doubleForm(cc, inIT, k - (kinds - doubleKinds));
    if (!machine.dsp && k >= 20)
      k += 8;
    if (!machine.hasFPU && k >= 28)
      k += 10;
    const std::string s = chance(50) ? "s" : "";
    switch (k) {
    case 0:
    case 1: {
      return orSP(std::string(kDataOps[pick(10)]) + s + cc + " " + d + ", " + n + ", " + m + shift());
    }
    case 2: return orSP(std::string(kDataOps[pick(10)]) + s + cc + " " + d + ", " + n + ", " + modifiedImmediate());
    case 3: return std::string(kShiftOps[pick(4)]) + s + cc + ".w " + d + ", " + orLR(n) + ", " + orLR(m);
    case 4: {
      // The 16-bit forms outside IT blocks set flags; inside they do not.
      const std::string ld = regName(lowReg()), lm = regName(lowReg());
      static const char *const k16[] = {"lsl", "lsr", "asr", "ror", "adc", "sbc", "and", "orr", "eor", "bic", "mul"};
      return std::string(k16[pick(11)]) + (inIT ? "" : "s") + cc + " " + ld + ", " + ld + ", " + lm;
    }
    case 5: {
      static const char *const kMoves[] = {"mov", "mvn"};
      if (chance(50))
        return orSP(std::string(kMoves[pick(2)]) + s + cc + " " + d + ", " + m + shift());
      return std::string(kMoves[pick(2)]) + s + cc + " " + d + ", " + modifiedImmediate();
    }
    case 6: {
      static const char *const kCompares[] = {"cmp", "cmn", "tst", "teq"};
      return orSP(std::string(kCompares[pick(4)]) + cc + " " + n + ", " + (chance(50) ? m + shift() : modifiedImmediate()));
    }
    case 7:
      switch (pick(4)) {
      case 0: return "mul" + cc + " " + d + ", " + orLR(n) + ", " + orLR(m);
      case 1: return std::string(chance(50) ? "mla" : "mls") + cc + " " + d + ", " + orLR(n) + ", " + orLR(m) + ", " + reg();
      case 2: return divide(cc, inIT, d, n, m);
      default: {
        int lo = anyReg(), hi = anyReg();
        while (hi == lo)
          hi = anyReg();
        static const char *const kLong[] = {"umull", "smull", "umlal", "smlal"};
        return std::string(kLong[pick(4)]) + cc + " " + regName(lo) + ", " + regName(hi) + ", " + n + ", " + m;
      }
      }
    case 8:
      switch (pick(6)) {
      case 0: return "clz" + cc + " " + d + ", " + orLR(m);
      case 1: return "rbit" + cc + " " + d + ", " + orLR(m);
      case 2: return "rev" + cc + " " + d + ", " + orLR(m);
      case 3: return "rev16" + cc + " " + d + ", " + orLR(m);
      case 4: return "revsh" + cc + " " + d + ", " + orLR(m);
      default: {
        static const char *const kExtends[] = {"sxtb", "sxth", "uxtb", "uxth"};
        return std::string(kExtends[pick(4)]) + cc + " " + d + ", " + orLR(m) + (chance(50) ? "" : ", ror #" + std::to_string(8 * (1 + pick(3))));
      }
      }
    case 9: {
      const uint32_t lsb = pick(32), width = 1 + pick(32 - lsb);
      switch (pick(4)) {
      case 0: return "bfi" + cc + " " + d + ", " + orLR(m) + ", #" + std::to_string(lsb) + ", #" + std::to_string(width);
      case 1: return "bfc" + cc + " " + d + ", #" + std::to_string(lsb) + ", #" + std::to_string(width);
      case 2: return "ubfx" + cc + " " + d + ", " + orLR(m) + ", #" + std::to_string(lsb) + ", #" + std::to_string(width);
      default: return "sbfx" + cc + " " + d + ", " + orLR(m) + ", #" + std::to_string(lsb) + ", #" + std::to_string(width);
      }
    }
    case 10:
      if (chance(50))
        return "movw" + cc + " " + d + ", #" + std::to_string(pick(65536));
      return "movt" + cc + " " + d + ", #" + std::to_string(pick(65536));
    case 11:
      if (chance(50))
        return std::string("ssat") + cc + " " + d + ", #" + std::to_string(1 + pick(32)) + ", " + m + (chance(50) ? ", lsl #" + std::to_string(pick(32)) : ", asr #" + std::to_string(1 + pick(31)));
      return std::string("usat") + cc + " " + d + ", #" + std::to_string(pick(32)) + ", " + m + (chance(50) ? ", lsl #" + std::to_string(pick(32)) : ", asr #" + std::to_string(1 + pick(31)));
    case 12:
    case 13:
    case 14: {
      // Loads and stores through r10 (the middle of the scratch data):
      // immediate offsets (odd ones too), register offsets, writeback.
      const std::string op = kLoads[pick(8)];
      const bool halfOrByte = op != "ldr" && op != "str";
      switch (pick(4)) {
      case 0: return op + cc + " " + d + ", [r10, #-" + std::to_string(1 + pick(255)) + "]";
      case 1: return op + cc + " " + d + ", [r10, #" + std::to_string(pick(1000)) + "]";
      case 2: {
        // An index made safe first (the IT block takes two instructions).
        if (inIT)
          return op + cc + " " + d + ", [r10, #" + std::to_string(4 * pick(200)) + "]";
        std::string t = reg();
        return "ubfx " + t + ", " + m + ", #" + std::to_string(pick(20)) + ", #9\n  " + op + " " + d + ", [r10, " + t + (halfOrByte && chance(50) ? "" : ", lsl #" + std::to_string(pick(2))) + "]";
      }
      default: {
        // Writeback through a copy of r10, never the register loaded.
        if (inIT)
          return op + cc + " " + d + ", [r10, #-" + std::to_string(pick(255)) + "]";
        int b = anyReg();
        while (regName(b) == d)
          b = anyReg();
        const std::string base = regName(b);
        const int off = int(pick(510)) - 255;
        return "add " + base + ", r10, #" + std::to_string(pick(800)) + "\n  " + op + " " + d + ", [" + base + (chance(50) ? ", #" + std::to_string(off) + "]!" : "], #" + std::to_string(off));
      }
      }
    }
    case 15: {
      // LDRD/STRD at word-aligned offsets; unaligned ones fault (skipped).
      int t = anyReg(), t2 = anyReg();
      while (t2 == t)
        t2 = anyReg();
      const std::string op = chance(50) ? "ldrd" : "strd";
      return op + cc + " " + regName(t) + ", " + regName(t2) + ", [r10, #" + std::to_string(4 * (int(pick(200)) - 100)) + "]";
    }
    case 16: {
      static const char *const kLongOps[] = {"umaal", "umull", "smlal"};
      int lo = anyReg(), hi = anyReg();
      while (hi == lo)
        hi = anyReg();
      return std::string(kLongOps[pick(machine.dsp ? 3 : 2) + (machine.dsp ? 0 : 1)]) + cc + " " + regName(lo) + ", " + regName(hi) + ", " + n + ", " + m;
    }
    case 17: return orSP("add" + s + cc + ".w " + d + ", " + n + ", " + modifiedImmediate());
    case 18: return orSP(std::string(chance(50) ? "addw" : "subw") + cc + " " + d + ", " + n + ", #" + std::to_string(pick(4096)));
    case 19: return std::string(chance(50) ? "adc" : "sbc") + s + cc + " " + d + ", " + n + ", " + m + shift();
    // DSP
    case 20: {
      static const char *const kHalves[] = {"bb", "bt", "tb", "tt"};
      const std::string hh = kHalves[pick(4)];
      switch (pick(4)) {
      case 0: return "smul" + hh + cc + " " + d + ", " + n + ", " + m;
      case 1: return "smla" + hh + cc + " " + d + ", " + n + ", " + m + ", " + reg();
      case 2:
        if (chance(50))
          return "smulw" + hh.substr(1) + cc + " " + d + ", " + n + ", " + m;
        return "smlaw" + hh.substr(1) + cc + " " + d + ", " + n + ", " + m + ", " + reg();
      default: {
        int lo = anyReg(), hi = anyReg();
        while (hi == lo)
          hi = anyReg();
        return "smlal" + hh + cc + " " + regName(lo) + ", " + regName(hi) + ", " + n + ", " + m;
      }
      }
    }
    case 21: {
      static const char *const kDual[] = {"smuad", "smuadx", "smusd", "smusdx", "smmul", "smmulr"};
      static const char *const kDualAcc[] = {"smlad", "smladx", "smlsd", "smlsdx", "smmla", "smmlar", "smmls", "smmlsr", "smlawb", "smlawt"};
      if (chance(40))
        return std::string(kDual[pick(6)]) + cc + " " + d + ", " + n + ", " + m;
      return std::string(kDualAcc[pick(10)]) + cc + " " + d + ", " + n + ", " + m + ", " + reg();
    }
    case 22: {
      static const char *const kLongDual[] = {"smlald", "smlaldx", "smlsld", "smlsldx"};
      int lo = anyReg(), hi = anyReg();
      while (hi == lo)
        hi = anyReg();
      return std::string(kLongDual[pick(4)]) + cc + " " + regName(lo) + ", " + regName(hi) + ", " + n + ", " + m;
    }
    case 23:
    case 24: {
      static const char *const kPrefix[] = {"s", "q", "sh", "u", "uq", "uh"};
      static const char *const kOps[] = {"add16", "sub16", "add8", "sub8", "asx", "sax"};
      return std::string(kPrefix[pick(6)]) + kOps[pick(6)] + cc + " " + d + ", " + n + ", " + m;
    }
    case 25: {
      static const char *const kSat[] = {"qadd", "qsub", "qdadd", "qdsub"};
      if (chance(60))
        return std::string(kSat[pick(4)]) + cc + " " + d + ", " + n + ", " + m;
      if (chance(50))
        return "ssat16" + cc + " " + d + ", #" + std::to_string(1 + pick(16)) + ", " + m;
      return "usat16" + cc + " " + d + ", #" + std::to_string(pick(16)) + ", " + m;
    }
    case 26:
      switch (pick(5)) {
      case 0: return "sel" + cc + " " + d + ", " + n + ", " + m;
      case 1:
        if (chance(50))
          return "usad8" + cc + " " + d + ", " + n + ", " + m;
        return "usada8" + cc + " " + d + ", " + n + ", " + m + ", " + reg();
      case 2: return "pkhbt" + cc + " " + d + ", " + n + ", " + m + (chance(50) ? "" : ", lsl #" + std::to_string(pick(32)));
      case 3: return "pkhtb" + cc + " " + d + ", " + n + ", " + m + ", asr #" + std::to_string(1 + pick(32));
      default: {
        static const char *const kExt[] = {"sxtab", "sxtah", "sxtab16", "uxtab", "uxtah", "uxtab16", "sxtb16", "uxtb16"};
        const std::string op = kExt[pick(8)];
        const std::string rot = chance(50) ? "" : ", ror #" + std::to_string(8 * (1 + pick(3)));
        if (op == "sxtb16" || op == "uxtb16")
          return op + cc + " " + d + ", " + m + rot;
        return op + cc + " " + d + ", " + n + ", " + m + rot;
      }
      }
    case 27:
      return "mrs" + cc + " " + d + ", apsr";
    // FP unit
    case 28:
    case 29:
    case 30: {
      static const char *const kArith[] = {"vadd", "vsub", "vmul", "vdiv", "vnmul", "vmla", "vmls", "vnmla", "vnmls", "vfma", "vfms", "vfnma", "vfnms"};
      return std::string(kArith[pick(13)]) + cc + ".f32 " + sreg() + ", " + sreg() + ", " + sreg();
    }
    case 31: {
      static const char *const kUnary[] = {"vabs", "vneg", "vsqrt", "vmov"};
      return std::string(kUnary[pick(4)]) + cc + ".f32 " + sreg() + ", " + sreg();
    }
    case 32: {
      static const char *const kCvt[] = {"vcvt.s32.f32", "vcvt.u32.f32", "vcvtr.s32.f32", "vcvtr.u32.f32", "vcvt.f32.s32", "vcvt.f32.u32",
                                         "vcvtb.f16.f32", "vcvtt.f16.f32", "vcvtb.f32.f16", "vcvtt.f32.f16"};
      const std::string op = kCvt[pick(10)];
      return op.substr(0, op.find('.')) + cc + op.substr(op.find('.')) + " " + sreg() + ", " + sreg();
    }
    case 33: {
      // Fixed point: the register is both source and destination.
      static const char *const kFixed[] = {"s16", "u16", "s32", "u32"};
      const std::string t = kFixed[pick(4)];
      const uint32_t size = t[1] == '1' ? 16 : 32;
      const std::string r = sreg();
      const std::string bits = std::to_string(1 + pick(size));
      if (chance(50))
        return "vcvt" + cc + ".f32." + t + " " + r + ", " + r + ", #" + bits;
      return "vcvt" + cc + "." + t + ".f32 " + r + ", " + r + ", #" + bits;
    }
    case 34: {
      const std::string op = chance(50) ? "vcmp" : "vcmpe";
      const std::string rhs = chance(25) ? "#0" : sreg();
      if (inIT)
        return op + cc + ".f32 " + sreg() + ", " + rhs;
      return op + ".f32 " + sreg() + ", " + rhs + "\n  vmrs APSR_nzcv, fpscr";
    }
    case 35:
      switch (pick(5)) {
      case 0: return "vmov" + cc + " " + sreg() + ", " + m;
      case 1: return "vmov" + cc + " " + d + ", " + sreg();
      case 2: {
        int t = anyReg(), t2 = anyReg();
        while (t2 == t)
          t2 = anyReg();
        const uint32_t s0 = pick(31);
        return "vmov" + cc + " " + regName(t) + ", " + regName(t2) + ", s" + std::to_string(s0) + ", s" + std::to_string(s0 + 1);
      }
      case 3: {
        const uint32_t s0 = pick(31);
        return "vmov" + cc + " s" + std::to_string(s0) + ", s" + std::to_string(s0 + 1) + ", " + n + ", " + m;
      }
      default: {
        int t = anyReg(), t2 = anyReg();
        while (t2 == t)
          t2 = anyReg();
        if (chance(50))
          return "vmov" + cc + " " + regName(t) + ", " + regName(t2) + ", d" + std::to_string(pick(16));
        return "vmov" + cc + " d" + std::to_string(pick(16)) + ", " + n + ", " + m;
      }
      }
    case 36: {
      // An encodable immediate: +-(16..31)/16 * 2^(-3..4).
      const uint32_t mant = 16 + pick(16);
      const int e = int(pick(8)) - 3;
      double v = mant / 16.0 * (e >= 0 ? double(1 << e) : 1.0 / double(1 << -e));
      char text[32];
      std::snprintf(text, sizeof text, "%s%.7g", chance(50) ? "-" : "", v);
      return "vmov" + cc + ".f32 " + sreg() + ", #" + text;
    }
    case 37:
      switch (pick(4)) {
      case 0: return "vldr" + cc + " " + sreg() + ", [r10, #" + std::to_string(4 * (int(pick(200)) - 100)) + "]";
      case 1: return "vstr" + cc + " " + sreg() + ", [r10, #" + std::to_string(4 * (int(pick(200)) - 100)) + "]";
      case 2: return "vldr" + cc + " d" + std::to_string(pick(16)) + ", [r10, #" + std::to_string(4 * (int(pick(200)) - 100)) + "]";
      default:
        if (chance(50))
          return "vstr" + cc + " d" + std::to_string(pick(16)) + ", [r10, #" + std::to_string(4 * (int(pick(200)) - 100)) + "]";
        return "vmrs" + cc + " " + d + ", fpscr";
      }
    // Inside IT blocks only: traps, faults and calls.
    case 38: return divide(cc, inIT, d, n, m);
    case 39: return "svc" + cc + " #" + std::to_string(pick(256));
    default: {
      int t = anyReg(), t2 = anyReg();
      while (t2 == t)
        t2 = anyReg();
      return std::string(chance(50) ? "ldrd" : "strd") + cc + " " + regName(t) + ", " + regName(t2) + ", [r10, #" + std::to_string(4 * pick(50)) + "]";
    }
    }
  }

  // A form of the double-precision unit (kind 0-13), conditional in an IT
  // block.
  std::string doubleForm(const std::string &cc, bool inIT, int kind)
  {
    switch (kind) {
    case 0:
    case 1:
    case 2:
    case 3: {
      static const char *const kArith[] = {"vadd", "vsub", "vmul", "vdiv", "vnmul", "vmla", "vmls", "vnmla", "vnmls", "vfma", "vfms", "vfnma", "vfnms"};
      return std::string(kArith[pick(13)]) + cc + ".f64 " + dreg() + ", " + dreg() + ", " + dreg();
    }
    case 4: {
      static const char *const kUnary[] = {"vabs", "vneg", "vsqrt", "vsqrt", "vmov"};
      return std::string(kUnary[pick(5)]) + cc + ".f64 " + dreg() + ", " + dreg();
    }
    case 5: {
      const std::string op = chance(50) ? "vcmp" : "vcmpe";
      const std::string rhs = chance(25) ? "#0" : dreg();
      if (inIT)
        return op + cc + ".f64 " + dreg() + ", " + rhs;
      return op + ".f64 " + dreg() + ", " + rhs + "\n  vmrs APSR_nzcv, fpscr";
    }
    case 6:
    case 7: {
      switch (pick(8)) {
      case 0: return "vcvt" + cc + ".f64.f32 " + dreg() + ", " + sreg();
      case 1: return "vcvt" + cc + ".f32.f64 " + sreg() + ", " + dreg();
      case 2: return std::string(chance(50) ? "vcvt" : "vcvtr") + cc + ".s32.f64 " + sreg() + ", " + dreg();
      case 3: return std::string(chance(50) ? "vcvt" : "vcvtr") + cc + ".u32.f64 " + sreg() + ", " + dreg();
      case 4: return "vcvt" + cc + (chance(50) ? ".f64.s32 " : ".f64.u32 ") + dreg() + ", " + sreg();
      case 5: return std::string(chance(50) ? "vcvtb" : "vcvtt") + cc + ".f16.f64 " + sreg() + ", " + dreg();
      case 6: return std::string(chance(50) ? "vcvtb" : "vcvtt") + cc + ".f64.f16 " + dreg() + ", " + sreg();
      default: {
        // Fixed point: the register is both source and destination.
        static const char *const kFixed[] = {"s16", "u16", "s32", "u32"};
        const std::string t = kFixed[pick(4)];
        const uint32_t size = t[1] == '1' ? 16 : 32;
        const std::string r = dreg();
        const std::string bits = std::to_string(1 + pick(size));
        if (chance(50))
          return "vcvt" + cc + ".f64." + t + " " + r + ", " + r + ", #" + bits;
        return "vcvt" + cc + "." + t + ".f64 " + r + ", " + r + ", #" + bits;
      }
      }
    }
    case 8: {
      // An encodable immediate: +-(16..31)/16 * 2^(-3..4).
      const uint32_t mant = 16 + pick(16);
      const int e = int(pick(8)) - 3;
      double v = mant / 16.0 * (e >= 0 ? double(1 << e) : 1.0 / double(1 << -e));
      char text[32];
      std::snprintf(text, sizeof text, "%s%.7g", chance(50) ? "-" : "", v);
      return "vmov" + cc + ".f64 " + dreg() + ", #" + text;
    }
    case 9: {
      int t = anyReg(), t2 = anyReg();
      while (t2 == t)
        t2 = anyReg();
      if (chance(50))
        return "vmov" + cc + " " + regName(t) + ", " + regName(t2) + ", " + dreg();
      return "vmov" + cc + " " + dreg() + ", " + regName(t) + ", " + regName(t2);
    }
    case 10:
      // (A literal's VLDR reads the words of the code after it.)
      if (chance(25))
        return "vldr" + cc + " " + dreg() + ", [pc, #" + std::to_string(4 * pick(8)) + "]";
      return std::string(chance(50) ? "vldr" : "vstr") + cc + " " + dreg() + ", [r10, #" + std::to_string(4 * (int(pick(200)) - 100)) + "]";
    case 11:
    case 12: {
      // VLDM/VSTM of D registers through a copy of r10 (writeback, DB too).
      const uint32_t first = pick(16), count = 1 + pick(16 - first);
      const std::string list = "{d" + std::to_string(first) + (count > 1 ? "-d" + std::to_string(first + count - 1) : "") + "}";
      if (inIT)
        return std::string(chance(50) ? "vldmia" : "vstmia") + cc + " r10, " + list;
      int b = anyReg();
      static const char *const kOps[] = {"vldmia", "vldmdb", "vstmia", "vstmdb"};
      const std::string op = kOps[pick(4)];
      const bool back = op.find("db") != std::string::npos;
      return "add " + regName(b) + ", r10, #" + std::to_string(4 * (int(pick(150)) - 50)) + "\n  " + op + " " + regName(b) + (back || chance(50) ? "!" : "") + ", " + list;
    }
    default: {
      // VPUSH and a VPOP of as many D registers, a form between.
      if (inIT)
        return "vldr" + cc + " " + dreg() + ", [sp]";
      const uint32_t count = 1 + pick(8);
      const uint32_t a = pick(17 - count), b = pick(17 - count);
      auto list = [count](uint32_t first) {
        return "{d" + std::to_string(first) + (count > 1 ? "-d" + std::to_string(first + count - 1) : "") + "}";
      };
      return "vpush " + list(a) + "\n  " + doubleForm("", false, int(pick(11))) + "\n  vpop " + list(b);
    }
    }
  }

  // The FPv5 forms on singles or doubles (outside IT blocks).
  std::string fpv5Form(bool doubles)
  {
    const auto reg = [&] { return doubles ? dreg() : sreg(); };
    const std::string type = doubles ? ".f64 " : ".f32 ";
    switch (pick(4)) {
    case 0: {
      static const char *const kSel[] = {"eq", "ge", "gt", "vs"};
      return std::string("vsel") + kSel[pick(4)] + type + reg() + ", " + reg() + ", " + reg();
    }
    case 1: return std::string(chance(50) ? "vmaxnm" : "vminnm") + type + reg() + ", " + reg() + ", " + reg();
    case 2: {
      static const char *const kRint[] = {"vrinta", "vrintn", "vrintp", "vrintm", "vrintr", "vrintz", "vrintx"};
      return std::string(kRint[pick(7)]) + type + reg() + ", " + reg();
    }
    default: {
      static const char *const kCvt[] = {"vcvta", "vcvtn", "vcvtp", "vcvtm"};
      return std::string(kCvt[pick(4)]) + (chance(50) ? ".s32" : ".u32") + type + sreg() + ", " + reg();
    }
    }
  }

  // A divide (by zero it traps).  qemu 7.2 takes the trap with the
  // registers as they were at the start of its translation block, so a
  // divide starts one there: outside IT blocks after a branch to it, in an
  // IT block only as its first instruction (the block after a branch).
  std::string divide(const std::string &cc, bool inIT, const std::string &d, const std::string &n, const std::string &m)
  {
    if (!dividesAllowed)
      return "mul" + cc + " " + d + ", " + n + ", " + m;
    const std::string op = std::string(chance(50) ? "udiv" : "sdiv") + cc + " " + d + ", " + orLR(n) + ", " + orLR(m);
    if (inIT)
      return op;
    const std::string l = label("d");
    return "b " + l + "\n" + l + ":\n  " + op;
  }

  // LR as the index of a load or store, or as an operand or destination
  // of a DSP or saturating instruction; now and then inside a function that
  // saves only LR (STR LR, [SP, #-n]!) and returns with LDR PC, [SP], #n.
  // From a sequence of its own, so that the other forms stay as they were.
  std::string lrForm()
  {
    const auto pickLR = [this](uint32_t n) { return uint32_t(lrFormRng() % n); };
    static const int kRegs[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12};
    const auto any = [&]() { return regName(kRegs[pickLR(12)]); };
    std::string body;
    const uint32_t kinds = machine.dsp ? 3 : 1;
    if (machine.hasFPU && pickLR(6) == 0) {
      // VMOV between LR and an S register, or LR and another core register
      // and two S registers or a D register (LR read into then moved to a
      // register the case prints).
      const bool load = pickLR(2) != 0, first = pickLR(2) != 0;
      const std::string other = any(), pair = first ? "lr, " + other : other + ", lr";
      const uint32_t s = pickLR(31);
      switch (pickLR(3)) {
      case 0: body = load ? "vmov lr, s" + std::to_string(s) : "vmov s" + std::to_string(s) + ", lr"; break;
      case 1:
        body = load ? "vmov " + pair + ", d" + std::to_string(pickLR(16))
                    : "vmov d" + std::to_string(pickLR(16)) + ", " + pair;
        break;
      default: {
        const std::string singles = "s" + std::to_string(s) + ", s" + std::to_string(s + 1);
        body = load ? "vmov " + pair + ", " + singles : "vmov " + singles + ", " + pair;
        break;
      }
      }
      if (load)
        body += "\n  mov " + any() + ", lr";
    } else if (pickLR(5) == 0) {
      // LDRD or STRD with LR as either register (a loaded LR then moved to
      // a register the case prints).
      const bool load = pickLR(2) != 0, first = pickLR(2) != 0;
      const std::string other = any();
      body = std::string(load ? "ldrd " : "strd ") + (first ? "lr, " + other : other + ", lr") + ", [r10, #" +
             std::to_string(4 * pickLR(40)) + "]" + (load ? "\n  mov " + any() + ", lr" : "");
    } else if (pickLR(kinds) == 0) {
      static const char *const kOps[] = {"ldr", "ldrh", "ldrsh", "ldrb", "ldrsb", "str", "strh", "strb"};
      const uint32_t shift = pickLR(3);
      body = "ubfx lr, " + any() + ", #" + std::to_string(pickLR(20)) + ", #" + (shift == 2 ? "8" : "9") + "\n  " +
             kOps[pickLR(8)] + ".w " + any() + ", [r10, lr" + (shift ? ", lsl #" + std::to_string(shift) : "") + "]";
    } else {
      const std::string d = any(), n = any(), m = any();
      // LR as the first or second source, or as the destination (then moved
      // to a register the case prints).
      const uint32_t where = pickLR(3);
      const std::string sn = where == 0 ? "lr" : n, sm = where == 1 ? "lr" : m, sd = where == 2 ? "lr" : d;
      static const char *const kPrefix[] = {"s", "q", "sh", "u", "uq", "uh"};
      static const char *const kParallel[] = {"add16", "sub16", "add8", "sub8", "asx", "sax"};
      static const char *const kSat[] = {"qadd", "qsub", "qdadd", "qdsub"};
      std::string op;
      switch (pickLR(8)) {
      case 0: op = std::string(kPrefix[pickLR(6)]) + kParallel[pickLR(6)] + " " + sd + ", " + sn + ", " + sm; break;
      case 1: op = std::string(kSat[pickLR(4)]) + " " + sd + ", " + sn + ", " + sm; break;
      case 2:
        op = pickLR(2) ? "pkhbt " + sd + ", " + sn + ", " + sm + ", lsl #" + std::to_string(pickLR(32))
                       : "pkhtb " + sd + ", " + sn + ", " + sm + ", asr #" + std::to_string(1 + pickLR(32));
        break;
      case 3: {
        const bool isSigned = pickLR(2) != 0;
        const std::string amount = pickLR(2) ? ", lsl #" + std::to_string(pickLR(32)) : ", asr #" + std::to_string(1 + pickLR(31));
        op = std::string(isSigned ? "ssat " : "usat ") + sd + ", #" + std::to_string(isSigned ? 1 + pickLR(32) : pickLR(32)) + ", " + (where == 2 ? n : "lr") + amount;
        break;
      }
      case 4: op = "sel " + sd + ", " + sn + ", " + sm; break;
      case 5: {
        static const char *const kMul[] = {"smlabb", "smlatt", "smlad", "smlsdx", "smmla", "usada8", "smlawb"};
        op = std::string(kMul[pickLR(7)]) + " " + sd + ", " + sn + ", " + sm + ", " + (pickLR(2) ? "lr" : any());
        break;
      }
      case 6: {
        static const char *const kMul[] = {"smulbt", "smulwt", "smuad", "smusd", "smmulr", "usad8", "sxtab16", "uxtab16", "sxtah"};
        op = std::string(kMul[pickLR(9)]) + " " + sd + ", " + sn + ", " + sm;
        break;
      }
      default:
        op = std::string(pickLR(2) ? "ssat16 " : "usat16 ") + sd + ", #" + std::to_string(1 + pickLR(15)) + ", " + (where == 2 ? m : "lr");
        break;
      }
      body = "mov lr, " + any() + "\n  " + op + (where == 2 ? "\n  mov " + d + ", lr" : "");
    }
    // PC as the second operand of a 16-bit ADD now and then.
    if (pickLR(6) == 0)
      body += "\n  add " + any() + ", pc";
    if (pickLR(3) != 0)
      return body;
    // (A frame of 4, 8 or 16 bytes: gcc keeps SP 8-byte aligned.)
    const std::string call = label("f"), after = label("r"), frame = std::to_string(4u << pickLR(3));
    return "bl " + call + "\n  b " + after + "\n" + call + ":\n  str.w lr, [sp, #-" + frame + "]!\n  " + body +
           "\n  ldr.w pc, [sp], #" + frame + "\n" + after + ":";
  }

  std::string form()
  {
    if (lrFormRng() % 10 == 0)
      return lrForm();
    const int kinds = 16 + (machine.fpv5 ? 2 : 0) + (machine.v8m ? 1 : 0);
    const int k = int(pick(kinds));
    if (k < 6)
      return conditional("", false);
    switch (k) {
    case 6:
    case 7: {
      // An IT block of one to four instructions; an odd base register for
      // an unaligned LDRD now and then.
      static const char *const kMasks[] = {"", "t", "e", "tt", "te", "et", "ee", "ttt", "tte", "tet", "tee", "ett", "ete", "eet", "eee"};
      const std::string mask = kMasks[pick(15)];
      const int cnd = int(pick(14));
      const std::string c = kConditions[cnd];
      const std::string inverse = kConditions[cnd ^ 1];
      std::string text;
      const bool fault = chance(20);
      if (fault) {
        // The first instruction an unaligned LDRD (a fault).
        text += "add r11, r10, #" + std::to_string(1 + 4 * pick(30) + pick(3)) + "\n  ";
        text += "it" + mask + " " + c + "\n  ldrd" + c + " r0, r1, [r11]";
      } else {
        const std::string l = label("i");
        text += "b " + l + "\n" + l + ":\n  it" + mask + " " + c;
      }
      // Now and then the last instruction a call, which returns past it
      // into the rest of its block.  (A division only as the first.)
      const bool calls = !fault && chance(25);
      dividesAllowed = !fault;
      for (size_t k = fault ? 1 : 0; k <= mask.size(); ++k) {
        const std::string cc = k == 0 || mask[k - 1] == 't' ? c : inverse;
        text += "\n  " + (calls && k == mask.size() ? "bl" + cc + " " : conditional(cc, true));
        dividesAllowed = false;
      }
      dividesAllowed = true;
      if (calls) {
        // (The function: one form outside an IT block, and a return.)
        const std::string call = label("c"), after = label("r");
        text += call + "\n  b " + after + "\n" + call + ":\n  " + conditional("", false) + "\n  bx lr\n" + after + ":";
      }
      return text;
    }
    case 8: {
      // A forward conditional branch over a few instructions.
      const std::string l = label("b");
      std::string text = "b" + cond() + " " + l;
      for (uint32_t i = 0, n = 1 + pick(3); i < n; ++i)
        text += "\n  " + conditional("", false);
      return text + "\n" + l + ":";
    }
    case 9: {
      const std::string l = label("z");
      std::string text = std::string(chance(50) ? "cbz " : "cbnz ") + regName(lowReg()) + ", " + l;
      for (uint32_t i = 0, n = 1 + pick(3); i < n; ++i)
        text += "\n  " + conditional("", false);
      return text + "\n" + l + ":";
    }
    case 10: {
      // A table branch on two bits of a register.
      const bool half = chance(50);
      const std::string t = reg(), table = label("t"), end = label("e");
      std::string text = "and " + t + ", " + reg() + ", #3\n  " + (half ? "tbh [pc, " + t + ", lsl #1]" : "tbb [pc, " + t + "]") + "\n" + table + ":";
      std::vector<std::string> targets;
      for (int i = 0; i < 4; ++i)
        targets.push_back(label("a"));
      for (const std::string &target : targets)
        text += std::string("\n  ") + (half ? ".hword (" : ".byte (") + target + "-" + table + ")/2";
      text += "\n  .balign 2";
      for (const std::string &target : targets)
        text += "\n" + target + ":\n  " + conditional("", false) + "\n  b " + end;
      return text + "\n" + end + ":";
    }
    case 11: {
      // LDM/STM through a copy of r10, with or without writeback.
      int b = anyReg();
      std::vector<int> list;
      for (int r : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12})
        if (r != b && chance(35))
          list.push_back(r);
      if (list.size() < 2) {
        list = {b == 0 ? 1 : 0, b == 2 ? 3 : 2};
      }
      std::string regs;
      for (int r : list)
        regs += (regs.empty() ? "" : ", ") + regName(r);
      static const char *const kOps[] = {"ldmia", "ldmdb", "stmia", "stmdb"};
      return "add " + regName(b) + ", r10, #" + std::to_string(4 * (int(pick(150)) - 50)) + "\n  " + kOps[pick(4)] + " " + regName(b) + (chance(50) ? "!" : "") + ", {" + regs + "}";
    }
    case 12: {
      // PUSH and a POP of as many registers.
      std::vector<int> a, b;
      for (int r : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12}) {
        if (chance(30))
          a.push_back(r);
        if (chance(30))
          b.push_back(r);
      }
      if (a.empty())
        a.push_back(anyReg());
      while (b.size() > a.size())
        b.erase(b.begin() + pick(uint32_t(b.size())));
      for (int r : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12})
        if (b.size() < a.size() && std::find(b.begin(), b.end(), r) == b.end())
          b.push_back(r);
      std::sort(b.begin(), b.end());
      std::string pa, pb;
      for (int r : a)
        pa += (pa.empty() ? "" : ", ") + regName(r);
      for (int r : b)
        pb += (pb.empty() ? "" : ", ") + regName(r);
      return "push {" + pa + "}\n  " + conditional("", false) + "\n  pop {" + pb + "}";
    }
    case 13: {
      // A store into the running code: the next instruction is rewritten
      // to a 16-bit ADDS/MOVS/EORS made from a register's low bits.
      const std::string l = label("m");
      const int target = lowReg();
      const int t = 11, a = 12;
      static const uint32_t kBases[] = {0x3000, 0x2000, 0x4040};
      const uint32_t base = kBases[pick(3)];
      std::string text;
      text += "adr r" + std::to_string(a) + ", " + l + "\n  ";
      if (base == 0x4040)
        text += "and r" + std::to_string(t) + ", r" + std::to_string(pick(10)) + ", #7\n  lsl r" + std::to_string(t) + ", r" + std::to_string(t) + ", #3\n  ";
      else
        text += "and r" + std::to_string(t) + ", r" + std::to_string(pick(10)) + ", #255\n  ";
      if (base == 0x4040)
        text += "orr r" + std::to_string(t) + ", r" + std::to_string(t) + ", #" + std::to_string(0x40 | target) + "\n  orr r" + std::to_string(t) + ", r" + std::to_string(t) + ", #0x4000\n  ";
      else
        text += "orr r" + std::to_string(t) + ", r" + std::to_string(t) + ", #" + std::to_string(base | uint32_t(target) << 8) + "\n  ";
      text += "strh r" + std::to_string(t) + ", [r" + std::to_string(a) + "]\n  dsb\n  isb\n  .balign 4\n" + l + ":\n  nop\n  nop";
      return text;
    }
    case 14: {
      if (edgeForms && chance(50)) {
        // A load or store in the last bytes of the RAM region, unaligned
        // ones too (an access past the end stops our machine with a memory
        // error, by design).
        static const char *const kOps[] = {"ldr", "ldrh", "ldrb", "str", "strh", "strb", "ldrd", "strd", "ldm", "stm"};
        const std::string op = kOps[pick(10)];
        const int b = 11, t = int(pick(10));
        const uint32_t end = machine.ramBase + kOurRAMSize;
        std::string text = "ldr r" + std::to_string(b) + ", =" + std::to_string(end - 8 - pick(9)) + "\n  ";
        if (op == "ldrd" || op == "strd")
          return text + op + " r" + std::to_string(t) + ", r" + std::to_string(t == 9 ? 0 : t + 1) + ", [r11]";
        if (op == "ldm" || op == "stm")
          return text + "bic r11, r11, #3\n  " + op + " r11, {r" + std::to_string(t == 9 ? 0 : t) + ", r12}";
        return text + op + " r" + std::to_string(t) + ", [r11]";
      }
      if (spForms && chance(40)) {
        // SP written with bits 1:0 set, read back and used, then put back.
        const int k = 1 + int(pick(3));
        std::string t = reg(), u = reg();
        while (u == t)
          u = reg();
        std::string text = "mov " + t + ", sp\n  add " + u + ", " + t + ", #" + std::to_string(k - 16) + "\n  mov sp, " + u;
        switch (pick(3)) {
        case 0: text += "\n  mov " + u + ", sp"; break;
        case 1: text += "\n  push {" + u + "}\n  pop {" + u + "}\n  mov " + u + ", sp"; break;
        default: text += "\n  str " + u + ", [sp, #4]\n  add " + u + ", sp, #0"; break;
        }
        return text + "\n  mov sp, " + t;
      }
      // Flags and GE written from a register.
      if (machine.dsp && chance(50))
        return "msr APSR_nzcvqg, " + reg();
      return "msr APSR_nzcvq, " + reg();
    }
    case 15: {
      // Shifts by a register, every amount (the low byte counts).
      static const char *const kShiftOps[] = {"lsl", "lsr", "asr", "ror"};
      const std::string m = reg();
      return "and " + m + ", " + m + ", #" + std::to_string(chance(50) ? 63 : 255) + "\n  " + kShiftOps[pick(4)] + (chance(50) ? "s" : "") + ".w " + reg() + ", " + reg() + ", " + m;
    }
    case 16:
    case 17:
      if (machine.dp && chance(50))
        return fpv5Form(true);
      if (machine.fpv5)
        return fpv5Form(false);
      [[fallthrough]];
    default: {
      // Load-acquire and store-release at aligned addresses.
      static const char *const kOps[] = {"lda", "ldah", "ldab", "stl", "stlh", "stlb"};
      int b = anyReg();
      std::string d = reg();
      while (d == regName(b))
        d = reg();
      return "add " + regName(b) + ", r10, #" + std::to_string(4 * pick(200)) + "\n  " + kOps[pick(6)] + " " + d + ", [" + regName(b) + "]";
    }
    }
  }

  const Machine &machine;
  std::mt19937 rng;
  // LR as a source operand, from a sequence of its own so that the forms
  // the main sequence picks stay as they were.
  std::mt19937 operandRng;
  std::string orLR(const std::string &r) { return operandRng() % 8 == 0 ? std::string("lr") : r; }
  // SP as the first source operand where the architecture allows it (its
  // other uses in these forms are UNPREDICTABLE): Rn of ADD and SUB, their
  // W forms and CMP and CMN (register with any shift, or immediate), and
  // the source of a MOV that sets no flags and shifts nothing.  From a
  // sequence of its own, as LR is.
  std::mt19937 spOperandRng;
  std::mt19937 lrFormRng;
  std::string orSP(const std::string &form)
  {
    const size_t space = form.find(' ');
    const std::string op = form.substr(0, space);
    std::vector<std::string> operands;
    for (size_t at = space + 1;;) {
      const size_t comma = form.find(", ", at);
      operands.push_back(form.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
      if (comma == std::string::npos)
        break;
      at = comma + 2;
    }
    const auto startsWith = [&op](const char *prefix) { return op.compare(0, std::strlen(prefix), prefix) == 0; };
    const auto isCondition = [](const std::string &tail) {
      return tail.empty() || std::find_if(std::begin(kConditions), std::end(kConditions),
                                          [&tail](const char *c) { return tail == c; }) != std::end(kConditions);
    };
    size_t which = 0;
    if ((startsWith("add") || startsWith("sub")) && operands.size() >= 3)
      which = 1;
    else if ((startsWith("cmp") || startsWith("cmn")) && operands.size() >= 2)
      which = 0;
    else if (startsWith("mov") && isCondition(op.substr(3)) && operands.size() == 2 && operands[1][0] == 'r')
      which = 1;
    else
      return form;
    if (spOperandRng() % 6 != 0)
      return form;
    operands[which] = "sp";
    std::string text = op;
    for (size_t i = 0; i < operands.size(); ++i)
      text += (i ? ", " : " ") + operands[i];
    return text;
  }
  int caseIndex = 0;
  int labels = 0;
  bool dividesAllowed = true;
  bool spForms = false;
  bool edgeForms = false;
};

std::string caseAssembly(const Machine &m, const Case &c, int index)
{
  std::ostringstream s;
  const std::string n = std::to_string(index);
  s << "  .balign 4\n  .thumb_func\ncase_" << n << ":\n  push {r4-r11, lr}\n";
  if (m.hasFPU)
    s << "  vpush {s16-s31}\n";
  // (The state is loaded through LR: qemu 7.2 leaves a base register
  // loaded by its own LDM as it was before when the next instruction traps.)
  s << "  ldr lr, =" << c.iterations << "\n  str lr, [sp, #-8]!\n  ldr lr, =init_" << n << "\n";
  if (m.hasFPU)
    s << "  add r1, lr, #56\n  vldmia r1, {s0-s31}\n  ldr r1, [lr, #52]\n  vmsr fpscr, r1\n";
  s << "  ldr r1, [lr, #48]\n  msr " << (m.dsp ? "APSR_nzcvqg" : "APSR_nzcvq") << ", r1\n";
  s << "  ldr r10, =scratch+2048\n  ldm lr, {r0-r9, r11, r12}\n";
  s << ".Lloop_" << n << ":\n";
  for (const std::string &f : c.forms)
    s << "  " << f << "\n";
  // The loop counter without disturbing the flags the body left.
  const std::string apsr = m.dsp ? "APSR_nzcvqg" : "APSR_nzcvq";
  s << "  mrs lr, apsr\n  str lr, [sp, #4]\n  ldr lr, [sp]\n  subs lr, lr, #1\n  str lr, [sp]\n  beq .Ldone_" << n
    << "\n  ldr lr, [sp, #4]\n  msr " << apsr << ", lr\n  b .Lloop_" << n << "\n.Ldone_" << n
    << ":\n  ldr lr, [sp, #4]\n  msr " << apsr << ", lr\n";
  s << "  ldr lr, =out\n  stmia lr!, {r0-r12}\n  mrs r0, apsr\n  str r0, [lr], #4\n";
  if (m.hasFPU)
    s << "  vmrs r0, fpscr\n  str r0, [lr], #4\n  vstmia lr!, {s0-s31}\n";
  else
    s << "  add lr, lr, #132\n";
  s << "  mov r0, sp\n  str r0, [lr]\n  add sp, sp, #8\n";
  if (m.hasFPU)
    s << "  vpop {s16-s31}\n";
  s << "  pop {r4-r11, pc}\n  .ltorg\n  .balign 4\ninit_" << n << ":\n";
  for (uint32_t w : c.init)
    s << "  .word " << w << "\n";
  return s.str();
}

std::string programAssembly(const Machine &m, const std::vector<Case> &cases, const std::vector<int> &indices)
{
  std::ostringstream s;
  s << "  .syntax unified\n  .thumb\n  .text\n";
  for (size_t i = 0; i < cases.size(); ++i)
    s << caseAssembly(m, cases[i], indices[i]);
  s << "  .section .rodata\n  .balign 4\n  .global case_table\ncase_table:\n";
  for (size_t i = 0; i < cases.size(); ++i)
    s << "  .word case_" << indices[i] << "+1\n";
  s << "  .global case_count\ncase_count:\n  .word " << cases.size() << "\n";
  return s.str();
}

// A directory of this process's programs, removed at exit.
struct WorkDirectory
{
  WorkDirectory()
  {
    char pattern[] = "/tmp/morvalen-random-thumb-XXXXXX";
    if (const char *made = mkdtemp(pattern))
      path = made;
  }
  ~WorkDirectory()
  {
    if (!path.empty() && !std::getenv("MORVALEN_RANDOM_THUMB_KEEP"))
      std::filesystem::remove_all(path);
  }
  std::string path;
};

std::string workDirectory()
{
  static WorkDirectory dir;
  return dir.path;
}

void writeFile(const std::string &path, const std::string &text)
{
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Builds the program; an empty result with `error` set when the tools
// refuse it.
bool buildProgram(const Machine &m, const std::string &assembly, const std::string &stem, uint32_t sysTickReload,
                  std::string &error)
{
  const std::string dir = workDirectory();
  writeFile(dir + "/harness.c", kHarness);
  writeFile(dir + "/random.ld", kLinkerScript);
  writeFile(dir + "/" + stem + ".s", assembly);
  char defs[240];
  std::snprintf(defs, sizeof defs, " -DHAS_FPU=%d -DCASE_WORDS=%d -Wl,--defsym=CODE_BASE=0x%x -Wl,--defsym=RAM_BASE=0x%x",
                m.hasFPU ? 1 : 0, kCaseWords, m.codeBase, m.ramBase);
  std::string options = defs;
  if (sysTickReload)
    options += " -DSYSTICK_RELOAD=" + std::to_string(sysTickReload);
  const std::string base = dir + "/" + stem;
  const std::string command = shellWord(ARMISA_GCC) + " " + m.flags + " -mthumb -O2 -ffreestanding -nostdlib" + options +
                              " -T " + shellWord(dir + "/random.ld") + " -o " + shellWord(base + ".elf") + " " +
                              shellWord(dir + "/harness.c") + " " + shellWord(base + ".s") + " -lgcc 2>&1 && " +
                              shellWord(ARMISA_OBJCOPY) + " -O binary " + shellWord(base + ".elf") + " " +
                              shellWord(base + ".bin") + " 2>&1";
  int status = 0;
  error = runCommand(command, status);
  return status == 0;
}

// How our machine runs a program: the paths compared with qemu.
enum class Path {
  cachedSteps,
  plainSteps,
  blocks,
  blocksEveryLength,
  blocksRandomLength,
  blocksApart,
  interpretedEveryLength
};
const char *pathName(Path p)
{
  switch (p) {
  case Path::cachedSteps: return "cached steps";
  case Path::plainSteps: return "the processor's own steps";
  case Path::blocks: return "compiled blocks in runs of 1000, loops' flags in the machine";
  case Path::blocksEveryLength: return "compiled blocks in runs of every length 1-300";
  case Path::blocksRandomLength: return "compiled blocks in runs of random length";
  case Path::blocksApart: return "blocks compiled apart in runs of random length";
  default: return "blocks by their handlers in runs of every length";
  }
}
const Path kPaths[] = {Path::cachedSteps,        Path::plainSteps,  Path::blocks,
                       Path::blocksEveryLength,  Path::blocksRandomLength, Path::blocksApart,
                       Path::interpretedEveryLength};

SimulatedRun runOurs(const Machine &m, const std::string &image, Path path, uint64_t maxSteps)
{
  SimulatedRun run;
  SimulatorTestMemory memory;
  memory.addRegion(m.codeBase, 0x400000);
  if (m.codeBase != 0)
    memory.addRegion(0, 0x400);
  memory.addRegion(m.ramBase, kOurRAMSize);
  if (m.codeBase != 0)
    memory->load(0, image.data(), (uint32_t)std::min<size_t>(image.size(), 0x400));
  memory->load(m.codeBase, image.data(), (uint32_t)image.size());
  CM3BaseSimulator machine(memory.plugin(), m.architecture, m.coreType, m.hasFPU);
  machine.setDecodedInstructionCache(path != Path::plainSteps);
  machine.setBlockCompiler(path != Path::interpretedEveryLength);
  machine.compiledFlagsInMachine = path == Path::blocks;
  machine.setCompilingApart(path == Path::blocksApart);
  machine.reset();
  machine.running = 1;
  std::mt19937 lengths(12345);
  uint32_t next = 0;
  const bool stepping = path == Path::cachedSteps || path == Path::plainSteps;
  uint32_t lastPCs[8] = {};
  for (uint64_t i = 0; i < maxSteps && !run.exited;) {
    if (stepping) {
      lastPCs[i % 8] = machine.registerFile.values[15];
      machine.step();
      ++i;
    } else {
      uint32_t length = 1000;
      if (path == Path::blocksEveryLength || path == Path::interpretedEveryLength)
        length = 1 + (next++ % 300);
      else if (path == Path::blocksRandomLength || path == Path::blocksApart)
        length = 1 + lengths() % (lengths() % 2 ? 7 : 700);
      const uint32_t budget = uint32_t(std::min<uint64_t>(length, maxSteps - i));
      const uint32_t n = machine.run(budget);
      // (A run never takes more steps than it was given.)
      if (n > budget) {
        run.failure = "a run of at most " + std::to_string(budget) + " steps took " + std::to_string(n);
        break;
      }
      i += n ? n : 1;
    }
    if (machine.running)
      continue;
    if (!handleSemihosting(machine, *memory.operator->(), run)) {
      char text[80];
      std::snprintf(text, sizeof text, "stopped at 0x%08x (reason 0x%x, step %llu): ", machine.registerFile.values[15],
                    unsigned(machine.stopReason), (unsigned long long)machine.cycleCount);
      run.failure = std::string(text) + machine.message;
      if (stepping) {
        run.failure += " after";
        for (uint64_t k = i >= 8 ? i - 8 : 0; k < i; ++k) {
          std::snprintf(text, sizeof text, " %08x", lastPCs[k % 8]);
          run.failure += text;
        }
      }
      break;
    }
    machine.running = 1;
  }
  run.instructions = machine.cycleCount;
  if (!run.exited && run.failure.empty())
    run.failure = "did not finish within the step limit";
  return run;
}

// The names of the words of a case's line.
std::string wordName(size_t i)
{
  static const char *const kTail[] = {"data hash", "UsageFaults", "SVCs", "HardFaults", "SysTicks"};
  if (i == 0)
    return "case";
  --i;
  if (i < 13)
    return "r" + std::to_string(i);
  if (i == 13)
    return "APSR";
  if (i == 14)
    return "FPSCR";
  if (i < 47)
    return "s" + std::to_string(i - 15) + " (d" + std::to_string((i - 15) / 2) + ((i - 15) % 2 ? " high)" : " low)");
  if (i == 47)
    return "SP";
  return i - 48 < 5 ? kTail[i - 48] : "?";
}

std::vector<std::string> words(const std::string &line)
{
  std::vector<std::string> w;
  std::istringstream in(line);
  std::string x;
  while (in >> x)
    w.push_back(x);
  return w;
}

// The first difference between two outputs: the case index (or -1 when
// equal) and a description.
int firstDifference(const std::string &expected, const std::string &actual, std::string &what)
{
  const auto e = splitLines(expected), a = splitLines(actual);
  for (size_t i = 0; i < std::max(e.size(), a.size()); ++i) {
    const std::string el = i < e.size() ? e[i] : "(nothing)", al = i < a.size() ? a[i] : "(nothing)";
    if (el == al)
      continue;
    const auto ew = words(el), aw = words(al);
    std::ostringstream s;
    s << "line " << i << ":";
    for (size_t k = 0; k < std::max(ew.size(), aw.size()); ++k) {
      const std::string x = k < ew.size() ? ew[k] : "-", y = k < aw.size() ? aw[k] : "-";
      if (x != y)
        s << " " << wordName(k) << " qemu " << x << " ours " << y << ";";
    }
    what = s.str();
    return int(i);
  }
  return -1;
}

struct Outcome
{
  bool built = false;
  std::string buildError;
  std::string qemu;
  int qemuStatus = 0;
  // Per path: the first differing case (-1: none) and what differs.
  std::vector<std::pair<int, std::string>> differences;
};

// Builds and runs a program beside qemu; with SysTick interrupting the
// cases (whose moments qemu does not keep to the instruction), beside our
// own cached steps instead, reported in `qemu`.
Outcome runProgram(const Machine &m, const std::vector<Case> &cases, const std::vector<int> &indices,
                   const std::string &stem, uint32_t sysTickReload = 0)
{
  Outcome o;
  o.built = buildProgram(m, programAssembly(m, cases, indices), stem, sysTickReload, o.buildError);
  if (!o.built)
    return o;
  const std::string dir = workDirectory();
  const std::string image = readFile(dir + "/" + stem + ".bin");
  if (sysTickReload) {
    const SimulatedRun reference = runOurs(m, image, Path::cachedSteps, 200000000);
    o.qemu = reference.output;
    o.qemuStatus = reference.exited ? 0 : 1;
    if (!reference.exited)
      o.qemu += reference.failure;
  } else {
    o.qemu = runQemuSystem(m.qemuMachine, dir + "/" + stem + ".elf", o.qemuStatus);
  }
  for (Path p : kPaths) {
    const SimulatedRun ours = runOurs(m, image, p, 200000000);
    std::string what;
    int at = firstDifference(o.qemu, ours.output, what);
    if (!ours.failure.empty()) {
      what += " (" + ours.failure + ")";
      if (at < 0)
        at = int(cases.size());
    }
    o.differences.push_back({at, what});
  }
  return o;
}

bool differs(const Outcome &o)
{
  if (!o.built)
    return false;
  for (const auto &d : o.differences)
    if (d.first >= 0)
      return true;
  return false;
}

// Shrinks one failing case: drops forms (and iterations) while some path
// still differs from qemu.
Case minimise(const Machine &m, Case c, int index, uint32_t sysTickReload)
{
  bool progress = true;
  while (progress) {
    progress = false;
    for (size_t i = 0; i < c.forms.size();) {
      Case trial = c;
      trial.forms.erase(trial.forms.begin() + long(i));
      if (!trial.forms.empty() && differs(runProgram(m, {trial}, {index}, "minimise", sysTickReload))) {
        c = trial;
        progress = true;
      } else {
        ++i;
      }
    }
    for (int iterations : {1, 2, 8, 66}) {
      if (iterations >= c.iterations)
        break;
      Case trial = c;
      trial.iterations = iterations;
      if (differs(runProgram(m, {trial}, {index}, "minimise", sysTickReload))) {
        c = trial;
        progress = true;
        break;
      }
    }
  }
  return c;
}

std::string describe(const Case &c)
{
  std::ostringstream s;
  s << "  initial r0-r9,r11,r12:";
  for (int i = 0; i < 12; ++i)
    s << " " << std::hex << c.init[size_t(i)];
  s << "\n  APSR " << c.init[12] << " FPSCR " << c.init[13] << "\n  s0-s31:";
  for (int i = 0; i < 32; ++i)
    s << " " << c.init[size_t(14 + i)];
  s << std::dec << "\n  loop of " << c.iterations << ":\n";
  for (const std::string &f : c.forms)
    s << "  " << f << "\n";
  return s.str();
}

// Every case at once on the machine, on every path, beside qemu: the
// program must build, qemu must finish it, and no path may differ.
void expectEveryCaseAsOnQemu(const Machine &m, const std::vector<Case> &cases, const std::string &stem)
{
  std::vector<int> indices;
  for (size_t i = 0; i < cases.size(); ++i)
    indices.push_back(int(i));
  const Outcome o = runProgram(m, cases, indices, stem);
  ASSERT_TRUE(o.built) << o.buildError;
  ASSERT_EQ(o.qemuStatus, 0) << "the reference failed:\n" << o.qemu;
  ASSERT_EQ(splitLines(o.qemu).size(), cases.size()) << "qemu did not finish:\n" << o.qemu;
  for (size_t p = 0; p < o.differences.size(); ++p) {
    const int at = o.differences[p].first;
    EXPECT_LT(at, 0) << m.name << ", " << pathName(kPaths[p]) << ": " << o.differences[p].second
                     << (at >= 0 && at < int(cases.size()) ? "\ncase:\n" + describe(cases[size_t(at)]) : "");
  }
}

uint32_t environmentNumber(const char *name, uint32_t fallback)
{
  const char *v = std::getenv(name);
  return v && *v ? uint32_t(std::strtoul(v, nullptr, 0)) : fallback;
}


// Batches of random cases on machine m (with the SP forms, or with SysTick
// interrupting them and our cached steps as the reference).
void sweep(const Machine &m, bool spForms, uint32_t sysTickReload)
{
  ASSERT_STRNE(ARMISA_GCC, "") << "arm-none-eabi-gcc is needed for this test and was not found";
  ASSERT_STRNE(ARMISA_QEMU_SYSTEM, "") << "qemu-system-arm is needed for this test and was not found";
  ASSERT_FALSE(workDirectory().empty()) << "no temporary directory";
  const uint32_t batches = environmentNumber("MORVALEN_RANDOM_THUMB_BATCHES", 6);
  const uint32_t firstSeed = environmentNumber("MORVALEN_RANDOM_THUMB_SEED", 1);
  const uint32_t casesPerBatch = environmentNumber("MORVALEN_RANDOM_THUMB_CASES", 24);
  const bool shrink = environmentNumber("MORVALEN_RANDOM_THUMB_MINIMISE", 0) != 0;
  int reported = 0;
  for (uint32_t b = 0; b < batches && reported < 5; ++b) {
    const uint32_t seed = firstSeed + b;
    Generator g(m, seed * 7919u + uint32_t(m.coreType) + (spForms ? 1000003u : 0) + sysTickReload, spForms,
                sysTickReload != 0);
    std::vector<Case> cases;
    std::vector<int> indices;
    for (uint32_t i = 0; i < casesPerBatch; ++i) {
      cases.push_back(g.makeCase(int(i)));
      indices.push_back(int(i));
    }
    const Outcome o = runProgram(m, cases, indices, "batch", sysTickReload);
    ASSERT_TRUE(o.built) << "seed " << seed << ": the generated program did not build:\n" << o.buildError;
    ASSERT_EQ(o.qemuStatus, 0) << "seed " << seed << ": the reference failed:\n" << o.qemu;
    ASSERT_EQ(splitLines(o.qemu).size(), cases.size()) << "seed " << seed << ": the reference did not finish:\n" << o.qemu;
    for (size_t p = 0; p < o.differences.size(); ++p) {
      const int at = o.differences[p].first;
      if (at < 0)
        continue;
      ++reported;
      std::string text = "seed " + std::to_string(seed) + ", " + pathName(kPaths[p]) + ": " + o.differences[p].second;
      if (at < int(cases.size())) {
        const Case shown = shrink ? minimise(m, cases[size_t(at)], at, sysTickReload) : cases[size_t(at)];
        text += "\n" + std::string(shrink ? "smallest case" : "case") + ":\n" + describe(shown);
        if (shrink) {
          const Outcome again = runProgram(m, {shown}, {at}, "minimise", sysTickReload);
          for (size_t q = 0; q < again.differences.size(); ++q)
            if (again.differences[q].first >= 0)
              text += std::string("  ") + pathName(kPaths[q]) + ": " + again.differences[q].second + "\n";
        }
      }
      ADD_FAILURE() << text;
      break;
    }
  }
}

class SimulatorRandomThumb : public ::testing::TestWithParam<Machine>
{
};

// Under the sanitizers each program of 24 cases takes one or two seconds
// on our six paths; the default counts keep each test well inside a minute.
TEST_P(SimulatorRandomThumb, ProgramsMatchQemuOnEveryPath) { sweep(GetParam(), false, 0); }

// With SP written with its low bits set (which the architecture keeps zero).
TEST_P(SimulatorRandomThumb, ProgramsWritingAnUnalignedSPMatchQemu) { sweep(GetParam(), true, 0); }

// SysTick taken every hundred instructions, in IT blocks, between the
// instructions of compiled blocks, and loads and stores across the end of
// RAM (the faults skipped): every path as the cached steps.
TEST_P(SimulatorRandomThumb, ProgramsInterruptedBySysTickMatchOnEveryPath) { sweep(GetParam(), false, 97); }

INSTANTIATE_TEST_SUITE_P(Machines, SimulatorRandomThumb, ::testing::ValuesIn(kMachines),
                         [](const ::testing::TestParamInfo<Machine> &info) { return std::string(info.param.name); });

// Each row a case of one iteration from FPSCR and s0, s1, ... (the rest
// zero), run beside qemu on each machine.
struct RuleRow
{
  uint32_t fpscr;
  std::vector<uint32_t> s; // s0, s1, ...
  std::vector<std::string> forms;
};

void expectRulesMatchQemu(const std::vector<const Machine *> &machines, const std::vector<RuleRow> &rows)
{
  ASSERT_STRNE(ARMISA_GCC, "") << "arm-none-eabi-gcc is needed for this test and was not found";
  ASSERT_STRNE(ARMISA_QEMU_SYSTEM, "") << "qemu-system-arm is needed for this test and was not found";
  ASSERT_FALSE(workDirectory().empty()) << "no temporary directory";
  for (const Machine *m : machines) {
    std::vector<Case> cases;
    std::vector<int> indices;
    for (const RuleRow &row : rows) {
      Case c;
      c.init.assign(14 + 32, 0);
      c.init[13] = row.fpscr;
      for (size_t i = 0; i < row.s.size(); ++i)
        c.init[14 + i] = row.s[i];
      c.forms = row.forms;
      c.iterations = 1;
      indices.push_back(int(cases.size()));
      cases.push_back(c);
    }
    const Outcome o = runProgram(*m, cases, indices, "rules");
    ASSERT_TRUE(o.built) << o.buildError;
    ASSERT_EQ(splitLines(o.qemu).size(), cases.size()) << "qemu did not finish:\n" << o.qemu;
    for (size_t p = 0; p < o.differences.size(); ++p)
      EXPECT_LT(o.differences[p].first, 0) << m->name << ", " << pathName(kPaths[p]) << ": " << o.differences[p].second;
  }
}

// Small cases of the FP unit's rules the random programs found wrong, one
// case each, beside qemu: fixed to floating point rounds to nearest in every
// rounding mode; the alternative half-precision format (FPSCR.AHP) has no
// infinities or NaNs (a NaN converts to zero, an infinity or a value too
// large to the largest number, each an invalid operation; its top exponent
// converts back as a number).
TEST(SimulatorRandomThumbCases, FloatingPointRulesMatchQemu)
{
  const uint32_t rz = 3u << 22, rp = 1u << 22, rm = 2u << 22, ahp = 1u << 26, dn = 1u << 25, fz = 1u << 24;
  const std::vector<RuleRow> rows = {
    {rz, {0xBF01FC0Bu, 0x7FFFFFC1u, 0x0000FFFFu}, {"vcvt.f32.s32 s0, s0, #31", "vcvt.f32.u32 s1, s1, #7", "vcvt.f32.s16 s2, s2, #3"}},
    {rp, {0xBF01FC0Bu, 0x7FFFFFC1u, 0x00008001u}, {"vcvt.f32.s32 s0, s0, #1", "vcvt.f32.u32 s1, s1, #32", "vcvt.f32.u16 s2, s2, #16"}},
    {rm | fz, {0x40FE03F5u, 0xFFFFFFC1u}, {"vcvt.f32.s32 s0, s0, #31", "vcvt.f32.u32 s1, s1, #2"}},
    {ahp, {0x7F800000u, 0xFF800000u, 0x7FC00000u, 0xFF812345u, 0x501502F9u, 0x47FFE000u, 0x48000000u, 0x47FFF000u},
     {"vcvtb.f16.f32 s0, s0", "vcvtt.f16.f32 s1, s1", "vcvtb.f16.f32 s2, s2", "vcvtt.f16.f32 s3, s3",
      "vcvtb.f16.f32 s4, s4", "vcvtb.f16.f32 s5, s5", "vcvtt.f16.f32 s6, s6", "vcvtb.f16.f32 s7, s7"}},
    {ahp | rz | dn, {0x7F800000u, 0x48000000u, 0x47FFF000u, 0x7FA00000u, 0x00000001u},
     {"vcvtb.f16.f32 s0, s0", "vcvtb.f16.f32 s1, s1", "vcvtt.f16.f32 s2, s2", "vcvtb.f16.f32 s3, s3",
      "vcvtb.f16.f32 s4, s4"}},
    {ahp, {0x7C00FC01u, 0x7FFF7E00u, 0x00010400u},
     {"vcvtb.f32.f16 s8, s0", "vcvtt.f32.f16 s9, s0", "vcvtb.f32.f16 s10, s1", "vcvtt.f32.f16 s11, s1",
      "vcvtt.f32.f16 s12, s2"}},
    {0, {0x7C00FC01u, 0x7FFF7E00u, 0x48000000u},
     {"vcvtb.f32.f16 s8, s0", "vcvtt.f32.f16 s9, s0", "vcvtb.f32.f16 s10, s1", "vcvtt.f16.f32 s2, s2"}},
  };
  expectRulesMatchQemu({&kMachines[1], &kMachines[2], &kMachines[3]}, rows);
}

// The DSP, SIMD and saturating instructions on operands at their lanes'
// edges (carries and borrows out of each byte and halfword exactly at the
// limit, signed overflow, the largest and smallest accumulators), every
// form beside qemu on the M4F and the M33F, each case run often enough for
// its block to be compiled; GE seen through SEL and with Q in APSR.
TEST(SimulatorRandomThumbCases, DspAndSaturationEdgesMatchQemuOnEveryPath)
{
  ASSERT_STRNE(ARMISA_GCC, "") << "arm-none-eabi-gcc is needed for this test and was not found";
  ASSERT_STRNE(ARMISA_QEMU_SYSTEM, "") << "qemu-system-arm is needed for this test and was not found";
  ASSERT_FALSE(workDirectory().empty()) << "no temporary directory";
  // Pairs of operands (rn, rm).
  static const uint32_t kPairs[][2] = {
    {0x80808080u, 0x80808080u}, {0x7F7F7F7Fu, 0x01010101u}, {0xFF01FF01u, 0x01FF01FFu}, {0x00FF7F80u, 0x0001807Fu},
    {0x80007FFFu, 0x80000001u}, {0x7FFF8000u, 0x0001FFFFu}, {0xFFFF0000u, 0x0001FFFFu}, {0x12345678u, 0x9ABCDEF0u}};
  static const uint32_t kAccumulators[][2] = {{0x7FFFFFFFu, 0x80000000u}, {1u, 0xFFFFFFFFu}, {0, 0x7FFF8000u},
                                              {0x80000001u, 0x12345678u}};
  std::vector<std::string> three, four, longForms;
  for (const char *prefix : {"s", "q", "sh", "u", "uq", "uh"})
    for (const char *op : {"add16", "sub16", "add8", "sub8", "asx", "sax"})
      three.push_back(std::string(prefix) + op);
  for (const char *op : {"qadd", "qsub", "qdadd", "qdsub", "smuad", "smuadx", "smusd", "smusdx", "smmul", "smmulr",
                         "smulwb", "smulwt", "smulbb", "smultb", "usad8", "sel", "sxtab16", "uxtab16", "uxtab", "sxtah"})
    three.push_back(op);
  for (const char *op : {"smlad", "smladx", "smlsd", "smlsdx", "smmla", "smmlar", "smmls", "smmlsr", "smlawb", "smlawt",
                         "smlabb", "smlatb", "usada8"})
    four.push_back(op);
  for (const char *op : {"smlald", "smlaldx", "smlsld", "smlsldx", "smlalbb", "smlaltb", "smlalbt", "smlaltt"})
    longForms.push_back(op);
  // r1, r2 and r4, r5 a pair each, r8 and r9 accumulators, r6 all ones and
  // r7 zero (SEL r3 and r12 show GE), APSR's GE clear or set.
  std::vector<Case> cases;
  const auto add = [&cases](uint32_t k, const std::vector<std::string> &forms) {
    const auto &a = kPairs[(2 * k) % 8], &b = kPairs[(2 * k + 1) % 8];
    const auto &acc = kAccumulators[k % 4];
    Case c;
    c.init = {0, a[0], a[1], 0, b[0], b[1], 0xFFFFFFFFu, 0, acc[0], acc[1], 0, 0, (k & 1) ? 0x000F0000u : 0u, 0};
    c.init.resize(14 + 32, 0);
    c.forms = forms;
    c.iterations = 100;
    cases.push_back(c);
  };
  for (const std::string &op : three)
    for (uint32_t k = 0; k < 4; ++k)
      add(k, {op + " r0, r1, r2", "sel r3, r6, r7", op + " r11, r4, r5", "sel r12, r6, r7"});
  for (const std::string &op : four)
    for (uint32_t k = 0; k < 4; ++k)
      add(k, {op + " r0, r1, r2, r8", op + " r11, r4, r5, r9", "sel r3, r6, r7"});
  // (The long forms accumulate over the rounds, from r0:r3 and r11:r12.)
  for (const std::string &op : longForms)
    for (uint32_t k = 0; k < 4; ++k)
      add(k, {"mov r0, r8", "mov r3, r9", op + " r0, r3, r1, r2", "mov r11, r9", "mov r12, r8", op + " r11, r12, r4, r5"});
  for (uint32_t k = 0; k < 4; ++k) {
    add(k, {"ssat r0, #16, r1, lsl #8", "ssat r3, #1, r2", "ssat r11, #32, r4, asr #31", "ssat r12, #31, r5, lsl #1"});
    add(k, {"usat r0, #0, r1", "usat r3, #31, r2, lsl #1", "usat r11, #8, r4, asr #4", "usat r12, #16, r5, lsl #31"});
    add(k, {"ssat16 r0, #1, r1", "ssat16 r3, #16, r2", "ssat16 r11, #8, r4", "usat16 r12, #15, r5"});
    add(k, {"usat16 r0, #0, r1", "usat16 r3, #1, r2", "usat16 r11, #8, r4", "ssat16 r12, #15, r5"});
    add(k, {"pkhbt r0, r1, r2, lsl #16", "pkhtb r3, r1, r2, asr #32", "pkhtb r11, r4, r5", "pkhbt r12, r5, r4, lsl #31"});
  }
  for (const Machine *m : {&kMachines[1], &kMachines[2]})
    ASSERT_NO_FATAL_FAILURE(expectEveryCaseAsOnQemu(*m, cases, "dsp"));
}

// The exclusive monitor beside qemu: a store-exclusive with no load-exclusive
// open, to another address than the open one's, after CLREX, after another
// store-exclusive or after an exception (SVC) stores nothing and writes 1;
// after a load-exclusive of its address (with or without an offset, from any
// base, in an IT block) it stores and writes 0.  Each case's statuses summed
// in r5 over its rounds, so that the rounds run before the block is compiled
// count as well.
TEST(SimulatorRandomThumbCases, ExclusiveMonitorMatchesQemuOnEveryPath)
{
  ASSERT_STRNE(ARMISA_GCC, "") << "arm-none-eabi-gcc is needed for this test and was not found";
  ASSERT_STRNE(ARMISA_QEMU_SYSTEM, "") << "qemu-system-arm is needed for this test and was not found";
  ASSERT_FALSE(workDirectory().empty()) << "no temporary directory";
  const std::vector<std::vector<std::string>> rows = {
    {"strex r1, r2, [r10, #8]", "add r5, r5, r1"},
    {"ldrex r0, [r10, #8]", "add r0, r0, #1", "strex r1, r0, [r10, #8]", "add r5, r5, r1"},
    {"ldrex r0, [r10]", "strex r1, r4, [r10]", "add r5, r5, r1", "strex r1, r2, [r10]", "add r5, r5, r1, lsl #8"},
    {"ldrex r0, [r10, #8]", "strex r1, r2, [r10, #12]", "add r5, r5, r1"},
    {"ldrex r0, [r10, #16]", "clrex", "strex r1, r2, [r10, #16]", "add r5, r5, r1"},
    {"ldrex r0, [r10, #8]", "ldrex r3, [r10, #20]", "strex r1, r4, [r10, #8]", "add r5, r5, r1"},
    {"add r3, r10, #16", "ldrex r0, [r3]", "strex r1, r4, [r10, #16]", "add r5, r5, r1"},
    {"ldrex r0, [r10, #1020]", "eor r0, r0, r4", "strex r1, r0, [r10, #1020]", "add r5, r5, r1"},
    {"add r3, r10, #3", "ldrexb r0, [r3]", "add r0, r0, #3", "strexb r1, r0, [r3]", "add r5, r5, r1",
     "strexb r1, r0, [r3]", "add r5, r5, r1, lsl #8"},
    {"add r3, r10, #6", "ldrexh r0, [r3]", "add r0, r0, #5", "strexh r1, r0, [r3]", "add r5, r5, r1",
     "ldrexh r0, [r3]", "add r3, r3, #2", "strexh r1, r0, [r3]", "add r5, r5, r1, lsl #8"},
    {"add r3, r10, #2", "ldrexb r0, [r3]", "sub r3, r3, #1", "strexb r1, r4, [r3]", "add r5, r5, r1"},
    {"sub r3, r10, #64", "ldrexh r0, [r3]", "strexh r1, r4, [r3]", "add r5, r5, r1", "ldrex r0, [r3]",
     "strex r1, r2, [r3]", "add r5, r5, r1, lsl #8"},
    {"ldrex r0, [sp, #4]", "strex r1, r0, [sp, #4]", "add r5, r5, r1", "strex r1, r0, [sp, #4]", "add r5, r5, r1, lsl #8"},
    {"ldrex r0, [r10, #8]", "cmp r6, r7", "ite lt", "strexlt r1, r4, [r10, #8]", "movge r1, #7", "add r5, r5, r1"},
    {"ldrex r0, [r10, #4]", "cmp r7, r6", "ite lt", "strexlt r1, r4, [r10, #4]", "movge r1, #7", "add r5, r5, r1",
     "strex r1, r4, [r10, #4]", "add r5, r5, r1, lsl #8"},
    {"ldrex r0, [r10, #8]", "add r0, r0, r4", "str r0, [r10, #32]", "strex r1, r0, [r10, #8]", "add r5, r5, r1",
     "ldr r3, [r10, #32]"},
    {"ldrex r0, [r10, #8]", "svc #0", "strex r1, r4, [r10, #8]", "add r5, r5, r1"},
  };
  std::vector<Case> cases;
  for (const std::vector<std::string> &forms : rows) {
    Case c;
    c.init = {0, 0, 0xA5A5A5A5u, 0, 0x11223344u, 0, 3, 9, 0, 0, 0, 0, 0, 0};
    c.init.resize(14 + 32, 0);
    c.forms = forms;
    c.iterations = 100;
    cases.push_back(c);
  }
  for (const Machine *m : {&kMachines[0], &kMachines[2]})
    ASSERT_NO_FATAL_FAILURE(expectEveryCaseAsOnQemu(*m, cases, "exclusive"));
}

// The address forms of loads and stores beside qemu, with bases and
// indices both kept in host registers (used most in their loops) and not:
// register offsets with each shift, pre- and post-indexed writeback up and
// down, bases one to three bytes off (unaligned accesses allowed), SP's
// forms, literals at aligned and unaligned places, conditional writeback,
// and a base that moves between the RAM and the code's read-only data from
// one round to the next, so that the windows not tested first are reached.
TEST(SimulatorRandomThumbCases, LoadAndStoreAddressFormsMatchQemuOnEveryPath)
{
  ASSERT_STRNE(ARMISA_GCC, "") << "arm-none-eabi-gcc is needed for this test and was not found";
  ASSERT_STRNE(ARMISA_QEMU_SYSTEM, "") << "qemu-system-arm is needed for this test and was not found";
  ASSERT_FALSE(workDirectory().empty()) << "no temporary directory";
  // (The busy registers r0, r1, r2, r4 and r6 of the last rows leave the
  // bases and indices without host registers.)
  const std::vector<std::string> busy = {"add r0, r0, r1", "add r1, r1, r2", "add r2, r2, r4", "add r4, r4, r6",
                                         "add r6, r6, r0", "eor r0, r0, r4", "eor r1, r1, r6", "eor r2, r2, r0",
                                         "eor r4, r4, r1", "eor r6, r6, r2"};
  std::vector<std::vector<std::string>> rows = {
    {"and r3, r4, #60", "ldr r0, [r10, r3, lsl #2]", "ldr r1, [r10, r3, lsl #3]", "strh r0, [r10, r3, lsl #1]",
     "strb r1, [r10, r3]", "ldrsh r2, [r10, r3, lsl #3]", "str r2, [r10, r3, lsl #2]", "add r4, r4, #7",
     "add r4, r4, r0, lsr #29"},
    {"and r6, r5, #255", "add r3, r10, r6, lsl #2", "ldr r0, [r3, #4]!", "ldr r1, [r3], #-8", "str r0, [r3, #12]!",
     "ldrh r2, [r3, #2]!", "strb r2, [r3], #-255", "ldrsb r4, [r3, #-3]!", "str r4, [r3], #0", "add r5, r5, #1",
     "eor r7, r7, r0", "add r7, r7, r1, ror #3", "add r7, r7, r3"},
    {"and r6, r5, #3", "add r3, r10, r6", "ldr r0, [r3, #4]!", "str r0, [r3], #8", "ldrh r1, [r3, #-3]!",
     "ldrsh r2, [r3], #5", "strh r2, [r3, #1]!", "ldr r4, [r3, #-1]", "add r5, r5, #1", "add r7, r7, r3"},
    {"and r3, r5, #15", "ldr r0, [r10, r3]", "ldrh r1, [r10, r3, lsl #1]", "str r1, [r10, r3]",
     "ldrsh r2, [r10, r3]", "strh r0, [r10, r3, lsl #1]", "ldr r4, [r10, r3, lsl #2]", "add r5, r5, #3"},
    {"tst r5, #1", "ite eq", "moveq r3, r10", "ldrne r3, =case_table", "ldr r0, [r3, #4]", "ldr r1, [r3], #4",
     "ldrh r2, [r3, #2]!", "ldrb r4, [r3, #1]", "add r5, r5, #1", "eor r7, r0, r1", "add r7, r7, r3"},
    {"str r4, [sp, #-8]!", "ldr r1, [sp], #8", "strh r2, [sp, #-4]", "ldrb r3, [sp, #-4]", "ldr r0, [sp, #-3]",
     "str r0, [sp, #-12]!", "ldrsh r6, [sp, #-2]", "add sp, sp, #12", "add r4, r4, r1"},
    {"ldr r0, =0x12345678", "ldr.w r1, [pc, #2]", "ldr.w r2, [pc, #4]", "ldr.w r3, [pc, #1]", "add r4, r0, r1",
     "eor r4, r4, r2", "add r4, r4, r3"},
    {"and r6, r5, #127", "add r3, r10, r6, lsl #2", "cmp r6, #64", "itt ne", "ldrne r0, [r3, #4]!",
     "strne r0, [r3], #4", "it eq", "ldreq r1, [r3, #-8]!", "add r5, r5, #1", "add r7, r7, r3"},
    // Bases set at the end of the round, so that the block is made while
    // they hold an aligned address: one round in eight they are one byte
    // off, with UNALIGN_TRP set in every other such round (the faults
    // skipped; clear again after the last round); and a base in the code's
    // read-only data every other round.
    {"ldr r0, [r7, #4]", "ldrh r1, [r7, #2]", "ldrsh r2, [r7, #6]", "str r0, [r10, #8]", "ldr r4, [r11, #4]",
     "ldrh r6, [r11, #2]", "add r5, r5, #1", "and r6, r5, #7", "cmp r6, #7", "ite eq", "moveq r6, #1", "movne r6, #0",
     "add r7, r10, r6", "tst r5, #1", "ite eq", "ldreq r11, =case_table", "movne r11, r10",
     "ldr r3, =0xE000ED14", "ldr r4, [r3]", "bic r4, r4, #8", "and r6, r5, #8", "orr r4, r4, r6", "str r4, [r3]"},
  };
  for (const char *access : {"ldr r8, [r3, #4]!", "str r8, [r3], #-2", "ldrh r9, [r3, #-6]!",
                             "ldr r9, [r10, r7, lsl #2]", "strh r8, [r10, r7, lsl #1]", "ldrb r9, [r10, r7]",
                             "str r8, [r10, r7]"}) {
    std::vector<std::string> row = busy;
    row.insert(row.end(), {"and r7, r5, #127", "add r3, r10, r7", access, "add r5, r5, #1", "add r8, r8, r9"});
    rows.push_back(row);
  }
  std::vector<Case> cases;
  for (const std::vector<std::string> &forms : rows) {
    Case c;
    c.init = {0x01020304u, 0x9ABCDEF0u, 0xA5A5A5A5u, 0, 0x11223344u, 0, 3, 9, 0x55AA55AAu, 0x0F0F0F0Fu, 0, 0, 0, 0};
    c.init.resize(14 + 32, 0);
    c.forms = forms;
    c.iterations = 150;
    cases.push_back(c);
  }
  for (const Machine &m : kMachines)
    ASSERT_NO_FATAL_FAILURE(expectEveryCaseAsOnQemu(m, cases, "addresses"));
}

// Registers written again and again (r0 and r1 the most used, which the
// compiled code keeps in host registers) with loads and stores between them
// that leave the block: loads whose base moves between the RAM, the code's
// read-only data and the system control space (which the handlers load)
// from one round to the next, stores to the system control space, unaligned
// accesses that fault while UNALIGN_TRP is set, an SVC between the writes,
// conditional writes in IT blocks, and loads of two words and more.  On
// every path, whichever access the block is left at, every register must be
// what qemu has.
TEST(SimulatorRandomThumbCases, RegistersWrittenAgainAcrossAccessesMatchQemuOnEveryPath)
{
  ASSERT_STRNE(ARMISA_GCC, "") << "arm-none-eabi-gcc is needed for this test and was not found";
  ASSERT_STRNE(ARMISA_QEMU_SYSTEM, "") << "qemu-system-arm is needed for this test and was not found";
  ASSERT_FALSE(workDirectory().empty()) << "no temporary directory";
  // (r3 at the round's end: the system control space one round in four
  // (SCR, CCR), the code's read-only data one, the RAM the others.)
  const std::vector<std::string> moveBase = {"add r5, r5, #1",        "and r6, r5, #3",    "cmp r6, #1",
                                             "ite eq",                "ldreq r3, =0xE000ED10", "movne r3, r10",
                                             "cmp r6, #2",            "it eq",             "ldreq r3, =case_table"};
  std::vector<std::vector<std::string>> rows = {
    {"add r0, r0, r1", "eor r1, r1, r0, ror #7", "ldr r4, [r3, #4]", "add r0, r0, r4", "add r1, r1, r0",
     "ldr r6, [r3]", "eor r0, r0, r6", "add r1, r1, #3", "str r1, [r10, #8]", "add r0, r0, r1, lsl #1",
     "ldr r6, [r3, #4]", "add r1, r1, r6", "eor r2, r2, r0", "add r2, r2, r1"},
    {"ldr r8, =0xE000ED14", "add r0, r0, r1", "eor r1, r1, r0, ror #5", "ldr r4, [r8]", "add r0, r0, r4",
     "add r1, r1, r0", "str r4, [r8]", "eor r0, r0, r1", "add r1, r1, #7", "ldr r6, [r10, #12]", "add r0, r0, r6",
     "str r0, [r10, #12]", "add r1, r1, r0", "eor r0, r0, r1, lsr #3", "str r4, [r8]", "add r0, r0, #9",
     "add r1, r1, r0"},
    // (r7 one byte off one round in eight, with UNALIGN_TRP set in every
    // other such round, the faults skipped; clear after the last round.)
    {"and r6, r5, #7", "cmp r6, #7", "ite eq", "moveq r6, #1", "movne r6, #0", "add r7, r10, r6",
     "add r0, r0, r1", "ldr r4, [r7, #4]", "eor r1, r1, r0", "add r0, r0, r4", "ldrh r6, [r7, #2]",
     "add r1, r1, r6", "eor r0, r0, r1, ror #3", "str r0, [r7, #8]", "add r1, r1, r0", "strh r1, [r7, #6]",
     "add r0, r0, #5", "add r1, r1, r0", "add r5, r5, #1", "ldr r3, =0xE000ED14", "ldr r4, [r3]",
     "bic r4, r4, #8", "and r6, r5, #8", "orr r4, r4, r6", "str r4, [r3]"},
    {"add r0, r0, r1", "eor r1, r1, r0, ror #3", "ldr r4, [r10, #16]", "add r0, r0, r4", "svc #0",
     "add r1, r1, r0", "str r1, [r10, #16]", "eor r0, r0, r1", "ldr r6, [r10, #20]", "add r1, r1, r6",
     "add r0, r0, #1", "svc #0", "add r1, r1, r0"},
    {"cmp r5, r7", "ite lt", "addlt r0, r0, r1", "eorge r0, r0, r1", "ldr r4, [r3, #4]", "cmp r4, r0", "itt ne",
     "addne r1, r1, r0", "addne r0, r0, r4", "str r0, [r10, #24]", "add r1, r1, r0, ror #9", "it cs",
     "ldrcs r6, [r3]", "add r0, r0, r6", "add r1, r1, r0"},
    {"add r0, r0, r1", "ldrd r4, r6, [r11]", "add r0, r0, r4", "eor r1, r1, r0", "add r1, r1, r6",
     "ldm r10, {r4, r6}", "add r0, r0, r6", "add r1, r1, r4", "stm r10, {r0, r1}", "eor r0, r0, r1, ror #11",
     "add r1, r1, #1", "tst r5, #1", "ite eq", "ldreq r11, =case_table", "movne r11, r10"},
  };
  for (size_t i = 0; i < rows.size(); ++i)
    if (i != 1 && i != 2 && i != 3 && i != 5)
      rows[i].insert(rows[i].end(), moveBase.begin(), moveBase.end());
  rows[5].push_back("add r5, r5, #1");
  std::vector<Case> cases;
  for (const std::vector<std::string> &forms : rows) {
    Case c;
    // (r3 the system control space, r11 the RAM's start, in the first round.)
    c.init = {0x01020304u, 0x9ABCDEF0u, 0xA5A5A5A5u, 0xE000ED10u, 0x11223344u, 0, 3, 9, 0x55AA55AAu, 0x0F0F0F0Fu,
              0, 0, 0, 0};
    c.init.resize(14 + 32, 0);
    c.forms = forms;
    c.iterations = 150;
    cases.push_back(c);
  }
  for (const Machine &m : kMachines) {
    std::vector<Case> own = cases;
    for (Case &c : own)
      c.init[10] = m.ramBase; // r11
    ASSERT_NO_FATAL_FAILURE(expectEveryCaseAsOnQemu(m, own, "rewritten"));
  }
}

// Adds, subtracts and multiplies with exact and inexact results beside qemu,
// FPSCR cleared (r7) before each and read after it, so that IXC shows each
// operation's own exactness: sums exact and inexact with either operand the
// larger (2^24 + 1, 2^24 + 2, 2^24 - 1, 1 + 2^-30, 2^-30 + 1), exact
// cancellations, products exact and one bit too wide, VNMUL, quotients and
// square roots exact and not, doubles on the
// Cortex-M7; and with IXC already set (r8), where it stays.
TEST(SimulatorRandomThumbCases, FloatingPointExactnessMatchesQemuOnEveryPath)
{
  ASSERT_STRNE(ARMISA_GCC, "") << "arm-none-eabi-gcc is needed for this test and was not found";
  ASSERT_STRNE(ARMISA_QEMU_SYSTEM, "") << "qemu-system-arm is needed for this test and was not found";
  ASSERT_FALSE(workDirectory().empty()) << "no temporary directory";
  // s0-s15: 1.5, 2.25, 1, 2^-30, 1 + 2^-23, 1 + 2^-23, 3, 1/3, 2^24, 1, 2, -1,
  // 1 + 2^-23, 1, -2.25, 0x1.fffffep+100.
  const std::vector<uint32_t> singles = {0x3FC00000u, 0x40100000u, 0x3F800000u, 0x30800000u, 0x3F800001u, 0x3F800001u,
                                         0x40400000u, 0x3EAAAAABu, 0x4B800000u, 0x3F800000u, 0x40000000u, 0xBF800000u,
                                         0x3F800001u, 0x3F800000u, 0xC0100000u, 0x71FFFFFFu};
  // d0-d7 (low word first): 1.5, 2.25, 1, 2^-60, 1 + 2^-52, 2^53, -1, 1/3.
  const std::vector<uint32_t> doubles = {0, 0x3FF80000u, 0, 0x40020000u, 0, 0x3FF00000u, 0, 0x3C300000u,
                                         1, 0x3FF00000u, 0, 0x43400000u, 0, 0xBFF00000u, 0x55555555u, 0x3FD55555u};
  const std::vector<std::vector<std::string>> singleRows = {
    {"vadd.f32 s16, s0, s1", "vsub.f32 s17, s0, s1", "vmul.f32 s18, s0, s1", "vadd.f32 s19, s2, s3",
     "vadd.f32 s20, s3, s2", "vmul.f32 s21, s2, s3", "vmul.f32 s22, s4, s5", "vadd.f32 s23, s4, s5",
     "vnmul.f32 s24, s4, s5", "vnmul.f32 s25, s0, s14"},
    {"vmul.f32 s16, s6, s7", "vadd.f32 s17, s6, s7", "vadd.f32 s18, s8, s9", "vadd.f32 s19, s8, s10",
     "vadd.f32 s20, s8, s11", "vsub.f32 s21, s8, s9", "vsub.f32 s22, s12, s13", "vsub.f32 s23, s13, s12",
     "vadd.f32 s24, s14, s1", "vsub.f32 s25, s9, s8"},
    {"vadd.f32 s16, s15, s15", "vsub.f32 s17, s15, s2", "vmul.f32 s18, s15, s10", "vmul.f32 s19, s15, s9",
     "vsub.f32 s20, s3, s15", "vadd.f32 s0, s0, s1", "vmul.f32 s1, s1, s0"},
    {"vdiv.f32 s16, s1, s0", "vdiv.f32 s17, s9, s6", "vdiv.f32 s18, s15, s10", "vdiv.f32 s19, s4, s5",
     "vdiv.f32 s20, s2, s4", "vsqrt.f32 s21, s1", "vsqrt.f32 s22, s10", "vsqrt.f32 s23, s8", "vsqrt.f32 s24, s4",
     "vsqrt.f32 s25, s3"},
  };
  const std::vector<std::vector<std::string>> doubleRows = {
    {"vadd.f64 d8, d0, d1", "vsub.f64 d9, d0, d1", "vmul.f64 d10, d0, d1", "vadd.f64 d11, d2, d3",
     "vadd.f64 d12, d3, d2", "vsub.f64 d13, d4, d2", "vadd.f64 d14, d5, d2", "vadd.f64 d15, d5, d6",
     "vmul.f64 d8, d4, d4", "vadd.f64 d9, d7, d2"},
  };
  const char *captures[] = {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r9", "r11", "r12"};
  const auto casesOf = [&](const std::vector<std::vector<std::string>> &rows, const std::vector<uint32_t> &s) {
    std::vector<Case> cases;
    for (uint32_t before : {0u, 0x10u})
      for (const std::vector<std::string> &ops : rows) {
        Case c;
        c.init = {0, 0, 0, 0, 0, 0, 0, 0, 0x10u, 0, 0, 0, 0, 0};
        c.init.insert(c.init.end(), s.begin(), s.end());
        c.init.resize(14 + 32, 0);
        for (size_t k = 0; k < ops.size(); ++k) {
          c.forms.push_back(before ? "vmsr fpscr, r8" : "vmsr fpscr, r7");
          c.forms.push_back(ops[k]);
          c.forms.push_back(std::string("vmrs ") + captures[k] + ", fpscr");
        }
        c.iterations = 100;
        cases.push_back(c);
      }
    return cases;
  };
  const struct
  {
    const Machine *machine;
    std::vector<Case> cases;
  } runs[] = {{&kMachines[1], casesOf(singleRows, singles)},
              {&kMachines[2], casesOf(singleRows, singles)},
              {&kMachines[3], casesOf(doubleRows, doubles)}};
  for (const auto &run : runs)
    ASSERT_NO_FATAL_FAILURE(expectEveryCaseAsOnQemu(*run.machine, run.cases, "exactness"));
}

// The cases of bodies of forms (variants of each), "@" in a body standing
// for a number of the case's own (its labels): r0-r11 from a seed of the
// case, r12 in RAM or in the other region by variant.
template <size_t N>
std::vector<Case> labelledCases(const std::vector<std::string> (&bodies)[N], uint32_t variants, uint32_t seedBias,
                                int iterations)
{
  std::vector<Case> cases;
  int labels = 0;
  for (const std::vector<std::string> &body : bodies)
    for (uint32_t k = 0; k < variants; ++k) {
      Case c;
      const uint32_t seed = 0x9E3779B9u * (uint32_t(cases.size()) + seedBias);
      for (uint32_t r = 0; r < 12; ++r)
        c.init.push_back(seed ^ (r * 0x01234567u) ^ (k << (r + 3)));
      c.init.push_back((k & 1) ? 0x90000000u : 0x20000000u);
      c.init.resize(14 + 32, 0);
      for (std::string form : body) {
        for (size_t at; (at = form.find('@')) != std::string::npos;)
          form.replace(at, 1, std::to_string(labels));
        c.forms.push_back(form);
      }
      ++labels;
      c.iterations = iterations;
      cases.push_back(c);
    }
  return cases;
}

// Returns through MOV PC, Rm (to an odd and an even address, in and out of
// an IT block), the unprivileged loads and stores of every size, LDREX
// (alone, unaligned, and before a STREX to the same word) and ISB between the other
// forms, each case run often enough for its block to be compiled, beside
// qemu on a Cortex-M3 and the M4F.
TEST(SimulatorRandomThumbCases, ReturnsUnprivilegedAccessesAndBarriersMatchQemuOnEveryPath)
{
  ASSERT_STRNE(ARMISA_GCC, "") << "arm-none-eabi-gcc is needed for this test and was not found";
  ASSERT_STRNE(ARMISA_QEMU_SYSTEM, "") << "qemu-system-arm is needed for this test and was not found";
  ASSERT_FALSE(workDirectory().empty()) << "no temporary directory";
  // Each row's bodies; "@" in a body stands for a number of the case's own
  // (its labels).
  static const std::vector<std::string> kBodies[] = {
    // MOV PC, LR and MOV PC, Rm: the function returns, the branches.
    {"bl f@\n  b r@\nf@:\n  add r0, r0, r1\n  eor r2, r2, r0, ror #3\n  mov pc, lr\nr@:", "add r3, r3, r0"},
    {"bl f@\n  b r@\nf@:\n  cmp r0, r1\n  it hi\n  movhi pc, lr\n  adds r2, r2, #7\n  mov pc, lr\nr@:",
     "add r0, r0, r2, lsl #1"},
    {"adr r3, t@\n  adds r3, r3, #1\n  mov pc, r3\n  adds r0, r0, #1\n  .balign 4\nt@:", "eor r1, r1, r0"},
    {"adr r4, t@\n  mov pc, r4\n  adds r0, r0, #1\n  .balign 4\nt@:", "sub r1, r1, r0"},
    {"adr r5, t@\n  adds r5, r5, #1\n  cmp r0, r2\n  it lt\n  movlt pc, r5\n  add r1, r1, #3\n  adds r0, r0, #9\n"
     "  .balign 4\nt@:\n  add r0, r0, r1"},
    // The unprivileged forms (an unaligned word too), the stores read back.
    {"ldrt r0, [r10, #4]", "ldrbt r1, [r10, #255]", "ldrht r2, [r10, #2]", "ldrsbt r3, [r10, #1]", "ldrsht r4, [r10, #6]",
     "add r5, r5, r0", "strt r5, [r10, #8]", "strbt r1, [r10, #3]", "strht r5, [r10, #10]", "ldrt r6, [r10, #8]",
     "ldrt r7, [r10, #1]", "ldrsbt r8, [r10, #3]", "ldrsht r9, [r10, #10]", "add r0, r0, r9"},
    {"ldrht r11, [r10, #5]", "strt r11, [r10, #13]", "ldrt r12, [r10, #12]", "strht r12, [r10, #0]", "adds r0, r12, r11"},
    // LDREX alone and with STREX to its word; ISB among the rest.
    {"ldrex r0, [r10]", "ldrex r1, [r10, #1020]", "add r2, r2, r0", "str r2, [r10]", "ldrex r3, [r10, #4]",
     "add r3, r3, r1", "str r3, [r10, #1020]"},
    {"ldrex r4, [r10, #16]", "add r4, r4, #1", "strex r11, r4, [r10, #16]", "add r0, r0, r11"},
    {"add r11, r10, #8", "ldrex r5, [r11]", "add r5, r5, r0", "str r5, [r11]", "ldrex r11, [r11]", "eor r0, r0, r11"},
    // (An unaligned LDREX faults where LDR would not.)
    {"add r12, r10, r0, lsr #30", "ldrex r6, [r12]", "add r1, r1, r6"},
    {"isb", "adds r0, r0, r1", "isb", "eor r1, r1, r0, ror #5", "isb sy"},
  };
  const std::vector<Case> cases = labelledCases(kBodies, 3, 1, 100);
  for (const Machine *m : {&kMachines[0], &kMachines[1]})
    ASSERT_NO_FATAL_FAILURE(expectEveryCaseAsOnQemu(*m, cases, "returns"));
}

// Short blocks going on into each other, each case run often enough for
// its blocks to be compiled: branches to known targets one after another,
// a function returning to two callers in turn (BX LR, POP {PC}, LDR PC of
// the stack), calls through a register whose target changes every round,
// a conditional branch out that is taken every other round, and a
// function rewritten by a store now and then and called again (its block
// made and compiled anew while the code going on into it stands), beside
// qemu on a Cortex-M3 and the M4F on every path (the budgets cut the
// chains at every length).
TEST(SimulatorRandomThumbCases, BlocksGoingOnIntoEachOtherMatchQemuOnEveryPath)
{
  ASSERT_STRNE(ARMISA_GCC, "") << "arm-none-eabi-gcc is needed for this test and was not found";
  ASSERT_STRNE(ARMISA_QEMU_SYSTEM, "") << "qemu-system-arm is needed for this test and was not found";
  ASSERT_FALSE(workDirectory().empty()) << "no temporary directory";
  // "@" in a body stands for a number of the case's own (its labels).
  static const std::vector<std::string> kBodies[] = {
    {"b a@\nb@:\n  adds r1, r1, #3\n  b c@\na@:\n  adds r0, r0, r1\n  b b@\nc@:\n  eor r2, r2, r0, ror #5\n"
     "  b d@\nd@:",
     "add r3, r3, r2"},
    {"bl g@\n  add r0, r0, #1\n  bl g@\n  eor r1, r1, r0\n  bl g@\n  b n@\ng@:\n  adds r2, r2, r0\n  bx lr\nn@:",
     "add r3, r3, r2"},
    {"bl g@\n  adds r4, r4, r2\n  bl h@\n  b n@\ng@:\n  push {r5, lr}\n  add r5, r0, r1\n  bl h@\n"
     "  add r2, r2, r5\n  pop {r5, pc}\nh@:\n  str lr, [sp, #-4]!\n  eor r0, r0, r4, ror #3\n  ldr pc, [sp], #4\nn@:",
     "sub r1, r1, r0"},
    {"add r12, r12, #1\n  tst r12, #1\n  ite eq\n  adreq r3, fa@\n  adrne r3, fb@\n  adds r3, r3, #1\n  blx r3\n"
     "  b n@\n  .balign 4\nfa@:\n  add r0, r0, r1\n  bx lr\n  .balign 4\nfb@:\n  eor r1, r1, r0, ror #3\n  bx lr\nn@:",
     "add r2, r2, r0"},
    {"add r12, r12, #1\n  lsls r4, r12, #31\n  bne o@\n  adds r0, r0, #5\n  b j@\no@:\n  subs r1, r1, r0\nj@:",
     "adds r2, r2, r1"},
    // (ADDS r2, #k with k toggled between two values every 32 rounds, by
    // a store to the function's first halfword; the calls after it from a
    // block of their own.)
    {"add r12, r12, #1\n  tst r12, #31\n  bne c@\n  adr r3, p@\n  ldrh r4, [r3]\n  eor r4, r4, #1\n"
     "  strh r4, [r3]\n  b c@\nc@:\n  adds r1, r1, #1\n  bl p@\n  eor r1, r1, r2\n  bl p@\n  bl p@\n  b n@\n"
     "  .balign 4\np@:\n  adds r2, r2, #6\n  add r0, r0, r2\n  bx lr\nn@:",
     "eor r1, r1, r2"},
    // (Returns by BX LR and POP {PC} to six callers in turn.)
    {"bl g@\n  adds r0, r0, #1\n  bl g@\n  eor r1, r1, r0\n  bl g@\n  add r2, r2, r1\n  bl h@\n"
     "  sub r0, r0, r2\n  bl g@\n  bl h@\n  eor r0, r0, r1, ror #3\n  bl h@\n  b n@\ng@:\n  adds r2, r2, r0\n"
     "  bx lr\nh@:\n  push {r4, lr}\n  add r4, r1, r2\n  eors r0, r0, r4\n  pop {r4, pc}\nn@:",
     "add r3, r3, r2"},
    // (A jump through a table by LDR PC to four places in turn, and calls
    // by BLX to two of them, each ending in a return.)
    {"add r12, r12, #1\n  and r4, r12, #3\n  adr r3, t@\n  ldr pc, [r3, r4, lsl #2]\n  .balign 4\n"
     "t@:\n  .word s0@ + 1, s1@ + 1, s2@ + 1, s3@ + 1\ns0@:\n  adds r0, r0, r1\n  b j@\ns1@:\n"
     "  eor r1, r1, r0, ror #3\n  b j@\ns2@:\n  sub r2, r2, r0\n  b j@\ns3@:\n  add r0, r0, r2, lsl #1\nj@:\n"
     "  tst r12, #4\n  ite eq\n  adreq r3, fa@\n  adrne r3, fb@\n  adds r3, r3, #1\n  blx r3\n  b n@\n"
     "  .balign 4\nfa@:\n  add r0, r0, r1\n  bx lr\n  .balign 4\nfb@:\n  eor r1, r1, r0, ror #3\n  bx lr\nn@:",
     "adds r2, r2, r1"},
    // (The block a call returns to changed by a store every 16 rounds,
    // between two returns to it.)
    {"add r12, r12, #1\n  tst r12, #15\n  bne c@\n  adr r3, p@\n  ldrh r4, [r3]\n  eor r4, r4, #1\n"
     "  strh r4, [r3]\nc@:\n  bl g@\n  .balign 4\np@:\n  adds r2, r2, #6\n  add r0, r0, r2\n  bl g@\n"
     "  eor r1, r1, r2\n  b n@\ng@:\n  add r1, r1, r0\n  bx lr\nn@:",
     "sub r3, r3, r1"},
    // (Two places a call returns to 4096 bytes apart, the same place of the
    // machine's blocks, taken 128 times in turn.)
    {"add r12, r12, #1\n  movs r5, #8\nl@:\n  tst r12, #16\n  bne o@\n  bl g@\na@:\n  adds r0, r0, r1\n"
     "  subs r5, r5, #1\n  bne l@\n  b n@\n  .ltorg\n  .space a@ + 4092 - .\no@:\n  bl g@\nb@:\n"
     "  eor r1, r1, r0, ror #3\n  subs r5, r5, #1\n  bne l@\n  b n@\ng@:\n  add r2, r2, r0\n  bx lr\nn@:",
     "add r3, r3, r2"},
  };
  const std::vector<Case> cases = labelledCases(kBodies, 2, 7, 300);
  for (const Machine *m : {&kMachines[0], &kMachines[1]})
    ASSERT_NO_FATAL_FAILURE(expectEveryCaseAsOnQemu(*m, cases, "chains"));
}

// A compare or a flag-setting add or subtract with each condition's branch
// right after it: the 16-bit CMP/CMN/ADDS/SUBS forms, CMP of high
// registers, and the 32-bit CMP, CMN, ADDS and SUBS of immediates and
// shifted registers, each followed by all fourteen conditional branches
// (over an add whose amount tells which were taken), at once or after a
// NOP.  The operands start
// random, at the signed and unsigned edges (overflow both ways, equal
// values) and small, and move every round.
TEST(SimulatorRandomThumbCases, FlagSettingFormsWithTheirBranchesMatchQemuOnEveryPath)
{
  ASSERT_STRNE(ARMISA_GCC, "") << "arm-none-eabi-gcc is needed for this test and was not found";
  ASSERT_STRNE(ARMISA_QEMU_SYSTEM, "") << "qemu-system-arm is needed for this test and was not found";
  ASSERT_FALSE(workDirectory().empty()) << "no temporary directory";
  static const char *const kSetters[] = {
    "cmp r0, #100",        "cmp r1, r2",           "cmn r3, r4",           "cmp r8, r1",
    "adds r0, r0, r1",     "subs r2, #3",          "subs r3, r4, r5",      "adds r6, r6, #7",
    "cmp.w r5, #0x80000000", "cmp.w r6, r7, lsl #1", "cmn.w r9, #5",       "cmn.w r1, r2, asr #3",
    "adds.w r11, r3, r4, ror #2", "subs.w r11, r8, #0x7F000000", "subs.w r4, r4, r1", "adds.w r8, r8, r9, lsl #31",
  };
  static const uint32_t kEdges[12] = {0x7FFFFFF0u, 0x80000005u, 0x80000005u, 0xFFFFFFFBu, 0x00000005u, 0x7FFFFFFFu,
                                      0x80000000u, 0x3FFFFFFFu, 0x80000001u, 0xFFFFFFFFu, 0x00000010u, 0u};
  std::vector<Case> cases;
  int labels = 0;
  for (const char *setter : kSetters)
    for (uint32_t k = 0; k < 3; ++k) {
      Case c;
      const uint32_t seed = 0x9E3779B9u * (uint32_t(cases.size()) + 1);
      for (uint32_t r = 0; r < 12; ++r)
        c.init.push_back(k == 0 ? seed ^ (r * 0x01234567u) : k == 1 ? kEdges[r] : (r & 3) * 50u);
      c.init.push_back(k == 2 ? 0x60000000u : 0x90000000u);
      c.init.resize(14 + 32, 0);
      for (uint32_t cond = 0; cond < 14; ++cond) {
        const std::string l = "fb" + std::to_string(labels++);
        // (Every other one with a NOP between, whose code is empty.)
        c.forms.push_back(std::string(setter) + (cond & 1 ? "\n  nop" : "") + "\n  b" + kConditions[cond] + " " + l +
                          "\n  add.w r12, r12, #" + std::to_string(1u << cond) + "\n" + l + ":");
      }
      // (The operands move: another round sees other flags.)
      c.forms.push_back("add r0, r0, r7\n  eor r1, r1, r0, ror #7\n  add r8, r8, r3\n  sub r5, r5, r0");
      c.iterations = 100;
      cases.push_back(c);
    }
  for (const Machine *m : {&kMachines[0], &kMachines[1]})
    ASSERT_NO_FATAL_FAILURE(expectEveryCaseAsOnQemu(*m, cases, "flagbranches"));
}

// Flags set by a comparison, addition or subtraction and read only later,
// beside qemu: each setter (immediate, register, high register and 32-bit
// forms, rd = rn among them), then
// entries between: writes of other registers, N and Z or N, Z and C set
// again alone (after a load that may leave for the handlers, too), writes
// of its registers, and loads and stores
// through the data pointer and through a register that points at the data
// and at the system control space by turns (which the handlers do); then
// what reads the flags: a conditional branch (every condition; the flags
// read where it is taken and not past it, or past it and not where it is
// taken), another setter, one that reads C first (RRX), ADC, IT blocks, a
// branch.
TEST(SimulatorRandomThumbCases, FlagsReadAfterEntriesBetweenMatchQemuOnEveryPath)
{
  ASSERT_STRNE(ARMISA_GCC, "") << "arm-none-eabi-gcc is needed for this test and was not found";
  ASSERT_STRNE(ARMISA_QEMU_SYSTEM, "") << "qemu-system-arm is needed for this test and was not found";
  ASSERT_FALSE(workDirectory().empty()) << "no temporary directory";
  static const char *const kSetters[] = {
    "cmp r0, #100",      "cmp r1, r2",        "cmn r3, r4",          "cmp r8, r1",          "subs r2, #3",
    "adds r6, r6, #7",   "subs r3, r4, r5",   "adds r5, r6, r7",     "cmp.w r5, #0x80000000", "cmn.w r7, #5",
    "cmp.w r6, r7",      "cmn.w r1, r2",      "subs.w r4, r4, #0x100", "adds.w r3, r3, #0x7F000000",
    "adds.w r0, r1, #255", "subs.w r8, r2, r3", "adds r0, r0, r1",   "cmp.w r6, r7, lsl #1",
  };
  static const char *const kBetween[] = {
    "",
    "ldr r9, [r10, #8]\n  add r12, r12, r9\n  str r12, [r10, #12]",
    "ldr r9, [r11]\n  eor r12, r12, r9, ror #3\n  str r9, [r11]",
    "movs r9, #0\n  add r12, r12, #1",
    "ldr r9, [r11]\n  lsls r9, r9, #1\n  add r12, r12, r9",
    "lsls r9, r12, #1\n  ldrb r9, [r10, #5]",
    "ands.w r9, r12, #0xF0\n  ldrh r9, [r10, #6]",
    "mvn r0, r0\n  mvn r1, r1\n  add r12, r12, r1",
    "ldr r9, [r10, #4]\n  mov r4, r9",
  };
  std::vector<Case> cases;
  int labels = 0;
  for (const char *setter : kSetters)
    for (const char *between : kBetween) {
      Case c;
      const uint32_t k = uint32_t(cases.size());
      const uint32_t seed = 0x9E3779B9u * (k + 1);
      for (uint32_t r = 0; r < 12; ++r)
        c.init.push_back(k % 3 == 0 ? seed ^ (r * 0x01234567u) : k % 3 == 1 ? (r & 3) * 50u : 0x7FFFFFF0u + r);
      c.init[10] = 0xE000ED14u; // r11: CCR, then the data and CCR by turns
      c.init.push_back(k & 1 ? 0x60000000u : 0x90000000u);
      c.init.resize(14 + 32, 0);
      // (Each form starts with other flags, so that flags the setter's
      // code failed to put show.)
      uint32_t form = 0;
      // (Put before the setter by the load after them: Z and C, N, C and V,
      // C alone.)
      static const char *const kBefore[4] = {"mov r9, #0\n  cmp r9, #0", "mov r9, #1\n  cmp r9, #2",
                                             "mov r9, #0x80000000\n  cmp r9, #1", "mov r9, #5\n  cmp r9, #3"};
      const auto first = [&]() {
        return std::string(kBefore[(form++ + k) & 3]) + "\n  ldr r9, [r10, #20]\n  " + setter +
               (*between ? std::string("\n  ") + between : "");
      };
      // (N, Z, C and V read.)
      const std::string reader = "adc r12, r12, #0\n  it mi\n  addmi r12, r12, #7\n  it vs\n  addvs r12, r12, #13\n"
                                 "  it eq\n  addeq r12, r12, #29";
      for (uint32_t cond = 0; cond < 14; ++cond) {
        // (The flags read where the branch is taken and not past it, then
        // past it and not where it is taken.)
        const std::string taken = "fo" + std::to_string(labels++), past = "fo" + std::to_string(labels++),
                          over = "fo" + std::to_string(labels++);
        c.forms.push_back(first() + "\n  b" + kConditions[cond] + " " + taken + "\n  add.w r12, r12, #" +
                          std::to_string(1u << cond) + "\n  cmp r12, r9\n  b " + past + "\n" + taken +
                          ":\n  " + reader + "\n" + past + ":");
        c.forms.push_back(first() + "\n  b" + kConditions[cond] + " " + over + "\n  adc r12, r12, #" +
                          std::to_string(1u << cond) + "\n" + over + ":\n  cmp r12, r9");
      }
      const std::string l = "fo" + std::to_string(labels++);
      c.forms.push_back(first() + "\n  cmp r12, #40\n  it hi\n  addhi r12, r12, #3");
      c.forms.push_back(first() + "\n  adc r12, r12, #0");
      c.forms.push_back(first() + "\n  adds.w r9, r12, r9, rrx\n  add r12, r12, r9");
      c.forms.push_back(first() + "\n  ite ge\n  addge r12, r12, #5\n  sublt r12, r12, #9");
      c.forms.push_back(first() + "\n  " + reader);
      c.forms.push_back(first() + "\n  b " + l + "\n" + l + ":\n  adc r12, r12, #0");
      // (The operands move: another round sees other flags.)
      // (In every other case the setters' operands start each round where
      // their flags change: the rd = rn forms' results there.)
      c.forms.push_back("add r0, r0, r7\n  eor r1, r1, r0, ror #7\n  add r8, r8, r3\n  sub r5, r5, r0\n"
                        "  add r2, r2, r12\n  eor r6, r6, r1\n  ldr r9, =0xE000ED14\n  eor r9, r9, r10\n"
                        "  eor r11, r11, r9" +
                        std::string(k & 1 ? "\n  mov r0, #100\n  mov r2, #3\n  ldr r3, =0x80FFFFFF\n"
                                            "  mov r4, #0x100\n  ldr r6, =0x7FFFFFF9\n  mov r1, #100"
                                          : ""));
      c.iterations = 150; // (blocks are compiled once they have run 64 times)
      cases.push_back(c);
    }
  for (const Machine *m : {&kMachines[0], &kMachines[1]})
    ASSERT_NO_FATAL_FAILURE(expectEveryCaseAsOnQemu(*m, cases, "flagsread"));
}

// A register written from eax (USAT's result), then written again through
// its copy (MOV, LDR) with the store of the first write left out, then read
// (PKHBT, ADD): the reader takes the second value, beside qemu.  (A sweep
// of random programs found the reader taking eax, the first.)
TEST(SimulatorRandomThumbCases, ARegisterWrittenAgainThroughItsCopyIsReadAsWritten)
{
  ASSERT_STRNE(ARMISA_GCC, "") << "arm-none-eabi-gcc is needed for this test and was not found";
  ASSERT_STRNE(ARMISA_QEMU_SYSTEM, "") << "qemu-system-arm is needed for this test and was not found";
  ASSERT_FALSE(workDirectory().empty()) << "no temporary directory";
  static const char *const kAgain[] = {"mov lr, r11", "ldr lr, [r10, #4]", "add lr, r11, #3"};
  static const char *const kReaders[] = {"pkhbt r6, r1, lr, lsl #11", "add r6, r1, lr, lsl #11"};
  std::vector<Case> cases;
  for (const char *again : kAgain)
    for (const char *reader : kReaders) {
      Case c;
      c.init = {0x80808080u, 0xEE445AA2u, 0x22B1AADu, 0xFFFFFFFEu, 0x254A70u, 0xDA6DC73Au, 0x371B671u,
                0x1B001F5Au, 3u, 0xFu, 0x11C5B490u, 0xFFFFFFFFu, 0x80020000u, 0};
      c.init.resize(14 + 32, 0);
      c.forms = {"mov lr, r4", "usat lr, #11, r5, asr #3", "mov r3, lr", again, reader, "add r3, r10, #112",
                 "stmdb r3!, {r0, r2, r5, r7, r8}", "add r11, r11, r6, ror #7"};
      c.iterations = 100;
      cases.push_back(c);
    }
  for (const Machine &m : kMachines)
    if (m.dsp)
      ASSERT_NO_FATAL_FAILURE(expectEveryCaseAsOnQemu(m, cases, "heldagain"));
}

// Blocks that loop back to their start, whose rounds leave the stores of
// the registers they keep in host registers to the ways out of the loop:
// the branch back falling through, the budget ending in a round, a way out
// to the handlers at the start of the next round before the register is
// written again (loads and stores through r11, which a round moves between
// two words of RAM, or between RAM and the system control space's CCR,
// whose accesses the handlers make: "%" sets it up), and code that uses
// the host registers as scratch or reads the file (PUSH/POP, LDM/STM);
// branches back on the host's flags, on flags set further up and inside an
// IT block, the flags they test left to the ways out of the loop where a
// round sets them anew before anything reads them (rounds that read them
// first, after a way out to the handlers too).  Each case runs often
// enough for its loop to be compiled, beside qemu on a Cortex-M3 and the
// M4F on every path.
TEST(SimulatorRandomThumbCases, LoopsLeavingTheirStoresAndFlagsToTheWaysOutMatchQemuOnEveryPath)
{
  ASSERT_STRNE(ARMISA_GCC, "") << "arm-none-eabi-gcc is needed for this test and was not found";
  ASSERT_STRNE(ARMISA_QEMU_SYSTEM, "") << "qemu-system-arm is needed for this test and was not found";
  ASSERT_FALSE(workDirectory().empty()) << "no temporary directory";
  // "@" in a body stands for a number of the case's own (its labels).
  static const std::vector<std::string> kBodies[] = {
    // (Bit by bit, as a CRC: every register of the round written again.)
    {"movs r5, #9\nl@:\n  sbfx r3, r2, #0, #1\n  ands r3, r0\n  subs r5, r5, #1\n  eor r2, r3, r2, lsr #1\n"
     "  bne l@",
     "add r4, r4, r2"},
    // (A load first in the round, before the registers are written again.)
    {"%\n  movs r5, #6\nl@:\n  ldr r3, [r11]\n  eors r3, r2\n  uxtb r3, r3\n  add r1, r1, #1\n"
     "  eor r2, r3, r2, lsr #8\n  eor r11, r11, r8\n  subs r5, r5, #1\n  bne l@",
     "add r0, r0, r2"},
    {"%\n  movs r5, #4\nl@:\n  ldr r6, [r11]\n  add r7, r7, r6\n  str r6, [r11]\n  str r7, [r10, #8]\n"
     "  eor r11, r11, r8\n  subs r5, r5, #1\n  bne l@",
     "eor r0, r0, r7"},
    // (A store first, the compare right before the branch back.)
    {"and r3, r0, #7\n  movs r4, #3\n  add r6, r3, #20\nl@:\n  strb r1, [r10, r3]\n  add r3, r4\n"
     "  cmp r3, r6\n  bls l@",
     "add r0, r0, r3"},
    {"%\n  and r3, r0, #7\n  movs r4, #5\n  add r6, r3, #40\nl@:\n  ldr r9, [r11]\n  str r9, [r11]\n"
     "  eor r11, r11, r8\n  add r3, r4\n  cmp r3, r6\n  bls l@",
     "add r0, r0, r3"},
    // (The flags set further up; a branch back in an IT block.)
    {"movs r5, #8\nl@:\n  subs r5, r5, #1\n  add r0, r0, r5\n  eor r1, r1, r0, lsl #2\n  bne l@",
     "add r2, r2, r1"},
    {"movs r5, #5\nl@:\n  adds r0, r0, r1\n  eor r1, r1, r0, ror #3\n  subs r5, r5, #1\n  it ne\n  bne l@",
     "add r2, r2, r1"},
    {"movs r6, #6\nl@:\n  mla r0, r1, r0, r2\n  ror r2, r2, #7\n  subs r6, #1\n  bhi l@", "add r3, r3, r0"},
    // (The next round reads the flags the branch back tested.)
    {"movs r5, #7\n  adds r0, r0, r1\nl@:\n  adc r2, r2, r0\n  eor r0, r0, r2, ror #3\n  subs r5, r5, #1\n"
     "  bne l@",
     "add r3, r3, r2"},
    {"%\n  movs r5, #5\nl@:\n  ldr r6, [r11]\n  adcs r7, r7, r6\n  eor r11, r11, r8\n  cmp r5, #2\n"
     "  sub r5, r5, #1\n  bhi l@",
     "eor r0, r0, r7"},
    // (N and Z of the owed flags tested by a branch forward, whose way
    // taken reads the carry and the way past sets it anew.)
    {"movs r5, #6\nl@:\n  subs r5, r5, #1\n  eor r1, r1, r0, ror #3\n  beq d@\n  adds r2, r2, r1\n  b l@\n"
     "d@:\n  adc r3, r3, r1",
     "add r4, r4, r2"},
    {"movs r5, #5\nl@:\n  subs r6, r6, #3\n  add r0, r0, r6\n  bpl p@\n  adds r2, r2, r0\np@:\n"
     "  adc r1, r1, r0\n  subs r5, r5, #1\n  bne l@",
     "add r4, r4, r1"},
    // (More registers than the host keeps; scratch use and reads of the
    // file between.)
    {"movs r9, #7\nl@:\n  add r0, r0, r1\n  add r1, r1, r2\n  add r2, r2, r3\n  add r3, r3, r4\n"
     "  add r4, r4, r5\n  add r5, r5, r6\n  add r6, r6, r7\n  eor r7, r7, r0\n  subs r9, r9, #1\n  bne l@",
     "add r8, r8, r7"},
    {"movs r5, #5\nl@:\n  add r0, r0, r5\n  push {r0, r1}\n  eor r1, r1, r0\n  pop {r2, r3}\n"
     "  add r1, r1, r3\n  subs r5, r5, #1\n  bne l@",
     "add r4, r4, r2"},
    {"movs r5, #3\nl@:\n  stmia r10, {r0, r1, r2}\n  ldmia r10, {r3, r4, r6}\n  add r0, r0, r3\n"
     "  add r1, r1, r6, ror #5\n  subs r5, r5, #1\n  bne l@",
     "eor r2, r2, r1"},
  };
  std::vector<Case> cases;
  int labels = 0;
  for (const std::vector<std::string> &body : kBodies)
    for (uint32_t k = 0; k < 2; ++k) {
      Case c;
      const uint32_t seed = 0x9E3779B9u * (uint32_t(cases.size()) + 11);
      for (uint32_t r = 0; r < 12; ++r)
        c.init.push_back(seed ^ (r * 0x01234567u) ^ (k << (r + 3)));
      c.init.resize(14 + 32, 0);
      for (std::string form : body) {
        for (size_t at; (at = form.find('@')) != std::string::npos;)
          form.replace(at, 1, std::to_string(labels));
        for (size_t at; (at = form.find('%')) != std::string::npos;)
          form.replace(at, 1,
                       k ? "movw r11, #0xED14\n  movt r11, #0xE000\n  eor r8, r11, r10" : "add r11, r10, #4\n  eor r8, r11, r10");
        c.forms.push_back(form);
      }
      ++labels;
      c.iterations = 200;
      cases.push_back(c);
    }
  for (const Machine *m : {&kMachines[0], &kMachines[1]})
    ASSERT_NO_FATAL_FAILURE(expectEveryCaseAsOnQemu(*m, cases, "loopstores"));
}

// The Cortex-M7's double-precision rules the random programs found wrong,
// beside qemu: VCVTB/VCVTT between half and double precision (infinities,
// a tie to infinity, signalling and quiet NaNs, a denormal half result; in
// the alternative format an infinity, a value rounded down to the largest
// number and a NaN; FZ flushing a denormal double), and FPv5's VRINT,
// VCVTA/M, VMAXNM/VMINNM and VSEL on doubles, which the M7 has.
TEST(SimulatorRandomThumbCases, DoublePrecisionRulesMatchQemu)
{
  const uint32_t rz = 3u << 22, ahp = 1u << 26, dn = 1u << 25, fz = 1u << 24;
  // Doubles as their low and high words.
  const std::vector<RuleRow> rows = {
    {0,
     {0, 0x7FF00000u, 0, 0x40EFFE00u, 0, 0x7FF40000u, 1, 0x3E600000u, 0, 0, 0x7E01FC01u},
     {"vcvtb.f16.f64 s8, d0", "vcvtt.f16.f64 s8, d1", "vcvtb.f16.f64 s9, d2", "vcvtt.f16.f64 s9, d3",
      "vcvtb.f64.f16 d6, s10", "vcvtt.f64.f16 d7, s10"}},
    {dn, {0, 0xFFF40000u, 0x00000000u, 0x40EFFC00u, 0x7C01FC00u}, {"vcvtb.f16.f64 s8, d0", "vcvtt.f16.f64 s8, d1", "vcvtt.f64.f16 d5, s4", "vcvtb.f64.f16 d6, s4"}},
    {ahp | rz | dn | fz,
     {0, 0x7FF00000u, 0, 0x40FFFE00u, 0, 0x7FF80000u, 1, 0, 0x7C00FFFFu},
     {"vcvtb.f16.f64 s10, d0", "vcvtt.f16.f64 s10, d1", "vcvtb.f16.f64 s11, d2", "vcvtt.f16.f64 s11, d3",
      "vcvtb.f64.f16 d6, s8", "vcvtt.f64.f16 d7, s8"}},
    {0,
     {0, 0x40040000u, 0, 0xC0040000u, 0xFFE00000u, 0x41DFFFFFu, 0, 0x7FF40000u, 1, 0},
     {"vrinta.f64 d8, d0", "vrintn.f64 d9, d1", "vrintx.f64 d10, d2", "vcvta.s32.f64 s22, d2", "vcvtm.u32.f64 s23, d1",
      "vmaxnm.f64 d12, d3, d0", "vminnm.f64 d13, d4, d0", "vselgt.f64 d14, d0, d1", "vrintz.f64 d15, d1"}},
  };
  expectRulesMatchQemu({&kMachines[3]}, rows);
}

// The Cortex-M4's and M33's units are single precision: every
// double-precision data-processing encoding (and VCVT from single to
// double) is an undefined instruction, a UsageFault the handler skips,
// while the moves of D registers work.  (As words: the assembler refuses
// them for these units.)
TEST(SimulatorRandomThumbCases, SinglePrecisionUnitsRefuseDoubleOperationsAsQemuDoes)
{
  const std::vector<RuleRow> rows = {
    {0,
     {0x3F800000u, 0x40000000u, 1, 0x3FF80000u, 5, 0x40100000u, 7, 0x40200000u, 9, 0xC0000000u, 0x3C00u,
      0x12345678u, 13, 0x7FF00000u, 15, 0x3FF00000u},
     {".inst.w 0xee321b03 @ vadd.f64 d1, d2, d3", ".inst.w 0xeeb14bc5 @ vsqrt.f64 d4, d5",
      ".inst.w 0xeeb06b47 @ vmov.f64 d6, d7", ".inst.w 0xeebc1b00 @ vmov.f64 d1, #-0.125",
      ".inst.w 0xeeb72ac0 @ vcvt.f64.f32 d2, s0", ".inst.w 0xeeb71bc3 @ vcvt.f32.f64 s2, d3",
      ".inst.w 0xeeb54b40 @ vcmp.f64 d4, #0", ".inst.w 0xeebd2bc5 @ vcvt.s32.f64 s4, d5",
      ".inst.w 0xeeb26b60 @ vcvtb.f64.f16 d6, s1", ".inst.w 0xfe321b03 @ vselgt.f64 d1, d2, d3",
      ".inst.w 0xfeb81b42 @ vrinta.f64 d1, d2", "vmov r0, r1, d3", "vmov d5, r0, r1", "vldr d7, [r10, #8]"}},
  };
  expectRulesMatchQemu({&kMachines[1], &kMachines[2]}, rows);
}

// A BKPT halts at itself even when SysTick's count runs out in its step:
// the debugger sees PC at the BKPT in thread mode, and the interrupt is
// taken once after it resumes (the random programs stopped in the handler
// instead, their semihosting call unseen).  Each count from 1 to 6, so
// that the count runs out on every instruction up to the BKPT and past it;
// by steps and by runs of blocks.
TEST(SimulatorRandomThumbCases, ABreakpointHaltIsNotOvertakenBySysTick)
{
  std::string error;
  const std::string code =
    assemble("movs r0, #1\n movs r1, #2\n movs r4, #4\n bkpt #0xab\n movs r2, #3\n 1: b 1b\n handler: adds r5, #1\n bx lr",
             "-march=armv7-m -mthumb", error);
  ASSERT_FALSE(code.empty()) << error;
  for (bool blocks : {false, true}) {
    for (uint32_t count = 1; count <= 6; ++count) {
      SimulatorTestMemory memory;
      memory.addRegion(0, 0x2000);
      memory.addRegion(0x20000000, 0x2000);
      memory->writeWord(0, 0x20001000);
      memory->writeWord(4, 0x101);
      for (uint32_t v = 2; v < 16; ++v)
        memory->writeWord(4 * v, 0x181);
      memory->writeHalfword(0x180, 0xBE01);
      memory->writeWord(4 * 15, 0x100 + uint32_t(code.size()) - 4 + 1);
      memory->load(0x100, code.data(), uint32_t(code.size()));
      CM3BaseSimulator machine(memory.plugin(), v7M, 16, false);
      machine.reset();
      machine.setSCS(CM3Simulator::SYST_RVR, 100000);
      machine.setSCS(CM3Simulator::SYST_CVR, count);
      machine.setSCS(CM3Simulator::SYST_CSR, 7);
      uint32_t *r = machine.registerFile.values;
      r[5] = 0;
      machine.running = 1;
      const std::string what = std::string(blocks ? "runs" : "steps") + ", count " + std::to_string(count);
      bool halted = false;
      for (int i = 0; i < 40 && !halted; ++i) {
        if (blocks)
          machine.run(1000);
        else
          machine.step();
        halted = !machine.running;
      }
      ASSERT_TRUE(halted) << what;
      ASSERT_EQ(r[15], 0x106u) << what << ": not halted at the BKPT";
      EXPECT_EQ(r[16] & 0x1FF, 0u) << what << ": halted in an exception handler";
      EXPECT_EQ(r[5], count <= 3 ? 1u : 0u) << what << ": SysTick taken before the BKPT";
      r[15] += 2;
      machine.running = 1;
      for (int i = 0; i < 20; ++i) {
        if (blocks)
          machine.run(5);
        else
          machine.step();
        ASSERT_TRUE(machine.running) << what << ": stopped again at " << r[15];
      }
      EXPECT_EQ(r[5], 1u) << what << ": SysTick not taken once";
      EXPECT_EQ(r[2], 3u) << what;
    }
  }
}

#ifndef ARMISA_PROGRAM_SOURCES
#define ARMISA_PROGRAM_SOURCES ""
#endif

// The library's soft float, conversions, libm, printf and strtod on random
// and edge operands, built at three optimisation levels for each machine.
struct LibraryBuild
{
  const Machine *machine;
  const char *level;
};

class SimulatorRandomOperands : public ::testing::TestWithParam<LibraryBuild>
{
};

TEST_P(SimulatorRandomOperands, LibraryResultsMatchQemuOnEveryPath)
{
  const Machine &m = *GetParam().machine;
  const std::string level = GetParam().level;
  ASSERT_STRNE(ARMISA_GCC, "") << "arm-none-eabi-gcc is needed for this test and was not found";
  ASSERT_STRNE(ARMISA_QEMU_SYSTEM, "") << "qemu-system-arm is needed for this test and was not found";
  ASSERT_FALSE(workDirectory().empty()) << "no temporary directory";
  const uint32_t count = environmentNumber("MORVALEN_RANDOM_OPERANDS_COUNT", 30);
  const std::string dir = workDirectory(), nl = std::string(ARMISA_PROGRAM_SOURCES) + "/newlib";
  const std::string stem = dir + "/operands_" + m.name + "_" + level;
  char defs[160];
  std::snprintf(defs, sizeof defs, " -DCOUNT=%u -Wl,--defsym=CODE_BASE=0x%x -Wl,--defsym=RAM_BASE=0x%x", count,
                m.codeBase, m.ramBase);
  int status = 0;
  const std::string built = runCommand(shellWord(ARMISA_GCC) + " " + m.flags + " -mthumb -" + level +
                                         " --specs=rdimon.specs -nostartfiles -ffunction-sections -Wl,--gc-sections " +
                                         shellWord("-I" + nl) + defs + " -T " + shellWord(nl + "/newlib.ld") + " -o " +
                                         shellWord(stem + ".elf") + " -x c " + shellWord(nl + "/newlib_startup.c") + " " +
                                         shellWord(nl + "/random_operands.c") + " -lm 2>&1 && " +
                                         shellWord(ARMISA_OBJCOPY) + " -O binary " + shellWord(stem + ".elf") + " " +
                                         shellWord(stem + ".bin") + " 2>&1",
                                       status);
  ASSERT_EQ(status, 0) << built;
  const std::string qemu = runQemuSystem(m.qemuMachine, stem + ".elf", status);
  ASSERT_EQ(status, 0) << "qemu failed:\n" << qemu;
  ASSERT_NE(qemu.find("done\n"), std::string::npos) << "qemu did not finish:\n" << qemu;
  const std::string image = readFile(stem + ".bin");
  for (Path p : kPaths) {
    const SimulatedRun ours = runOurs(m, image, p, 400000000);
    EXPECT_TRUE(ours.exited) << pathName(p) << ": " << ours.failure;
    const auto e = splitLines(qemu), a = splitLines(ours.output);
    for (size_t i = 0; i < std::max(e.size(), a.size()); ++i) {
      const std::string el = i < e.size() ? e[i] : "(nothing)", al = i < a.size() ? a[i] : "(nothing)";
      if (el != al) {
        ADD_FAILURE() << pathName(p) << ", line " << i << ":\n  qemu " << el << "\n  ours " << al;
        break;
      }
    }
  }
}

const LibraryBuild kLibraryBuilds[] = {
  {&kMachines[0], "O0"}, {&kMachines[0], "O2"}, {&kMachines[0], "Os"}, {&kMachines[1], "O0"}, {&kMachines[1], "O2"},
  {&kMachines[1], "Os"}, {&kMachines[2], "O0"}, {&kMachines[2], "O2"}, {&kMachines[2], "Os"},
  {&kMachines[3], "O0"}, {&kMachines[3], "O2"}, {&kMachines[3], "Os"},
};

INSTANTIATE_TEST_SUITE_P(Builds, SimulatorRandomOperands, ::testing::ValuesIn(kLibraryBuilds),
                         [](const ::testing::TestParamInfo<LibraryBuild> &info) {
                           return std::string(info.param.machine->name) + "_" + info.param.level;
                         });

} // namespace
