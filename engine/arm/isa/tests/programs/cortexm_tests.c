/* Test program for the simulated Cortex-M machine: integer, DSP,
   saturating, load/store multiple, exception and SysTick behaviour.  Each
   result is printed as "name value" so the output can be compared line by
   line with the same image under qemu-system-arm. */
#include <stdint.h>

#include "program_common.h"

#include "cortexm_test.h"

/* Volatile word access, so each use is one real load or store. A statement such as SCS(x) = SCS(x)
   on a write-one-to-clear status register writes back the bits that are set and so clears exactly
   those. */
#define SCS(a) (*(volatile uint32_t *)(a))


/* The unused attribute is needed because the callers, test_thumb2 and test_dsp, are compiled
   conditionally. The volatile asm makes each call read the flags afresh instead of reusing an
   earlier value. */
__attribute__((unused)) static uint32_t read_apsr(void)
{
  uint32_t v;
  __asm__ volatile("mrs %0, apsr" : "=r"(v));
  return v;
}

/* Runs each ordered pair of inputs through one family of operations per accumulator, so a changed
   output line names the family that differs. The hashes are order dependent through mix, so
   adding, removing or moving a step changes the printed values. */
static void test_alu(void)
{
  uint32_t add = 0, logic = 0, shifts = 0, mul = 0, cmp = 0, wide = 0;
  for (unsigned i = 0; i < N_INPUTS; ++i) {
    for (unsigned j = 0; j < N_INPUTS; ++j) {
      const uint32_t a = inputs[i], b = inputs[j];
      add = mix(add, a + b);
      add = mix(add, a - b);
      add = mix(add, b - a);
      logic = mix(logic, (a & b) ^ (a | ~b));
      logic = mix(logic, a & ~b);
      shifts = mix(shifts, a << (b & 31));
      shifts = mix(shifts, a >> (b & 31));
      /* Converting to int32_t first selects the arithmetic shift, which copies the sign bit down,
         where the line above shifts in zeros. */
      shifts = mix(shifts, (uint32_t)((int32_t)a >> (b & 31)));
      /* Rotate right. The second mask handles a count of zero: (32 - 0) & 31 is 0, giving a | a,
         where a plain shift by 32 would be undefined in C. A count of 8 gives a >> 8 | a << 24. */
      shifts = mix(shifts, (a >> (b & 31)) | (a << ((32 - (b & 31)) & 31)));
      mul = mix(mul, a * b);
      /* High words of the 64-bit products, unsigned here and signed on the next line. They differ
         for large operands: 0xFFFFFFFF times itself has the high word 0xFFFFFFFE unsigned, but 0
         signed, where it is -1 * -1. */
      mul = mix(mul, (uint32_t)(((uint64_t)a * b) >> 32));
      mul = mix(mul, (uint32_t)(((int64_t)(int32_t)a * (int32_t)b) >> 32));
      /* Packs signed less, unsigned less, equal and signed greater-or-equal into bits 0 to 3. For
         a = 1, b = 2 the value is 3; for equal operands it is 12; for a = 0xFFFFFFFF, b = 1 it is
         1, as a is less just in the signed sense. */
      cmp = mix(cmp, ((int32_t)a < (int32_t)b) | ((a < b) << 1) | ((a == b) << 2) | (((int32_t)a >= (int32_t)b) << 3));
      /* The same two words in swapped order make the 64-bit operands. Shifting the sum by 7 and
         the difference by 3 keeps bits from both halves in the hashed word, so a lost carry or
         borrow between the halves shows up. */
      const uint64_t x = ((uint64_t)a << 32) | b, y = ((uint64_t)b << 32) | a;
      wide = mix(wide, (uint32_t)((x + y) >> 7));
      wide = mix(wide, (uint32_t)((x - y) >> 3));
#if CORTEXM_THUMB2
      /* Division by zero is undefined in C, so it is left out here and done in assembly by
         test_divide. */
      if (b != 0) {
        mul = mix(mul, a / b);
        mul = mix(mul, a % b);
        /* The quotient of -2^31 and -1 does not fit in int32_t, which is undefined in C, so that
           one pair is skipped for the signed division. */
        if (!(a == 0x80000000u && b == 0xFFFFFFFFu))
          mul = mix(mul, (uint32_t)((int32_t)a / (int32_t)b));
      }
#endif
    }
  }
  put_hex("alu.add", add);
  put_hex("alu.logic", logic);
  put_hex("alu.shifts", shifts);
  put_hex("alu.mul", mul);
  put_hex("alu.cmp", cmp);
  put_hex("alu.wide", wide);
}

/* Checks the flags that arithmetic leaves. Each instruction and the MRS that reads its flags share
   one asm statement, because the compiler may change the flags between two statements. */
static void test_flags(void)
{
  uint32_t h = 0;
  for (unsigned i = 0; i < N_INPUTS; ++i) {
    for (unsigned j = 0; j < N_INPUTS; ++j) {
      uint32_t a = inputs[i], b = inputs[j], r, f1, f2, f3;
      /* The early-clobber marks keep the outputs off the registers of a and b, which SUBS still
         reads after ADDS has written. SUBS overwrites the sum, so r ends as a - b and the addition
         is seen through its flags alone. */
      __asm__ volatile("adds %0, %3, %4\n mrs %1, apsr\n subs %0, %3, %4\n mrs %2, apsr\n"
                       : "=&l"(r), "=&r"(f1), "=&r"(f2)
                       : "l"(a), "l"(b)
                       : "cc");
      /* N, Z, C and V sit in bits 31:28. Moving the second set down to 27:24 keeps equal flags of
         the two operations from cancelling in the XOR: with a == b, SUBS sets Z and C, which enter
         as 0x06000000. */
      h = mix(h, r ^ f1 ^ (f2 >> 4));
      /* CMP supplies the carry that ADCS adds, and tying b to operand 0 preloads the destination.
         With a = 5, b = 3 there is no borrow, so C is 1 and r is 3 + 5 + 1 = 9; with a = 3, b = 5
         C is 0 and r is 8. */
      __asm__ volatile("cmp %2, %3\n adcs %0, %2\n mrs %1, apsr\n" : "=l"(r), "=&r"(f3) : "l"(a), "l"(b), "0"(b) : "cc");
      h = mix(h, r ^ f3);
#if CORTEXM_THUMB2
      /* Subtracts b rotated right by 3 and one more when CMP left the carry clear, so both the
         shifter and the borrow input take part in the result and its flags. */
      __asm__ volatile("cmp %2, %3\n sbcs %0, %2, %3, ror #3\n mrs %1, apsr\n"
                       : "=&r"(r), "=&r"(f3)
                       : "r"(a), "r"(b)
                       : "cc");
      h = mix(h, r ^ f3);
      /* LSLS moves bit 31 of a into the carry and RRXS moves it back in at the top, so r must
         equal a again. RRXS shifts out the zero that LSLS brought in, which leaves C clear, with N
         and Z describing a. */
      __asm__ volatile("lsls %0, %2, #1\n rrxs %0, %0\n mrs %1, apsr\n" : "=&r"(r), "=&r"(f3) : "r"(a) : "cc");
      h = mix(h, r ^ f3);
#endif
    }
  }
  put_hex("flags", h);
}

#if CORTEXM_THUMB2
static void test_thumb2(void)
{
  uint32_t h = 0;
  for (unsigned i = 0; i < N_INPUTS; ++i) {
    const uint32_t a = inputs[i];
    uint32_t r;
    __asm__("clz %0, %1" : "=r"(r) : "r"(a));
    h = mix(h, r);
    __asm__("rbit %0, %1" : "=r"(r) : "r"(a));
    h = mix(h, r);
    __asm__("rev %0, %1" : "=r"(r) : "r"(a));
    h = mix(h, r);
    __asm__("rev16 %0, %1" : "=r"(r) : "r"(a));
    h = mix(h, r);
    __asm__("revsh %0, %1" : "=r"(r) : "r"(a));
    h = mix(h, r);
    __asm__("ubfx %0, %1, #5, #11" : "=r"(r) : "r"(a));
    h = mix(h, r);
    __asm__("sbfx %0, %1, #3, #17" : "=r"(r) : "r"(a));
    h = mix(h, r);
    /* A fixed pattern shows that BFI leaves the bits outside 19:8 alone. With the low 12 bits of a
       zero, the result is 0x5A50005A. */
    r = 0x5A5A5A5A;
    __asm__("bfi %0, %1, #8, #12" : "+r"(r) : "r"(a));
    h = mix(h, r);
    /* Clears bits 23:4, which cover the field just inserted, so the result is 0x5A00000A whatever
       a was. */
    __asm__("bfc %0, #4, #20" : "+r"(r));
    h = mix(h, r);
    __asm__("ssat %0, #9, %1" : "=r"(r) : "r"(a));
    /* Bit 27 is Q, set when SSAT had to clamp to -256..255. Q is sticky and nothing in this loop
       clears it, so after the first saturation it stays set for the later inputs as well. */
    h = mix(h, r ^ (read_apsr() & 0x08000000u));
    /* The shift comes before the clamp to 0..127: 2000 becomes 250 and then 127, and a negative
       input becomes 0. */
    __asm__("usat %0, #7, %1, asr #3" : "=r"(r) : "r"(a));
    h = mix(h, r);
    __asm__("orn %0, %1, #0xFF00" : "=r"(r) : "r"(a));
    h = mix(h, r);
    /* MOVW must come first, since it clears the top half that MOVT then fills. The early-clobber
       keeps the result off the register of a, which is read last. */
    __asm__("movw %0, #0xBEEF\n movt %0, #0xDEAD\n eor %0, %0, %1, lsl #3" : "=&r"(r) : "r"(a));
    h = mix(h, r);
    /* UMLAL adds the 64-bit product to the pair hi:lo, so the start values have to be set before
       it and carries run from lo into hi. */
    uint32_t lo = a, hi = ~a;
    __asm__("umlal %0, %1, %2, %3" : "+r"(lo), "+r"(hi) : "r"(a), "r"(0x87654321u));
    h = mix(h, lo ^ hi);
    lo = a;
    hi = 7;
    __asm__("smlal %0, %1, %2, %3" : "+r"(lo), "+r"(hi) : "r"(a), "r"(0xF0F0F0F0u));
    h = mix(h, lo ^ hi);
    /* Multiply and subtract: 0x1000 - a * (a + 3), modulo 2^32. For a = 1 that is 0xFFC. */
    __asm__("mls %0, %1, %2, %3" : "=r"(r) : "r"(a), "r"(a + 3), "r"(0x1000u));
    h = mix(h, r);
    /* IT blocks */
    uint32_t x = a, y = 0;
    /* The 16-bit ADD inside an IT block leaves the flags alone, so the second block still tests
       the first CMP. For a = 2, x becomes 2 - 9 and y becomes 1 + 3 = 4; for a larger a, x is a +
       5 and y is 7. */
    __asm__ volatile("cmp %2, #2\n ite hi\n addhi %0, %0, #5\n subls %0, %0, #9\n"
                     "itte eq\n moveq %1, #1\n addeq %1, %1, #3\n movne %1, #7\n"
                     : "+r"(x), "+r"(y)
                     : "r"(a)
                     : "cc");
    h = mix(h, x ^ (y << 16));
  }
  /* Table branch */
  static volatile uint32_t sel[] = {0, 1, 2, 3, 2, 1};
  uint32_t tb = 0;
  for (unsigned i = 0; i < 6; ++i) {
    uint32_t v;
    /* TBB takes its base from the PC, which is the address just past the instruction, so the table
       must follow it directly. Each byte holds the distance to its target in halfwords, hence the
       division by 2, and four bytes keep the code after it halfword aligned. Index 2 lands on the
       33 case. */
    __asm__ volatile("tbb [pc, %1]\n"
                     ".Ltbl%=: .byte (.Lc0%=-.Ltbl%=)/2, (.Lc1%=-.Ltbl%=)/2, (.Lc2%=-.Ltbl%=)/2, (.Lc3%=-.Ltbl%=)/2\n"
                     ".Lc0%=: movs %0, #11\n b .Lend%=\n"
                     ".Lc1%=: movs %0, #22\n b .Lend%=\n"
                     ".Lc2%=: movs %0, #33\n b .Lend%=\n"
                     ".Lc3%=: movs %0, #44\n"
                     ".Lend%=:\n"
                     : "=l"(v)
                     : "r"(sel[i])
                     : "cc");
    /* Weights the results by position, so a wrong order shows as well as a wrong target. The
       values 11, 22, 33, 44, 33, 22 give 11, 55, 198, 638, 1947 and finally 5863, printed as
       000016e7. */
    tb = tb * 3 + v;
  }
  h = mix(h, tb);
  put_hex("thumb2", h);
  put_hex("thumb2.tbb", tb);
}
#endif

#if CORTEXM_DSP
/* Covers the DSP instructions that multiply halfwords, saturate, work in byte or halfword lanes
   and pack. The inner index steps by 3, so b takes every third input. Results go into h and the
   sticky Q flag into qflags. */
static void test_dsp(void)
{
  uint32_t h = 0, qflags = 0;
  for (unsigned i = 0; i < N_INPUTS; ++i) {
    for (unsigned j = 0; j < N_INPUTS; j += 3) {
      const uint32_t a = inputs[i], b = inputs[j];
      uint32_t r, ge;
      /* Clears N, Z, C, V, Q and the GE bits. Without this Q would stay set from an earlier pair
         and qflags would say nothing about the present one. */
      __asm__ volatile("msr apsr_nzcvqg, %0" : : "r"(0u) : "cc");
      __asm__ volatile("smlad %0, %1, %2, %3" : "=r"(r) : "r"(a), "r"(b), "r"(0x7FFF0000u));
      h = mix(h, r);
      __asm__ volatile("smuadx %0, %1, %2" : "=r"(r) : "r"(a), "r"(b));
      h = mix(h, r);
      __asm__ volatile("smlsd %0, %1, %2, %3" : "=r"(r) : "r"(a), "r"(b), "r"(a));
      h = mix(h, r);
      __asm__ volatile("qadd %0, %1, %2" : "=r"(r) : "r"(a), "r"(b));
      h = mix(h, r);
      /* Saturates twice, first when doubling b and then when subtracting it from a; either step
         can set Q. */
      __asm__ volatile("qdsub %0, %1, %2" : "=r"(r) : "r"(a), "r"(b));
      h = mix(h, r);
      /* Saturation in the lanes of QADD8, and of UQSUB16 below, does not touch Q, unlike that of
         QADD, SSAT16 and USAT16 in this group. */
      __asm__ volatile("qadd8 %0, %1, %2" : "=r"(r) : "r"(a), "r"(b));
      h = mix(h, r);
      __asm__ volatile("uqsub16 %0, %1, %2" : "=r"(r) : "r"(a), "r"(b));
      h = mix(h, r);
      __asm__ volatile("shadd16 %0, %1, %2" : "=r"(r) : "r"(a), "r"(b));
      h = mix(h, r);
      __asm__ volatile("uhsub8 %0, %1, %2" : "=r"(r) : "r"(a), "r"(b));
      h = mix(h, r);
      __asm__ volatile("ssat16 %0, #10, %1" : "=r"(r) : "r"(a));
      h = mix(h, r);
      __asm__ volatile("usat16 %0, #6, %1" : "=r"(r) : "r"(b));
      h = mix(h, r);
      /* First sample of Q for this pair. It is not cleared afterwards, so the sample at the end of
         the body covers both groups of instructions. */
      qflags = mix(qflags, read_apsr() & 0x08000000u);
      /* UADD8 sets one GE bit for each byte that carries and SEL then takes that byte from a,
         otherwise from b. Bytes 0xF0 and 0x20 carry, so a's 0xF0 is taken; 0x10 and 0x20 do not,
         so b's 0x20 is. The early-clobbers keep a and b intact for SEL. */
      __asm__ volatile("uadd8 %0, %2, %3\n mrs %1, apsr\n sel %0, %2, %3" : "=&r"(r), "=&r"(ge) : "r"(a), "r"(b));
      h = mix(h, r ^ (ge & 0x000F0000u));
      __asm__ volatile("ssax %0, %2, %3\n mrs %1, apsr" : "=&r"(r), "=&r"(ge) : "r"(a), "r"(b));
      h = mix(h, r ^ (ge & 0x000F0000u));
      __asm__ volatile("usub16 %0, %2, %3\n mrs %1, apsr" : "=&r"(r), "=&r"(ge) : "r"(a), "r"(b));
      h = mix(h, r ^ (ge & 0x000F0000u));
      __asm__ volatile("pkhtb %0, %1, %2, asr #5" : "=r"(r) : "r"(a), "r"(b));
      h = mix(h, r);
      __asm__ volatile("pkhbt %0, %1, %2, lsl #9" : "=r"(r) : "r"(a), "r"(b));
      h = mix(h, r);
      __asm__ volatile("sxtab16 %0, %1, %2, ror #8" : "=r"(r) : "r"(a), "r"(b));
      h = mix(h, r);
      __asm__ volatile("uxtah %0, %1, %2" : "=r"(r) : "r"(a), "r"(b));
      h = mix(h, r);
      /* The R form adds 0x80000000 to the 64-bit product before taking its high word, so it rounds
         instead of truncating. */
      __asm__ volatile("smmulr %0, %1, %2" : "=r"(r) : "r"(a), "r"(b));
      h = mix(h, r);
      __asm__ volatile("smmls %0, %1, %2, %3" : "=r"(r) : "r"(a), "r"(b), "r"(0x40000000u));
      h = mix(h, r);
      __asm__ volatile("usada8 %0, %1, %2, %3" : "=r"(r) : "r"(a), "r"(b), "r"(17u));
      h = mix(h, r);
      /* The addend is 15 below the largest signed value, so a product of 16 already overflows to
         0x80000000. The sum wraps rather than saturates, and Q records it. */
      __asm__ volatile("smlabt %0, %1, %2, %3" : "=r"(r) : "r"(a), "r"(b), "r"(0x7FFFFFF0u));
      h = mix(h, r);
      __asm__ volatile("smlawb %0, %1, %2, %3" : "=r"(r) : "r"(a), "r"(b), "r"(a));
      h = mix(h, r);
      /* The pair is carried from SMLALDX into UMAAL, so an error in the first also changes the
         second result. */
      uint32_t lo = a, hi = b;
      __asm__ volatile("smlaldx %0, %1, %2, %3" : "+r"(lo), "+r"(hi) : "r"(a), "r"(b));
      h = mix(h, lo ^ hi);
      /* Adds both words to the 64-bit product. This cannot overflow, because (2^32 - 1)^2 + 2 *
         (2^32 - 1) is exactly 2^64 - 1. */
      __asm__ volatile("umaal %0, %1, %2, %3" : "+r"(lo), "+r"(hi) : "r"(a), "r"(b));
      h = mix(h, lo ^ hi);
      qflags = mix(qflags, read_apsr() & 0x08000000u);
    }
  }
  put_hex("dsp", h);
  put_hex("dsp.q", qflags);
}
#endif

#if CORTEXM_THUMB2
/* Functions that save only LR in a frame of 4, 8 or 16 bytes and return
   by loading PC past it, as gcc writes them. */
__attribute__((noinline, naked)) static uint32_t load_return4(uint32_t a)
{
  /* A naked function has no compiler-made entry or return, so the asm must do both; the argument
     arrives and the result leaves in r0. The last load fetches the saved LR into PC and frees the
     frame in one instruction. Returns 2 * a. */
  __asm__ volatile("str lr, [sp, #-4]!\n lsls r0, r0, #1\n ldr.w pc, [sp], #4\n");
}
/* The argument makes a round trip through the upper word of the frame, while LR stays at the
   lowest word, where the final load expects it. Returns a + 3. */
__attribute__((noinline, naked)) static uint32_t load_return8(uint32_t a)
{
  __asm__ volatile("str lr, [sp, #-8]!\n str r0, [sp, #4]\n ldr r0, [sp, #4]\n adds r0, #3\n"
                   " ldr.w pc, [sp], #8\n");
}
/* Same shape with a 16-byte frame, so the post-increment must skip two unused words and the stored
   argument. Returns a ^ 0x55. */
__attribute__((noinline, naked)) static uint32_t load_return16(uint32_t a)
{
  __asm__ volatile("str lr, [sp, #-16]!\n str r0, [sp, #12]\n eors r0, r0, #0x55\n ldr.w pc, [sp], #16\n");
}

/* Called often enough for their code to be compiled; SP as it was after
   each call. */
static void test_load_return(void)
{
  uint32_t h = 0;
  for (unsigned i = 0; i < 300; ++i) {
    uint32_t before, after;
    __asm__ volatile("mov %0, sp" : "=r"(before));
    /* Each call's argument depends on the hash so far, so one wrong return value alters everything
       that follows. */
    h = mix(h, load_return4(h + i));
    h = mix(h, load_return8(h ^ i));
    h = mix(h, load_return16(h));
    __asm__ volatile("mov %0, sp" : "=r"(after));
    /* Adds zero when each of the three functions gave back exactly the stack it took. */
    h = mix(h, before - after);
  }
  put_hex("ldr.pc", h);
}
#endif

static void test_multiple(void)
{
  static uint32_t source[8] = {0x11111111, 0x22222222, 0x33333333, 0x44444444,
                               0x55555555, 0x66666666, 0x77777777, 0x88888888};
  static uint32_t target[12];
  /* Storing starts at index 2 and the eight words end at index 9, so two words on either side stay
     zero. They are hashed too, which exposes a store that strays. */
  uint32_t *s = source, *t = target + 2;
  __asm__ volatile("ldmia %0!, {r2, r3, r4, r5}\n"
                   "stmia %1!, {r2, r3, r4, r5}\n"
                   "ldmia %0!, {r2, r3, r4, r5}\n"
                   "stmia %1!, {r2, r3, r4, r5}\n"
                   : "+l"(s), "+l"(t)
                   :
                   : "r2", "r3", "r4", "r5", "memory");
  /* Checks the write-back of both pointers: s has advanced by 8 and t stands at index 10, giving 8
     * 16 + 10 = 138. */
  uint32_t h = (uint32_t)(s - source) * 16 + (uint32_t)(t - target);
  for (unsigned i = 0; i < 12; ++i)
    h = mix(h, target[i]);
#if CORTEXM_THUMB2
  register uint32_t *p __asm__("r1") = target + 10;
  /* The stored values are whatever r2 to r6 happen to hold, so they are kept out of the hash; just
     the write-back counts, which must move p down by 5 words. */
  __asm__ volatile("stmdb %0!, {r2, r3, r4, r5, r6}\n" : "+r"(p) : : "memory");
  h = mix(h, (uint32_t)(target + 10 - p));
  uint32_t d0, d1;
  /* Reads source[2] and source[3], so the XOR is 0x33333333 ^ 0x44444444 = 0x77777777. */
  __asm__ volatile("ldrd %0, %1, [%2, #8]" : "=r"(d0), "=r"(d1) : "r"(source));
  h = mix(h, d0 ^ d1);
  /* Pre-indexed store of the two words in swapped order; p moves from target + 5 to target + 3,
     and the XOR of the words there is 0x77777777 again. */
  __asm__ volatile("strd %1, %2, [%0, #-8]!" : "+r"(p) : "r"(d1), "r"(d0) : "memory");
  h = mix(h, p[0] ^ p[1]);
#endif
  /* Structure copies through memcpy-style word loops. */
  struct block {
    /* Nine words and seven bytes make 43 bytes, padded to 44, so the copies do not end on a full
       word of data. The padding byte is not hashed, as its value is unspecified. */
    uint32_t w[9];
    uint8_t b[7];
  } x, y;
  for (unsigned i = 0; i < 9; ++i)
    x.w[i] = inputs[i] * 3;
  for (unsigned i = 0; i < 7; ++i)
    x.b[i] = (uint8_t)(i * 37);
  y = x;
  /* The volatile copy makes the compiler store and reload each member, where it could otherwise
     compute the hashes from x directly. */
  volatile struct block z = y;
  for (unsigned i = 0; i < 9; ++i)
    h = mix(h, z.w[i]);
  for (unsigned i = 0; i < 7; ++i)
    h = mix(h, z.b[i]);
  /* Halfwords and bytes, signed and unsigned. */
  static volatile int16_t halves[4] = {-2, 32767, -32768, 5};
  static volatile int8_t bytes[4] = {-1, 127, -128, 9};
  for (unsigned i = 0; i < 4; ++i) {
    /* The same memory read with sign extension and then without: -2 gives 0xFFFFFFFE and
       0x0000FFFE. The byte reads below do the same at their width. */
    h = mix(h, (uint32_t)(int32_t)halves[i]);
    h = mix(h, (uint32_t)(uint16_t)halves[i]);
    h = mix(h, (uint32_t)(int32_t)bytes[i]);
    h = mix(h, (uint32_t)(uint8_t)bytes[i]);
  }
  put_hex("ldm.stm", h);
}

/* The value is pinned to r0 because exception entry stacks that register and svc_body rewrites the
   stacked copy, which the return loads back. The immediate in the instruction is not examined by
   the handler. The memory clobber covers the globals the handler changes. */
static uint32_t do_svc(uint32_t value)
{
  register uint32_t r0 __asm__("r0") = value;
  __asm__ volatile("svc #5" : "+r"(r0) : : "memory");
  return r0;
}

static void test_exceptions(void)
{
  /* svc_body returns 3 * r0 + 1, so 41 comes back as 124, and the second call turns 124 into 373.
     The stacked value printed below is 41, as it is recorded before the frame is changed. */
  uint32_t r = do_svc(41);
  put_hex("svc.result", r);
  put_hex("svc.stacked", svc_stacked_r0);
  r = do_svc(r);
  /* Counts from reset, not from the start of this test: a build with an FPU has already taken one
     SVC in test_float, and PendSV's count below includes one from there too. */
  put_hex("svc.count", svc_count);
  put_hex("svc.result2", r);
  SCS(0xE000ED04) = 1u << 28; /* PENDSVSET */
  /* The barriers make the pended exception be taken before the count is read on the next line. */
  __asm__ volatile("dsb\nisb");
  put_hex("pendsv.count", pendsv_count);
  /* PRIMASK does not hold back SVC; read it back. */
  uint32_t primask;
  /* The mask is read while set and lifted in the same statement, so no other code runs with
     interrupts off. */
  __asm__ volatile("cpsid i\n mrs %0, primask\n cpsie i" : "=r"(primask));
  put_hex("primask", primask);
  /* Process stack: switch, push, read, switch back. */
  static uint32_t process_stack[64];
  /* The stack is full-descending, so the start value lies one past the last element and the first
     push writes element 63. */
  uint32_t psp_top = (uint32_t)(process_stack + 64), sp_seen, control;
  /* PSP must be valid before SPSEL selects it, and the ISB makes the new stack pointer apply to
     the push that follows. SP and CONTROL are sampled while the process stack is in use. One
     pushed word makes psp.offset 4. */
  __asm__ volatile("msr psp, %2\n"
                   "movs r3, #2\n msr control, r3\n isb\n"
                   "push {r3}\n mov %0, sp\n pop {r3}\n"
                   "mrs %1, control\n"
                   "movs r3, #0\n msr control, r3\n isb\n"
                   : "=&r"(sp_seen), "=&r"(control)
                   : "r"(psp_top)
                   : "r3", "memory");
  put_hex("psp.offset", psp_top - sp_seen);
  put_hex("control", control);
  /* SVC from the process stack. */
  __asm__ volatile("msr psp, %0\n movs r3, #2\n msr control, r3\n isb\n" : : "r"(psp_top) : "r3", "memory");
  r = do_svc(100);
  __asm__ volatile("movs r3, #0\n msr control, r3\n isb\n" : : : "r3", "memory");
  put_hex("svc.psp", r);
  /* CONTROL written in Handler mode: SPSEL is not written there, nor are
     the reserved bits; SP stays the main stack. */
  do_svc(0xC0417201u);
  /* These three values are filled in by svc_body, which runs its CONTROL experiment when the
     stacked r0 equals the constant passed above. */
  put_hex("control.handler.written", handler_control_written);
  put_hex("control.handler.restored", handler_control_restored);
  /* Bit 0 is set if MSP differs after the handler's push and pop, bit 1 if PSP does; a balanced
     pair leaves 0. */
  put_hex("control.handler.stacks", handler_stacks_moved);
  __asm__ volatile("mrs %0, control" : "=r"(control));
  put_hex("control.handler.thread", control);
#if CORTEXM_HAS_FAULTS
  /* With this bit clear the UDF below would escalate to HardFault instead of reaching fault_body.
     That handler sees a first halfword below 0xE800 and steps over 2 bytes. */
  SCS(0xE000ED24) |= 1u << 18; /* USGFAULTENA */
  __asm__ volatile("udf #3");
  put_hex("fault.count", fault_count);
  put_hex("fault.cfsr", SCS(0xE000ED28));
  /* Status bits are cleared by writing ones. Later tests print this register as well and rely on
     starting from zero. */
  SCS(0xE000ED28) = SCS(0xE000ED28);
#endif
}

/* Needs systick_count to be zero on entry, which holds because nothing run earlier enables the
   timer; test_masks uses it afterwards and works with differences. */
static void test_systick(void)
{
  /* The reload value is set first, then any write to the current-value register zeroes the
     counter, and last the control register enables counter, interrupt and processor clock.
     Reversing this could start the count from an unknown value. */
  SCS(0xE000E014) = 1500;
  SCS(0xE000E018) = 0;
  SCS(0xE000E010) = 7;
  volatile uint32_t spins = 0;
  while (systick_count < 4)
    ++spins;
  SCS(0xE000E010) = 0;
  /* A tick may fall between the test and the disable: four or more. */
  put_hex("systick.reached", systick_count >= 4);
  put_hex("systick.rvr", SCS(0xE000E014));
}

/* PRIMASK, FAULTMASK and BASEPRI hold back the exceptions they mask: they
   stay pending (ICSR shows them) and are taken once the mask clears.  NMI
   is never masked; a fault that a mask holds back escalates to HardFault. */
#define ICSR_PENDSVSET (1u << 28)
#define ICSR_PENDSTSET (1u << 26)
/* Priorities are single bytes, and a lower number is more urgent. BASEPRI holds back exceptions
   whose number is equal to or above its own, and zero switches it off. */
#define SHPR3_PENDSV (*(volatile uint8_t *)0xE000ED22)
#define SHPR3_SYSTICK (*(volatile uint8_t *)0xE000ED23)

/* Pends PendSV with the mask `set` in force, then runs `clear`: the
   result holds the count while masked, the pending bit, the count after. */
#define MASKED_PENDSV(set, clear)                                                                                     \
  ({                                                                                                                  \
    const uint32_t before = pendsv_count;                                                                             \
    __asm__ volatile(set ::: "r3", "memory");                                                                         \
    SCS(0xE000ED04) = ICSR_PENDSVSET;                                                                                 \
    __asm__ volatile("dsb\n isb" ::: "memory");                                                                       \
    const uint32_t held = pendsv_count - before, pending = (SCS(0xE000ED04) & ICSR_PENDSVSET) != 0;                   \
    __asm__ volatile(clear "\n isb" ::: "r3", "memory");                                                              \
    held | (pending << 4) | ((pendsv_count - before) << 8) | (((SCS(0xE000ED04) & ICSR_PENDSVSET) != 0) << 12);       \
  })

/* Each masking mechanism gets a run of the macro above. PendSV's count is compared with its value
   just before, so these lines do not depend on how many were taken earlier. */
static void test_masks(void)
{
  /* While masked the count stays and the pending bit is set, giving 0x010; after the mask clears
     one PendSV has been taken and nothing is pending, giving 0x100. A mask that works therefore
     prints 00000110. */
  put_hex("mask.primask", MASKED_PENDSV("cpsid i", "cpsie i"));
#if CORTEXM_HAS_FAULTS
  put_hex("mask.faultmask", MASKED_PENDSV("cpsid f", "cpsie f"));
  /* 0xE0 is less urgent than the BASEPRI of 0x80 used next, so PendSV is held back. */
  SHPR3_PENDSV = 0xE0;
  put_hex("mask.basepri.low", MASKED_PENDSV("movs r3, #0x80\n msr basepri, r3", "movs r3, #0\n msr basepri, r3"));
  /* 0x40 is more urgent than 0x80, so BASEPRI does not stop it: PendSV is taken at once, the held
     count is 1 with nothing pending, and the result is 0x101. */
  SHPR3_PENDSV = 0x40;
  put_hex("mask.basepri.high", MASKED_PENDSV("movs r3, #0x80\n msr basepri, r3", "movs r3, #0\n msr basepri, r3"));
  SHPR3_PENDSV = 0xE0;
  /* BASEPRI_MAX accepts a write that tightens the mask, which 0xA0 does from zero. The mask has to
     be dropped through plain BASEPRI, since a zero written to BASEPRI_MAX is ignored. */
  put_hex("mask.basepri.max", MASKED_PENDSV("movs r3, #0xA0\n msr basepri_max, r3", "movs r3, #0\n msr basepri, r3"));
  SHPR3_PENDSV = 0;
#endif
  /* SysTick counts to zero while masked; it stays pending, and is taken
     once (the counter is stopped first) when PRIMASK clears. */
  const uint32_t ticks = systick_count;
  /* The mask goes on before the timer starts, so that the first tick is already held back. */
  __asm__ volatile("cpsid i" ::: "memory");
  SCS(0xE000E014) = 200;
  SCS(0xE000E018) = 0;
  SCS(0xE000E010) = 7;
  volatile uint32_t spins = 0;
  /* The limit on the spins lets the program go on and print a result if the pending bit never
     appears. */
  while (!(SCS(0xE000ED04) & ICSR_PENDSTSET) && spins < 2000000)
    ++spins;
  SCS(0xE000E010) = 0;
  const uint32_t held = systick_count - ticks, pending = (SCS(0xE000ED04) & ICSR_PENDSTSET) != 0;
  __asm__ volatile("cpsie i\n isb" ::: "memory");
  /* Bits 3:0 hold ticks taken while masked, bit 4 the pending state, and from bit 8 up the ticks
     after unmasking. One held tick gives 0x110, however often the counter wrapped, because a
     pending bit does not count. */
  put_hex("mask.systick", held | (pending << 4) | ((systick_count - ticks) << 8));
  /* NMI is taken whatever the masks. */
  __asm__ volatile("cpsid i" ::: "memory");
  /* Bit 31 of this register pends NMI. */
  SCS(0xE000ED04) = 1u << 31;
  __asm__ volatile("dsb\n isb" ::: "memory");
  /* Sampled before PRIMASK is lifted, so the count proves that NMI came through the mask. */
  const uint32_t nmi = nmi_count;
  __asm__ volatile("cpsie i" ::: "memory");
  put_hex("mask.nmi", nmi);
#if CORTEXM_HAS_FAULTS
  __asm__ volatile("cpsid f" ::: "memory");
  SCS(0xE000ED04) = 1u << 31;
  __asm__ volatile("dsb\n isb" ::: "memory");
  __asm__ volatile("cpsie f" ::: "memory");
  /* The count carries on from the PRIMASK case, so two NMIs in total are expected here. */
  put_hex("mask.nmi.faultmask", nmi_count);
  /* An enabled UsageFault under PRIMASK escalates to HardFault. */
  SCS(0xE000ED24) |= 1u << 18;
  /* PRIMASK keeps the enabled UsageFault from being taken, hence the escalation. hardfault_body
     finds the Thumb bit set and steps over 2 bytes, which suits the 16-bit UDF, so the CPSIE after
     it runs and lifts the mask. */
  __asm__ volatile("cpsid i\n udf #4\n cpsie i" ::: "memory");
  /* Expected to be 1, because test_bx_even puts the counter back to its earlier value. */
  put_hex("mask.hardfault", hardfault_count);
  /* FORCED, bit 30, marks an escalated fault; the original cause, an undefined instruction, stays
     readable in CFSR on the next line. */
  put_hex("mask.hfsr", SCS(0xE000ED2C));
  put_hex("mask.cfsr", SCS(0xE000ED28));
  SCS(0xE000ED2C) = SCS(0xE000ED2C);
  SCS(0xE000ED28) = SCS(0xE000ED28);
  /* Zero when both write-backs above have cleared their registers. */
  put_hex("mask.hfsr.cleared", SCS(0xE000ED2C) | SCS(0xE000ED28));
#endif
}

#if CORTEXM_THUMB2
/* SDIV and UDIV by zero write 0 (CCR.DIV_0_TRP clear). */
static void test_divide(void)
{
  put_hex("divide", divide_hash());
  /* The nonzero start value is passed in as well as out, so a printed zero must come from the
     division's own write and not from a register that was left alone. */
  uint32_t zero = 0x12345678u;
  __asm__ volatile("sdiv %0, %1, %2" : "+r"(zero) : "r"(inputs[7]), "r"(inputs[0]));
  put_hex("divide.zero", zero);
}

static void test_unaligned(void)
{
  static uint8_t buffer[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  volatile uint8_t *b = buffer;
  uint32_t w, hw;
  /* Bytes 1 to 4 hold 2, 3, 4, 5, which read little-endian as 0x05040302; the halfword at offset 3
     is 0x0504. */
  __asm__ volatile("ldr %0, [%1, #1]" : "=r"(w) : "r"(b));
  __asm__ volatile("ldrh %0, [%1, #3]" : "=r"(hw) : "r"(b));
  put_hex("unaligned.word", w);
  put_hex("unaligned.half", hw);
  __asm__ volatile("str %0, [%1, #5]" : : "r"(0xA1B2C3D4u), "r"(b) : "memory");
  /* The store puts D4 C3 B2 A1 into bytes 5 to 8. Printing its first and last byte with the
     neighbours on each side gives 0x05D4A10A, which shows both the byte order and that bytes 4 and
     9 were left alone. */
  put_hex("unaligned.store", ((uint32_t)buffer[4] << 24) | ((uint32_t)buffer[5] << 16) | ((uint32_t)buffer[8] << 8) | buffer[9]);
}
#endif

#if CORTEXM_HAS_FPU

static void test_float(void)
{
  /* Volatile, so the arithmetic runs on the target and is not folded by the compiler. The list
     includes both zeros, a denormal (1e-40) and a value far outside the integer range (1e30). */
  static volatile float values[] = {0.0f, -0.0f, 1.0f, -2.5f, 3.14159265f, 1e-40f, 1e30f, -7.125f, 65504.0f, 0.1f};
  uint32_t h = 0, cmp = 0, conv = 0;
  for (unsigned i = 0; i < sizeof values / sizeof values[0]; ++i) {
    for (unsigned j = 0; j < sizeof values / sizeof values[0]; ++j) {
      const float a = values[i], b = values[j];
      h = mix(h, bits_of(a + b));
      h = mix(h, bits_of(a - b));
      h = mix(h, bits_of(a * b));
      if (b != 0.0f)
        h = mix(h, bits_of(a / b));
      /* The fused form rounds once, after the addition, so it can differ from a separate multiply
         and add in the last bit. */
      h = mix(h, bits_of(__builtin_fmaf(a, b, 1.5f)));
      h = mix(h, bits_of(-(a * b) - 0.25f));
      /* Less gives 1 + 8 = 9, equal gives 2 + 8 = 10 and greater gives 4. The two zeros compare
         equal despite their different bits. */
      cmp = mix(cmp, (a < b) | ((a == b) << 1) | ((a > b) << 2) | ((a <= b) << 3));
    }
    const float a = values[i];
    h = mix(h, bits_of(__builtin_sqrtf(a < 0 ? -a : a)));
    h = mix(h, bits_of(__builtin_fabsf(a)));
    conv = mix(conv, (uint32_t)(int32_t)a);
    /* Converting a negative or too large float to unsigned is undefined in C; such values
       contribute 0 instead. The limit 4e9 lies below 2^32 = 4294967296. */
    conv = mix(conv, a >= 0 && a < 4e9f ? (uint32_t)a : 0);
    /* The subtraction wraps in unsigned arithmetic and the cast makes it negative for small i: i =
       4 gives -61732, i = 5 gives 1172835. Both signs are thus converted. */
    conv = mix(conv, bits_of((float)(int32_t)(i * 1234567 - 5000000)));
    conv = mix(conv, bits_of((float)(uint32_t)(i * 0x1F0F0F0Fu)));
  }
  uint32_t fpscr;
  __asm__ volatile("vmrs %0, fpscr" : "=r"(fpscr));
  put_hex("float.arith", h);
  put_hex("float.cmp", cmp);
  put_hex("float.conv", conv);
  /* The mask keeps the six cumulative exception flags, bits 0 to 4 and bit 7, which have gathered
     over the whole loop. */
  put_hex("float.fpscr.flags", fpscr & 0x9F);
  /* A value in s0 survives an exception whose handler uses s0 (lazy
     state preservation). */
  uint32_t kept;
  /* Everything is in one asm statement so that the compiler cannot use s0 in between, and the
     barriers make PendSV run before the read back. pendsv_body leaves 2.0 in s0, so 0x40490FDB is
     seen again just if exception return restored the register. */
  __asm__ volatile("vmov s0, %1\n"
                   "str %3, [%2]\n dsb\n isb\n"
                   "vmov %0, s0\n"
                   : "=r"(kept)
                   : "r"(0x40490FDBu), "r"(0xE000ED04u), "r"(1u << 28)
                   : "s0", "memory");
  put_hex("float.preserved", kept);
  put_hex("float.pendsv", pendsv_count);
  /* CONTROL with the thread's floating-point context active, and in a
     handler entered from it. */
  uint32_t control;
  /* Using a floating-point register sets FPCA, bit 2 of CONTROL, so 4 is expected from privileged
     code on the main stack. */
  __asm__ volatile("vmov s1, %1\n mrs %0, control" : "=r"(control) : "r"(1u) : "s1");
  put_hex("float.control", control & 7u); /* SFPA: only with the Security Extension */
  /* Exception entry clears FPCA, which svc_body records in svc_control; the return sets it again,
     as the last line of this function shows. The handler changes r0, hence the clobber. */
  __asm__ volatile("movs r0, #1\n svc #7" : : : "r0", "memory");
  put_hex("float.control.handler", svc_control);
  __asm__ volatile("mrs %0, control" : "=r"(control));
  put_hex("float.control.returned", control & 7u);
}
#endif


#if CORTEXM_HAS_FAULTS
/* A synchronous fault on the first instruction of an ITTE block: the frame
   holds that instruction's own IT state, so once the handler has skipped
   it (advancing the IT state as the instruction would have) the rest of
   the block runs with its own conditions.  Looped so that the block runs
   hot. */
static void test_it_faults(void)
{
  SCS(0xE000ED24) |= 1u << 18; /* USGFAULTENA */
  /* Turns division by zero from a result of 0 into a UsageFault. It is switched off again after
     each group that needs it. */
  SCS(0xE000ED14) |= 1u << 4;  /* DIV_0_TRP */
  const uint32_t faults = fault_count;
  uint32_t h = 0;
  for (unsigned i = 0; i < 100; ++i) {
    /* For even i the division faults and is stepped over, so q keeps 5, two becomes 2 and seven
       stays 0. For odd i the first two instructions are skipped and seven becomes 7. A q of 0
       would mean that the division completed. */
    register uint32_t q __asm__("r3") = 5, two __asm__("r0") = 0, seven __asm__("r2") = 0, zero __asm__("r9") = 0;
    register uint32_t z __asm__("r1") = i & 1;
    /* Every operand in a register of its own, the same on every
       processor. */
    __asm__ volatile("cmp %[z], #0\n"
                     "itte eq\n"
                     "udiveq %[q], %[q], %[zero]\n"
                     "addeq %[two], %[two], #2\n"
                     "movne %[seven], #7\n"
                     : [q] "+r"(q), [two] "+r"(two), [seven] "+r"(seven), [zero] "+r"(zero)
                     : [z] "r"(z)
                     : "cc");
    h = mix(mix(mix(h, q), two), seven);
  }
  put_hex("itfault.divide", h);
  /* Recorded before fault_body edits the frame. The state on the first instruction of ITTE EQ is
     0x06, which xPSR keeps split: its upper six bits in 15:10 and its lower two in 26:25, giving
     0x04000400. The handler advances it to 0x0C, still EQ, for the next instruction. */
  put_hex("itfault.divide.it", fault_stacked_xpsr & 0x0600FC00u);
  SCS(0xE000ED14) &= ~(1u << 4);
  static volatile uint32_t words[4] = {0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u};
  h = 0;
  for (unsigned i = 0; i < 100; ++i) {
    uint32_t lo = 1, hi = 2, two = 0, seven = 0;
    const uint32_t z = i & 1;
    /* LDRD needs a word-aligned address whatever UNALIGN_TRP says, so the offset of 2 faults for
       even i and leaves lo and hi at 1 and 2. For odd i the condition fails and no load takes
       place. */
    const volatile uint32_t *p = (const volatile uint32_t *)((uintptr_t)words + 2 + 4 * (i & 1));
    __asm__ volatile("cmp %[z], #0\n"
                     "itte eq\n"
                     "ldrdeq %[lo], %[hi], [%[p]]\n"
                     "addeq %[two], %[two], #2\n"
                     "movne %[seven], #7\n"
                     : [lo] "+&r"(lo), [hi] "+&r"(hi), [two] "+r"(two), [seven] "+r"(seven)
                     : [z] "r"(z), [p] "r"(p)
                     : "cc", "memory");
    h = mix(mix(mix(mix(h, lo), hi), two), seven);
  }
  put_hex("itfault.ldrd", h);
  put_hex("itfault.ldrd.it", fault_stacked_xpsr & 0x0600FC00u);
  /* Hot IT blocks with a trapping division in the middle of one and a
     branch ending another, run often enough for the simulator's compiled
     code to take them (and its run budget to cut them at many places). */
  SCS(0xE000ED14) |= 1u << 4;
  h = 0;
  uint32_t stacked = 0;
  /* Even i: the division traps and q stays i, the comparison is equal, BLS is taken, and two = 2,
     seven = 0. Odd i: q = i + 5 is higher, so seven goes from 7 to 8, the branch is not taken and
     two = 16. For i = 5 the values are 10, 16 and 8. */
  for (unsigned i = 0; i < 3000; ++i) {
    register uint32_t q __asm__("r3") = i, two __asm__("r0") = 0, seven __asm__("r2") = 0, zero __asm__("r9") = 0;
    register uint32_t n __asm__("r1") = i;
    __asm__ volatile("lsls r12, %[n], #31\n"
                     "itete eq\n"
                     "addeq %[two], %[two], #2\n"
                     "movne %[seven], #7\n"
                     "udiveq %[q], %[q], %[zero]\n"
                     "addne %[q], %[q], #5\n"
                     "cmp %[q], %[n]\n"
                     "ite hi\n"
                     "addhi %[seven], %[seven], #1\n"
                     "bls 1f\n"
                     "adds %[two], %[two], #16\n"
                     "1:\n"
                     : [q] "+r"(q), [two] "+r"(two), [seven] "+r"(seven), [zero] "+r"(zero)
                     : [n] "r"(n)
                     : "cc", "r12");
    h = mix(mix(mix(h, q), two), seven);
    /* Collects the IT bits over all rounds. The trapping division is the third instruction of
       ITETE, where the state is 0x0C, so the result stays 0x00000C00 unless some fault stacked a
       different state. */
    stacked |= fault_stacked_xpsr & 0x0600FC00u;
  }
  SCS(0xE000ED14) &= ~(1u << 4);
  put_hex("itfault.hot", h);
  put_hex("itfault.hot.it", stacked);
  /* Half of the rounds fault in each loop: 50 + 50 + 1500 = 1600, printed as 00000640. */
  put_hex("itfault.count", fault_count - faults);
  /* Accumulates over the three loops: divide by zero is bit 25 and unaligned is bit 24, together
     0x03000000. */
  put_hex("itfault.cfsr", SCS(0xE000ED28));
  SCS(0xE000ED28) = SCS(0xE000ED28);
}

/* CCR.STKALIGN as the processor comes out of reset, and an exception taken
   with SP four bytes off an eight-byte boundary: the frame is aligned and
   xPSR bit 9 records the padding. */
/* BX to an even address: the Thumb bit clears, and the next instruction
   faults as INVSTATE; with the UsageFault disabled that is a HardFault,
   FORCED.  The handler sets the stacked Thumb bit and returns to the
   target. */
static void test_bx_even(void)
{
  /* Kept so that the register can be put back as it was; other tests need the UsageFault enabled. */
  const uint32_t shcsr = SCS(0xE000ED24);
  SCS(0xE000ED24) = shcsr & ~(1u << 18); /* USGFAULTENA off */
  const uint32_t before = hardfault_count;
  uint32_t landed;
  /* ADR yields the address without the Thumb bit, which is what makes the BX switch it off. The
     ADDS at the target first faults without executing, then runs once after the handler has
     repaired the stacked xPSR, so landed is 1. */
  __asm__ volatile("movs %0, #0\n"
                   "adr.w r1, 1f\n"
                   "bx r1\n"
                   ".align 2\n"
                   "1: adds %0, #1\n"
                   : "=&l"(landed)
                   :
                   : "r1", "cc", "memory");
  put_hex("bxeven.landed", landed);
  put_hex("bxeven.hardfaults", hardfault_count - before);
  /* INVSTATE is bit 17, so 0x00020000, and the HFSR line shows FORCED, 0x40000000. Both are
     cleared below so that test_masks reads its own faults. */
  put_hex("bxeven.cfsr", SCS(0xE000ED28));
  put_hex("bxeven.hfsr", SCS(0xE000ED2C));
  SCS(0xE000ED28) = SCS(0xE000ED28);
  SCS(0xE000ED2C) = SCS(0xE000ED2C);
  SCS(0xE000ED24) = shcsr;
  hardfault_count = before; /* the masks' test counts its own */
}

/* The register value comes in as a parameter because earlier tests modify CCR; main reads it
   before running any of them. */
static void test_stack_alignment(uint32_t ccr_at_reset)
{
  put_hex("ccr.reset", ccr_at_reset);
  uint32_t saved, moved;
  /* SP is rounded down to 8 and lowered by 12, which leaves it 4 off the boundary. From 0x20000FF4
     a basic frame of 32 bytes would start at 0x20000FD4 and is moved to 0x20000FD0, so the printed
     distance is 36 and bit 9 of xPSR is set. */
  __asm__ volatile("mov %[saved], sp\n"
                   "bic %[moved], %[saved], #7\n"
                   "sub %[moved], %[moved], #12\n"
                   "mov sp, %[moved]\n"
                   "movs r0, #1\n"
                   "svc #6\n"
                   "mov sp, %[saved]\n"
                   : [saved] "=&r"(saved), [moved] "=&r"(moved)
                   :
                   : "r0", "memory");
  put_hex("stkalign.frame", moved - svc_frame);
  put_hex("stkalign.xpsr9", svc_stacked_xpsr & 0x200u);
  /* Counterpart with SP on the boundary: no padding, so the distance is the bare 32 bytes of a
     basic frame and bit 9 is clear. */
  __asm__ volatile("mov %[saved], sp\n"
                   "bic %[moved], %[saved], #7\n"
                   "sub %[moved], %[moved], #8\n"
                   "mov sp, %[moved]\n"
                   "movs r0, #1\n"
                   "svc #6\n"
                   "mov sp, %[saved]\n"
                   : [saved] "=&r"(saved), [moved] "=&r"(moved)
                   :
                   : "r0", "memory");
  put_hex("stkalign.aligned.frame", moved - svc_frame);
  put_hex("stkalign.aligned.xpsr9", svc_stacked_xpsr & 0x200u);
}
#endif

#if CORTEXM_HAS_FPU
/* The NaN and flush rules: which NaN operand gives the result (signalling
   before quiet, then operand order), the default NaN with FPSCR.DN only,
   tininess before rounding, flush-to-zero with UFC and no IXC; for each of
   the four settings of FZ and DN. */
static float fp_from_bits(uint32_t b)
{
  float f;
  __builtin_memcpy(&f, &b, 4);
  return f;
}

/* Runs instruction number op, 0 to 13, on raw bit patterns. c is the accumulator for 4 to 11,
   which both read and write d; the other cases overwrite it, and the square root in the default
   case uses a alone. Volatile asm keeps each instruction between the caller's accesses to FPSCR. */
static uint32_t fp_apply(unsigned op, uint32_t a, uint32_t b, uint32_t c)
{
  float x = fp_from_bits(a), y = fp_from_bits(b), d = fp_from_bits(c);
  switch (op) {
  case 0: __asm__ volatile("vadd.f32 %0, %1, %2" : "=t"(d) : "t"(x), "t"(y)); break;
  case 1: __asm__ volatile("vsub.f32 %0, %1, %2" : "=t"(d) : "t"(x), "t"(y)); break;
  case 2: __asm__ volatile("vmul.f32 %0, %1, %2" : "=t"(d) : "t"(x), "t"(y)); break;
  case 3: __asm__ volatile("vdiv.f32 %0, %1, %2" : "=t"(d) : "t"(x), "t"(y)); break;
  /* Cases 4 to 7 are fused and round once; 8 to 11 round the product before adding. The N forms
     negate the accumulator, and VFMS and VFNMA also subtract the product. */
  case 4: __asm__ volatile("vfma.f32 %0, %1, %2" : "+t"(d) : "t"(x), "t"(y)); break;
  case 5: __asm__ volatile("vfms.f32 %0, %1, %2" : "+t"(d) : "t"(x), "t"(y)); break;
  case 6: __asm__ volatile("vfnma.f32 %0, %1, %2" : "+t"(d) : "t"(x), "t"(y)); break;
  case 7: __asm__ volatile("vfnms.f32 %0, %1, %2" : "+t"(d) : "t"(x), "t"(y)); break;
  case 8: __asm__ volatile("vmla.f32 %0, %1, %2" : "+t"(d) : "t"(x), "t"(y)); break;
  case 9: __asm__ volatile("vmls.f32 %0, %1, %2" : "+t"(d) : "t"(x), "t"(y)); break;
  case 10: __asm__ volatile("vnmla.f32 %0, %1, %2" : "+t"(d) : "t"(x), "t"(y)); break;
  case 11: __asm__ volatile("vnmls.f32 %0, %1, %2" : "+t"(d) : "t"(x), "t"(y)); break;
  case 12: __asm__ volatile("vnmul.f32 %0, %1, %2" : "=t"(d) : "t"(x), "t"(y)); break;
  default: __asm__ volatile("vsqrt.f32 %0, %1" : "=t"(d) : "t"(x)); break;
  }
  return bits_of(d);
}

static void test_float_rules(void)
{
  /* Bit 22 separates quiet NaNs (set) from signalling ones (clear), so the first two are quiet and
     the next two signalling. The rest are 1, infinity, zero, the largest denormal, 2^-23 and the
     smallest normal number, negated. */
  static const uint32_t values[] = {0x7FC00000u, 0xFFC00001u, 0x7FA00000u, 0xFF800001u, 0x3F800000u,
                                    0x7F800000u, 0x00000000u, 0x007FFFFFu, 0x34000000u, 0x80800000u};
  const unsigned n = sizeof values / sizeof values[0];
  uint32_t saved;
  __asm__ volatile("vmrs %0, fpscr" : "=r"(saved));
  /* Bit 24 is FZ and bit 25 is DN, in the same order as the names below. */
  static const uint32_t settings[4] = {0, 1u << 24, 1u << 25, 3u << 24};
  static const char *const names[4][2] = {{"fprules.plain", "fprules.plain.flags"},
                                          {"fprules.fz", "fprules.fz.flags"},
                                          {"fprules.dn", "fprules.dn.flags"},
                                          {"fprules.fzdn", "fprules.fzdn.flags"}};
  for (unsigned s = 0; s < 4; ++s) {
    uint32_t h = 0, flags = 0;
    for (unsigned op = 0; op < 14; ++op)
      for (unsigned i = 0; i < n; ++i)
        for (unsigned j = 0; j < n; ++j) {
          /* FPSCR is rewritten before each operation, which sets the mode and also zeroes the
             cumulative flags, so the sample afterwards belongs to one operation. */
          const uint32_t fpscr = settings[s];
          __asm__ volatile("vmsr fpscr, %0" : : "r"(fpscr));
          h = mix(h, fp_apply(op, values[i], values[j], values[(i + j) % n]));
          uint32_t after;
          __asm__ volatile("vmrs %0, fpscr" : "=r"(after));
          flags = mix(flags, after & 0x9F);
        }
    put_hex(names[s][0], h);
    put_hex(names[s][1], flags);
  }
  /* Single cases, each with its flags. */
  static const struct { const char *name; uint32_t fpscr; unsigned op; uint32_t a, b, c; } cases[] = {
    {"fprule.fz.qnan", 1u << 24, 0, 0x3F800000u, 0xFFC00001u, 0},
    {"fprule.dn.qnan", 1u << 25, 0, 0x3F800000u, 0xFFC00001u, 0},
    {"fprule.snan.first", 0, 0, 0x7FC00000u, 0x7FA00000u, 0},
    {"fprule.snan.mul", 0, 2, 0xFFC00001u, 0xFF800001u, 0},
    {"fprule.fma.addend", 0, 4, 0x7FC00002u, 0x7FC00003u, 0x7FC00001u},
    {"fprule.fma.snan", 0, 4, 0x7FC00002u, 0x7F800003u, 0x7FC00001u},
    {"fprule.fma.infzero", 0, 4, 0x7F800000u, 0x00000000u, 0x7FC00001u},
    {"fprule.fms.nan", 0, 5, 0x7FC00002u, 0x3F800000u, 0x3F800000u},
    {"fprule.vmls.nan", 0, 9, 0x7FC00002u, 0x3F800000u, 0x3F800000u},
    {"fprule.invalid", 0, 1, 0x7F800000u, 0x7F800000u, 0},
    {"fprule.sqrt", 0, 13, 0xBF800000u, 0, 0},
    {"fprule.tiny.fma", 0, 4, 0x007FFFFFu, 0x34000000u, 0x007FFFFFu},
    {"fprule.tiny.fma.fz", 1u << 24, 4, 0x00FFFFFFu, 0x3F000000u, 0x00000000u},
    {"fprule.tiny.mul", 0, 2, 0x00FFFFFFu, 0x3F000000u, 0},
    {"fprule.tiny.mul.fz", 1u << 24, 2, 0x00FFFFFFu, 0x3F000000u, 0},
    {"fprule.tiny.exact.fz", 1u << 24, 2, 0x00800000u, 0x3F000000u, 0},
  };
  for (unsigned i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    __asm__ volatile("vmsr fpscr, %0" : : "r"(cases[i].fpscr));
    /* An example, fprule.tiny.mul: 0x00FFFFFF times 0.5 lies just below the smallest normal number
       and rounds up to it, giving 0x00800000 with underflow and inexact, 0x18. With FZ the result
       is 0 and underflow alone is set, 0x08. */
    const uint32_t r = fp_apply(cases[i].op, cases[i].a, cases[i].b, cases[i].c);
    uint32_t after;
    __asm__ volatile("vmrs %0, fpscr" : "=r"(after));
    put_hex(cases[i].name, r);
    /* Room for 30 characters of the name, the six of the suffix and the terminator; the limit in
       the loop below keeps it so. */
    char flagName[40];
    unsigned k = 0;
    for (const char *c = cases[i].name; *c && k < 30; ++c)
      flagName[k++] = *c;
    for (const char *c = ".flags"; *c; ++c)
      flagName[k++] = *c;
    flagName[k] = 0;
    put_hex(flagName, after & 0x9F);
  }
  /* Without this the flush and NaN settings of the last case would stay in force for the tests
     that follow. */
  __asm__ volatile("vmsr fpscr, %0" : : "r"(saved));
}
#endif

#if CORTEXM_FPV5
#include <math.h>

/* The rounding extensions of FPv5: VRINT, VCVT with a directed rounding,
   VMAXNM, VMINNM and VSEL, inline and through newlib's libm. */
static uint32_t rint_bits(uint32_t op, float a)
{
  float r;
  switch (op) {
  /* The cases differ in direction: A rounds ties away from zero, N ties to even, P up, M down and
     Z toward zero. For -2.5 that gives -3, -2, -2, -3 and -2. R and X both follow the mode in
     FPSCR, and X also raises the inexact flag. */
  case 0: __asm__ volatile("vrinta.f32 %0, %1" : "=t"(r) : "t"(a)); break;
  case 1: __asm__ volatile("vrintn.f32 %0, %1" : "=t"(r) : "t"(a)); break;
  case 2: __asm__ volatile("vrintp.f32 %0, %1" : "=t"(r) : "t"(a)); break;
  case 3: __asm__ volatile("vrintm.f32 %0, %1" : "=t"(r) : "t"(a)); break;
  case 4: __asm__ volatile("vrintz.f32 %0, %1" : "=t"(r) : "t"(a)); break;
  case 5: __asm__ volatile("vrintr.f32 %0, %1" : "=t"(r) : "t"(a)); break;
  default: __asm__ volatile("vrintx.f32 %0, %1" : "=t"(r) : "t"(a)); break;
  }
  return bits_of(r);
}

/* VCVT leaves an integer in a floating-point register, so r is a float in type alone and bits_of
   reads the integer out unchanged. Cases 0 to 3 are signed and the rest unsigned; out-of-range
   inputs saturate, so 2^32 gives 0x7FFFFFFF or 0xFFFFFFFF, and -2.5 becomes 0 when unsigned. */
static uint32_t cvt_bits(uint32_t op, float a)
{
  float r;
  switch (op) {
  case 0: __asm__ volatile("vcvta.s32.f32 %0, %1" : "=t"(r) : "t"(a)); break;
  case 1: __asm__ volatile("vcvtn.s32.f32 %0, %1" : "=t"(r) : "t"(a)); break;
  case 2: __asm__ volatile("vcvtp.s32.f32 %0, %1" : "=t"(r) : "t"(a)); break;
  case 3: __asm__ volatile("vcvtm.s32.f32 %0, %1" : "=t"(r) : "t"(a)); break;
  case 4: __asm__ volatile("vcvta.u32.f32 %0, %1" : "=t"(r) : "t"(a)); break;
  case 5: __asm__ volatile("vcvtn.u32.f32 %0, %1" : "=t"(r) : "t"(a)); break;
  case 6: __asm__ volatile("vcvtp.u32.f32 %0, %1" : "=t"(r) : "t"(a)); break;
  default: __asm__ volatile("vcvtm.u32.f32 %0, %1" : "=t"(r) : "t"(a)); break;
  }
  return bits_of(r);
}

static float from_bits(uint32_t b)
{
  float f;
  __builtin_memcpy(&f, &b, 4);
  return f;
}

/* Returns the cumulative flags raised since the last call and clears them, leaving the mode bits
   as they are. Each caller thus gets the flags of the operations in between. */
static uint32_t fpscr_flags(void)
{
  uint32_t fpscr;
  __asm__ volatile("vmrs %0, fpscr" : "=r"(fpscr));
  __asm__ volatile("vmsr fpscr, %0" : : "r"(fpscr & ~0x9Fu));
  return fpscr & 0x9F;
}

/* Called through pointers so that the library's code runs. */
static float (*volatile lib_floorf)(float) = floorf;
static float (*volatile lib_ceilf)(float) = ceilf;
static float (*volatile lib_roundf)(float) = roundf;
static float (*volatile lib_truncf)(float) = truncf;
static float (*volatile lib_rintf)(float) = rintf;
static float (*volatile lib_fmaxf)(float, float) = fmaxf;
static float (*volatile lib_fminf)(float, float) = fminf;

static void test_rounding(void)
{
  static volatile uint32_t values[] = {0xC0066666u /* -2.1 */, 0xC0200000u /* -2.5 */, 0xBFC00000u /* -1.5 */,
                                       0xBF000000u, 0xBECCCCCDu, 0x3F000000u, 0x3FC00000u, 0x40200000u,
                                       0x402CCCCDu, 0x501502F9u /* 1e10 */, 0x80000000u, 0x7F800000u,
                                       0xFF800000u, 0x7FC00000u, 0x7F800001u /* signalling */,
                                       0x4B000001u, 0x00000001u /* denormal */, 0x4F800000u /* 2^32 */};
  const unsigned n = sizeof values / sizeof values[0];
  /* Drops flags left by earlier code, so the first sample below is that of the first operation. */
  fpscr_flags();
  for (uint32_t op = 0; op < 7; ++op) {
    uint32_t h = 0, flags = 0;
    for (unsigned i = 0; i < n; ++i) {
      h = mix(h, rint_bits(op, from_bits(values[i])));
      flags = mix(flags, fpscr_flags());
    }
    static const char *names[7] = {"vrinta", "vrintn", "vrintp", "vrintm", "vrintz", "vrintr", "vrintx"};
    put_hex(names[op], h);
    char name[16] = "vrinta.flags";
    /* Replaces the sixth character, the letter that tells the seven names apart: for op 3 this
       gives vrintm.flags. */
    name[5] = names[op][5];
    put_hex(name, flags);
  }
  uint32_t h = 0, flags = 0;
  for (uint32_t op = 0; op < 8; ++op)
    for (unsigned i = 0; i < n; ++i) {
      h = mix(h, cvt_bits(op, from_bits(values[i])));
      flags = mix(flags, fpscr_flags());
    }
  put_hex("vcvt.directed", h);
  put_hex("vcvt.directed.flags", flags);
  uint32_t mx = 0, mn = 0, sel = 0;
  flags = 0;
  for (unsigned i = 0; i < n; ++i)
    for (unsigned j = 0; j < n; ++j) {
      const float a = from_bits(values[i]), b = from_bits(values[j]);
      float r;
      /* With one quiet NaN operand these two instructions return the other operand, not the NaN. */
      __asm__ volatile("vmaxnm.f32 %0, %1, %2" : "=t"(r) : "t"(a), "t"(b));
      mx = mix(mx, bits_of(r));
      __asm__ volatile("vminnm.f32 %0, %1, %2" : "=t"(r) : "t"(a), "t"(b));
      mn = mix(mn, bits_of(r));
      /* Taken once after both instructions, so the value holds the flags of maximum and minimum
         together. */
      flags = mix(flags, fpscr_flags());
      /* The integer inputs just drive the comparison; the remainder keeps the index in range
         whatever the lengths of the two tables. */
      const uint32_t x = inputs[i % N_INPUTS], y = inputs[j % N_INPUTS];
      /* Comparison and selection share a statement so that the flags survive between them. The
         condition picks a, otherwise b: for x == y the EQ and GE forms give a, while GT and VS
         give b. */
      __asm__ volatile("cmp %1, %2\n vseleq.f32 %0, %3, %4" : "=t"(r) : "r"(x), "r"(y), "t"(a), "t"(b) : "cc");
      sel = mix(sel, bits_of(r));
      __asm__ volatile("cmp %1, %2\n vselge.f32 %0, %3, %4" : "=t"(r) : "r"(x), "r"(y), "t"(a), "t"(b) : "cc");
      sel = mix(sel, bits_of(r));
      __asm__ volatile("cmp %1, %2\n vselgt.f32 %0, %3, %4" : "=t"(r) : "r"(x), "r"(y), "t"(a), "t"(b) : "cc");
      sel = mix(sel, bits_of(r));
      __asm__ volatile("cmp %1, %2\n vselvs.f32 %0, %3, %4" : "=t"(r) : "r"(x), "r"(y), "t"(a), "t"(b) : "cc");
      sel = mix(sel, bits_of(r));
    }
  put_hex("vmaxnm", mx);
  put_hex("vminnm", mn);
  put_hex("vmaxnm.flags", flags);
  put_hex("vsel", sel);
  /* newlib's libm, which uses these instructions on FPv5. */
  put_hex("libm.floorf", bits_of(lib_floorf(-2.1f)));
  uint32_t lib = 0;
  for (unsigned i = 0; i < n; ++i) {
    const float a = from_bits(values[i]);
    if (values[i] == 0x7F800001u)
      continue;
    lib = mix(lib, bits_of(lib_floorf(a)));
    lib = mix(lib, bits_of(lib_ceilf(a)));
    lib = mix(lib, bits_of(lib_roundf(a)));
    lib = mix(lib, bits_of(lib_truncf(a)));
    lib = mix(lib, bits_of(lib_rintf(a)));
    lib = mix(lib, bits_of(lib_fmaxf(a, 1.5f)));
    lib = mix(lib, bits_of(lib_fminf(a, -0.0f)));
  }
  put_hex("libm", lib);
}
#endif


/* A hot loop that keeps r0-r3 busy while the handlers read and write them:
   a store in it pends PendSV (taken at the barriers after it; it sums the
   stacked registers and flips bits of the stacked r2), SVC changes r0, and on Thumb-2 an unaligned load
   (done by the handlers) writes r1; the loop goes on with what they left. */
static void test_cached_registers(void)
{
  static const uint32_t words[3] = {0x01234567u, 0x89ABCDEFu, 0x0F1E2D3Cu};
  /* Start values of the counters, since these have been counting since reset; the printed figures
     are differences. */
  const uint32_t sum_before = pendsv_stacked_sum, pendsv_before = pendsv_count, svc_before = svc_count;
  /* Nonzero just for this loop, where pendsv_body must visibly alter the stacked r2. */
  pendsv_twist = 0x00F0F000u;
  register uint32_t r0 __asm__("r0") = 0x12345678u;
  register uint32_t r1 __asm__("r1") = 0x9ABCDEF0u;
  register uint32_t r2 __asm__("r2") = 1;
  register uint32_t r3 __asm__("r3") = 3000;
  register uint32_t r4 __asm__("r4") = 0xE000ED04u;
  register uint32_t r5 __asm__("r5") = 1u << 28;
  register const uint32_t *ip __asm__("ip") = words;
  /* r3 runs from 3000 to 1, and each LSLS tests its low bits for zero: multiples of 32 pend PendSV
     (93 times), multiples of 64 call SVC (46 times) and multiples of 16 do the unaligned load (187
     times). That load reads bytes 1 to 4 of the table, 0xEF012345. The ISB has PendSV taken before
     the code at label 2 uses r2. */
  __asm__ volatile("1:\n"
                   " adds r1, r1, r0\n"
                   " eors r2, r1\n"
                   " rors r0, r2\n"
                   " adds r0, r0, r3\n"
                   " subs r1, r1, r2\n"
                   " lsls r6, r3, #27\n"
                   " bne 2f\n"
                   " str r5, [r4]\n"
                   " dsb\n"
                   " isb\n"
                   "2:\n"
                   " adds r0, r0, r2\n"
                   " eors r1, r0\n"
                   " lsls r6, r3, #26\n"
                   " bne 3f\n"
                   " svc #5\n"
                   "3:\n"
#if CORTEXM_THUMB2
                   " lsls r6, r3, #28\n"
                   " bne 4f\n"
                   " ldr.w r1, [ip, #1]\n"
                   " adds r2, r2, r1\n"
                   "4:\n"
#endif
                   " subs r3, #1\n"
                   " bne 1b\n"
                   : "+r"(r0), "+r"(r1), "+r"(r2), "+r"(r3)
                   : "r"(r4), "r"(r5), "r"(ip)
                   : "r6", "cc", "memory");
  /* Must be reset before any later PendSV, which would otherwise flip bits in r2 of whatever code
     it interrupts. */
  pendsv_twist = 0;
  put_hex("cached.r0", r0);
  put_hex("cached.r1", r1);
  put_hex("cached.r2", r2);
  /* 93 is expected here, printed as 0000005d, and 46 for the SVC count, 0000002e. */
  put_hex("cached.pendsv", pendsv_count - pendsv_before);
  put_hex("cached.stacked", pendsv_stacked_sum - sum_before);
  put_hex("cached.svc", svc_count - svc_before);
  put_hex("cached.svcr0", svc_stacked_r0);
}

/* Writes of SP with bits 1:0 set, by every instruction that may write it:
   the stack pointers keep those bits zero.  Each SP (or MSP, PSP) read
   back is printed as its distance from an aligned base below the stack;
   a word stored through SP, and one pushed and popped, show where they
   went; the flags of SUBS SP come from the whole result.  Each offset runs
   often enough for the blocks to be compiled. */
enum { SP_SLOTS = 16 };
/* Builds names such as spbits.mov.3. k has to be a single digit, and the buffer must hold the form
   plus ten more characters. */
static void sp_name(char *name, const char *form, uint32_t k)
{
  int n = 0;
  for (const char *p = "spbits."; *p; ++p)
    name[n++] = *p;
  for (; *form; ++form)
    name[n++] = *form;
  name[n++] = '.';
  name[n++] = (char)('0' + k);
  name[n] = 0;
}

static void test_stack_pointer_bits(void)
{
  static const uint32_t offsets[] = {1, 2, 3, 5, 6, 7};
  /* The position in this list is the word index the asm stores to, so slot i goes to offset 4 * i.
     The first nine work on every build, the others need Thumb-2. */
  static const char *const forms[SP_SLOTS] = {"mov",      "add",    "msp",     "msp.sp", "psp",   "str.below",
                                              "str.at",   "str.above", "pop", "movw",   "addw",  "subw",
                                              "addimm",   "subimm", "ldr",     "subs.apsr"};
  /* The extra last word, at offset 64, is not printed; it holds the address that the LDR into SP
     reads. */
  static volatile uint32_t got[SP_SLOTS + 1];
  for (unsigned t = 0; t < sizeof offsets / sizeof offsets[0]; ++t) {
    const uint32_t k = offsets[t];
    /* Each round overwrites the results of the one before, so the values printed are those of the
       last. */
    for (unsigned round = 0; round < 100; ++round) {
      register volatile uint32_t *out __asm__("r0") = got;
      register uint32_t rk __asm__("r1") = k;
      register uint32_t pattern __asm__("r5") = 0x5A5A0000u + round;
      /* r4 keeps the true SP and r2 the base 64 bytes below it, so the stores miss live data. With
         k = 5 a distance reads 4, the store through SP lands in the word above the base and the
         pushed word at the base. In the last slot SP becomes k itself without its low bits; for k
         = 1 the value is 0x20, carry set and Z clear, though SP is 0. */
      __asm__ volatile(
        " mov r4, sp\n"
        " mov r2, r4\n"
        " subs r2, #64\n"
        " movs r3, #0\n"
        " subs r2, #4\n"
        " str r3, [r2]\n"
        " adds r2, #4\n"
        " str r3, [r2]\n"
        " str r3, [r2, #4]\n"
        /* MOV SP, Rm */
        " adds r3, r2, r1\n"
        " mov sp, r3\n"
        " mov r3, sp\n"
        " subs r3, r3, r2\n"
        " str r3, [r0, #0]\n"
        /* ADD SP, Rm */
        " mov sp, r2\n"
        " add sp, r1\n"
        " mov r3, sp\n"
        " subs r3, r3, r2\n"
        " str r3, [r0, #4]\n"
        /* MSR MSP (the current stack), MSR PSP */
        " adds r3, r2, r1\n"
        " msr msp, r3\n"
        " mrs r3, msp\n"
        " subs r3, r3, r2\n"
        " str r3, [r0, #8]\n"
        " mov r3, sp\n"
        " subs r3, r3, r2\n"
        " str r3, [r0, #12]\n"
        " mov sp, r4\n"
        " mrs r6, psp\n"
        " adds r3, r2, r1\n"
        " msr psp, r3\n"
        " mrs r3, psp\n"
        " msr psp, r6\n"
        " subs r3, r3, r2\n"
        " str r3, [r0, #16]\n"
        /* A store through SP and a push and pop after an odd write */
        " adds r3, r2, r1\n"
        " mov sp, r3\n"
        " str r5, [sp]\n"
        " push {r5}\n"
        " movs r3, #0\n"
        " pop {r3}\n"
        " mov sp, r4\n"
        " subs r2, #4\n"
        " ldr r6, [r2]\n"
        " str r6, [r0, #20]\n"
        " adds r2, #4\n"
        " ldr r6, [r2]\n"
        " str r6, [r0, #24]\n"
        " ldr r6, [r2, #4]\n"
        " str r6, [r0, #28]\n"
        " str r3, [r0, #32]\n"
#if CORTEXM_THUMB2
        /* MOV.W SP, Rm; ADD.W and SUB.W SP, SP, Rm; the immediate forms */
        " adds r3, r2, r1\n"
        " mov.w sp, r3\n"
        " mov r3, sp\n"
        " subs r3, r3, r2\n"
        " str r3, [r0, #36]\n"
        " mov sp, r2\n"
        " add.w sp, sp, r1\n"
        " mov r3, sp\n"
        " subs r3, r3, r2\n"
        " str r3, [r0, #40]\n"
        " mov sp, r2\n"
        " sub.w sp, sp, r1\n"
        " mov r3, sp\n"
        " subs r3, r3, r2\n"
        " str r3, [r0, #44]\n"
        " mov sp, r2\n"
        " add.w sp, sp, #3\n"
        " addw sp, sp, #1\n"
        " mov r3, sp\n"
        " subs r3, r3, r2\n"
        " str r3, [r0, #48]\n"
        " mov sp, r2\n"
        " sub.w sp, sp, #1\n"
        " subw sp, sp, #6\n"
        " mov r3, sp\n"
        " subs r3, r3, r2\n"
        " str r3, [r0, #52]\n"
        /* LDR SP from memory */
        " adds r3, r2, r1\n"
        " str r3, [r0, #64]\n"
        " ldr.w sp, [r0, #64]\n"
        " mov r3, sp\n"
        " subs r3, r3, r2\n"
        " str r3, [r0, #56]\n"
        /* SUBS SP, SP, Rm to a result of k: N and Z of k itself */
        " mov sp, r2\n"
        " subs r3, r2, r1\n"
        " subs.w sp, sp, r3\n"
        " mrs r3, apsr\n"
        " mov r6, sp\n"
        " mov sp, r4\n"
        " lsrs r3, r3, #28\n"
        " lsls r3, r3, #4\n"
        " orrs r3, r6\n"
        " str r3, [r0, #60]\n"
#endif
        " mov sp, r4\n"
        :
        : "r"(out), "r"(rk), "r"(pattern)
        : "r2", "r3", "r4", "r6", "cc", "memory");
    }
    /* Without Thumb-2 the asm ends after slot 8, so the slots beyond it are not written and must
       not be printed. */
    const unsigned slots = CORTEXM_THUMB2 ? SP_SLOTS : 9;
    for (unsigned i = 0; i < slots; ++i) {
      char name[40];
      sp_name(name, forms[i], k);
      put_hex(name, got[i]);
    }
  }
}

#if CORTEXM_HAS_FAULTS
/* Loads and stores based on SP: offsets that keep an access aligned and
   offsets that do not, with and without CCR.UNALIGN_TRP (which makes the
   latter UsageFaults that the handler steps over), pre- and post-indexed
   with write-back.  Run often enough for the blocks to be compiled. */
static void test_stack_offsets(void)
{
  static volatile uint32_t got[15];
  /* Lets the trapped accesses reach fault_body, which steps over them, instead of escalating to
     HardFault. */
  SCS(0xE000ED24) |= 1u << 18; /* USGFAULTENA */
  for (unsigned trap = 0; trap < 2; ++trap) {
    const uint32_t faults = fault_count;
    if (trap)
      SCS(0xE000ED14) |= 1u << 3; /* UNALIGN_TRP */
    for (unsigned round = 0; round < 100; ++round) {
      register volatile uint32_t *out __asm__("r0") = got;
      register uint32_t pattern __asm__("r5") = 0xC3A50000u + round;
      /* The words at the base hold bytes 1 to 12, then 9 to 12 again. A load at offset 1 gives
         0x05040302, or 0 when trapped, because r3 is cleared first and the handler skips the load.
         A fault stacks its frame below SP, so these words survive it. The access at an odd offset
         with write-back leaves SP at base + 4 both ways: rounded down, or not written at all. */
      __asm__ volatile(
        " mov r4, sp\n"
        " sub r2, r4, #64\n"
        " movw r3, #0x0201\n"
        " movt r3, #0x0403\n"
        " str r3, [r2]\n"
        " movw r3, #0x0605\n"
        " movt r3, #0x0807\n"
        " str r3, [r2, #4]\n"
        " movw r3, #0x0A09\n"
        " movt r3, #0x0C0B\n"
        " str r3, [r2, #8]\n"
        " str r3, [r2, #12]\n"
        " mov sp, r2\n"
        " movs r3, #0\n"
        " ldr r3, [sp, #1]\n"
        " str r3, [r0, #0]\n"
        " movs r3, #0\n"
        " ldrh r3, [sp, #3]\n"
        " str r3, [r0, #4]\n"
        " ldrh r3, [sp, #2]\n"
        " str r3, [r0, #8]\n"
        " ldr r3, [sp, #4]\n"
        " str r3, [r0, #12]\n"
        " ldrsh r3, [sp, #6]\n"
        " str r3, [r0, #16]\n"
        " str r5, [sp, #9]\n"
        " strh r5, [sp, #14]\n"
        " ldr r3, [r2, #8]\n"
        " str r3, [r0, #20]\n"
        " ldr r3, [r2, #12]\n"
        " str r3, [r0, #24]\n"
        " ldrd r3, r6, [sp, #4]\n"
        " eors r3, r6\n"
        " str r3, [r0, #28]\n"
        /* Post-indexed from SP, then pre-indexed by an odd offset with
           write-back: SP loses bits 1:0 */
        " movs r3, #0\n"
        " ldr r3, [sp], #4\n"
        " str r3, [r0, #32]\n"
        " movs r3, #0\n"
        " ldr r3, [sp, #3]!\n"
        " str r3, [r0, #36]\n"
        " mov r3, sp\n"
        " subs r3, r3, r2\n"
        " str r3, [r0, #40]\n"
        /* Aligned accesses whose write-back adds an odd offset to SP */
        " mov sp, r2\n"
        " ldrb r3, [sp, #1]!\n"
        " str r3, [r0, #44]\n"
        " mov r3, sp\n"
        " subs r3, r3, r2\n"
        " str r3, [r0, #48]\n"
        " adds r2, #4\n"
        " mov sp, r2\n"
        " ldr r3, [sp], #7\n"
        " str r3, [r0, #52]\n"
        " mov r3, sp\n"
        " subs r3, r3, r2\n"
        " str r3, [r0, #56]\n"
        " mov sp, r4\n"
        :
        : "r"(out), "r"(pattern)
        : "r2", "r3", "r4", "r6", "cc", "memory");
    }
    /* Switched off before anything is printed, so that an unaligned access elsewhere does not
       fault. */
    SCS(0xE000ED14) &= ~(1u << 3);
    static const char *const names[2][15] = {
      {"spofs.word1", "spofs.half3", "spofs.half2", "spofs.word4", "spofs.signed6", "spofs.store9", "spofs.store14",
       "spofs.ldrd", "spofs.post", "spofs.pre", "spofs.pre.sp", "spofs.preb", "spofs.preb.sp", "spofs.post7",
       "spofs.post7.sp"},
      {"spofs.trap.word1", "spofs.trap.half3", "spofs.trap.half2", "spofs.trap.word4", "spofs.trap.signed6",
       "spofs.trap.store9", "spofs.trap.store14", "spofs.trap.ldrd", "spofs.trap.post", "spofs.trap.pre",
       "spofs.trap.pre.sp", "spofs.trap.preb", "spofs.trap.preb.sp", "spofs.trap.post7", "spofs.trap.post7.sp"}};
    for (unsigned i = 0; i < 15; ++i)
      put_hex(names[trap][i], got[i]);
    /* Four accesses in a round are misaligned: the word at 1, the halfword at 3, the store at 9
       and the pre-indexed load. The trapping run therefore counts 400 faults, 00000190, and the
       other none. */
    put_hex(trap ? "spofs.trap.faults" : "spofs.faults", fault_count - faults);
  }
  put_hex("spofs.cfsr", SCS(0xE000ED28));
  SCS(0xE000ED28) = SCS(0xE000ED28);
}
#endif

int main(void)
{
#if CORTEXM_HAS_FAULTS
  /* Read before any test, because test_stack_offsets and test_it_faults set and clear bits in this
     register. */
  const uint32_t ccr_at_reset = SCS(0xE000ED14);
#endif
  put_text("start\n");
  test_alu();
  test_flags();
#if CORTEXM_THUMB2
  test_thumb2();
  test_divide();
  test_unaligned();
#endif
#if CORTEXM_DSP
  test_dsp();
#endif
#if CORTEXM_HAS_FPU
  test_float();
#endif
#if CORTEXM_HAS_FPU
  test_float_rules();
#endif
  test_multiple();
#if CORTEXM_THUMB2
  test_load_return();
#endif
  /* Some tests print raw counters that run from reset, so changing the order of these calls, or
     adding an SVC or PendSV to an earlier one, changes later output lines. */
  test_exceptions();
  test_cached_registers();
  test_stack_pointer_bits();
#if CORTEXM_HAS_FAULTS
  test_stack_offsets();
  test_it_faults();
  /* Has to restore hardfault_count before test_masks runs, which prints that counter as it stands. */
  test_bx_even();
  test_stack_alignment(ccr_at_reset);
#endif
  test_systick();
  test_masks();
#if CORTEXM_FPV5
  test_rounding();
#endif
  put_hex("fib", fib(15));
  put_text("done\n");
  return 0;
}
