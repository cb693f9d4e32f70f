// The arithmetic of the simulator core: flag-producing addition, the
// barrel shifter, saturation, the parallel (SIMD within a register)
// operations and the condition test.  Inline: they sit on the hot path of
// every executed instruction.
#ifndef MORVALEN_SIMULATORARITHMETIC_H
#define MORVALEN_SIMULATORARITHMETIC_H

#include <cstdint>

namespace simarith {

inline uint32_t rotateRight32(uint32_t v, uint32_t n)
{
  n &= 31;
  return n ? (v >> n) | (v << (32 - n)) : v;
}

inline uint32_t signExtend32(uint32_t v, uint32_t bitsWide)
{
  const uint32_t m = 1u << (bitsWide - 1);
  v &= (m << 1) - 1;
  return (v ^ m) - m;
}

// a + b + carryIn; carry and overflow out as 0/1.
inline uint32_t addWithCarry(uint32_t a, uint32_t b, uint32_t carryIn, uint32_t &carry, uint32_t &overflow)
{
  const uint64_t wide = (uint64_t)a + b + carryIn;
  const uint32_t r = (uint32_t)wide;
  carry = (uint32_t)(wide >> 32);
  overflow = ((a ^ r) & (b ^ r)) >> 31;
  return r;
}

// a + b and a - b with the carry (for a subtraction: no borrow) and the
// overflow that addWithCarry gives them, as the host's flags compute them.
inline __attribute__((always_inline)) uint32_t addFlags(uint32_t a, uint32_t b, uint32_t &c, uint32_t &v)
{
  uint32_t result;
  int32_t signedResult;
  c = __builtin_add_overflow(a, b, &result);
  v = __builtin_add_overflow(int32_t(a), int32_t(b), &signedResult);
  return result;
}
inline __attribute__((always_inline)) uint32_t subtractFlags(uint32_t a, uint32_t b, uint32_t &c, uint32_t &v)
{
  uint32_t result;
  int32_t signedResult;
  c = !__builtin_sub_overflow(a, b, &result);
  v = __builtin_sub_overflow(int32_t(a), int32_t(b), &signedResult);
  return result;
}

// Operation x of a 32-bit Thumb data-processing instruction (the ARM
// opcodes' Thumb numbering), as the classifier lets it through.
inline __attribute__((always_inline)) uint32_t thumbDataResult(uint32_t op, uint32_t a, uint32_t b, uint32_t carryIn, uint32_t &c, uint32_t &v,
                                bool &arithmetic)
{
  arithmetic = true;
  switch (op) {
  case 8: return addFlags(a, b, c, v);
  case 10: return addWithCarry(a, b, carryIn, c, v);
  case 11: return addWithCarry(a, ~b, carryIn, c, v);
  case 13: return subtractFlags(a, b, c, v);
  case 14: return subtractFlags(b, a, c, v);
  default: break;
  }
  arithmetic = false;
  switch (op) {
  case 0: return a & b;
  case 1: return a & ~b;
  case 2: return a | b;
  case 3: return a | ~b;
  default: return a ^ b;
  }
}

// Shift by an immediate: type 0 LSL, 1 LSR, 2 ASR, 3 ROR (amount 0 = RRX);
// LSR #0 and ASR #0 shift by 32.  carry holds C on entry.
inline uint32_t shiftImmediate(uint32_t v, uint32_t type, uint32_t amount, uint32_t &carry)
{
  switch (type & 3) {
  case 0:
    if (amount == 0)
      return v;
    carry = (v >> (32 - amount)) & 1;
    return v << amount;
  case 1:
    if (amount == 0) {
      carry = v >> 31;
      return 0;
    }
    carry = (v >> (amount - 1)) & 1;
    return v >> amount;
  case 2:
    if (amount == 0) {
      carry = v >> 31;
      return (uint32_t)((int32_t)v >> 31);
    }
    carry = (v >> (amount - 1)) & 1;
    return (uint32_t)((int32_t)v >> amount);
  default:
    if (amount == 0) {
      const uint32_t r = (carry << 31) | (v >> 1);
      carry = v & 1;
      return r;
    }
    carry = (v >> (amount - 1)) & 1;
    return rotateRight32(v, amount);
  }
}

// Shift by the bottom byte of a register.
inline uint32_t shiftRegister(uint32_t v, uint32_t type, uint32_t amount, uint32_t &carry)
{
  amount &= 0xFF;
  if (amount == 0)
    return v;
  switch (type & 3) {
  case 0:
    if (amount < 32) {
      carry = (v >> (32 - amount)) & 1;
      return v << amount;
    }
    carry = amount == 32 ? (v & 1) : 0;
    return 0;
  case 1:
    if (amount < 32) {
      carry = (v >> (amount - 1)) & 1;
      return v >> amount;
    }
    carry = amount == 32 ? (v >> 31) : 0;
    return 0;
  case 2:
    if (amount < 32) {
      carry = (v >> (amount - 1)) & 1;
      return (uint32_t)((int32_t)v >> amount);
    }
    carry = v >> 31;
    return (uint32_t)((int32_t)v >> 31);
  default:
    if ((amount & 31) == 0) {
      carry = v >> 31;
      return v;
    }
    carry = (v >> ((amount & 31) - 1)) & 1;
    return rotateRight32(v, amount & 31);
  }
}

// Saturate to a signed range of bitsWide bits (1-32).
inline uint32_t signedSaturate(int64_t v, uint32_t bitsWide, bool &clipped)
{
  const int64_t hi = (int64_t(1) << (bitsWide - 1)) - 1, lo = -(int64_t(1) << (bitsWide - 1));
  clipped = false;
  if (v > hi) {
    clipped = true;
    return (uint32_t)hi;
  }
  if (v < lo) {
    clipped = true;
    return (uint32_t)lo;
  }
  return (uint32_t)v;
}

// Saturate to an unsigned range of bitsWide bits (0-31).
inline uint32_t unsignedSaturate(int64_t v, uint32_t bitsWide, bool &clipped)
{
  const int64_t hi = (int64_t(1) << bitsWide) - 1;
  clipped = false;
  if (v > hi) {
    clipped = true;
    return (uint32_t)hi;
  }
  if (v < 0) {
    clipped = true;
    return 0;
  }
  return (uint32_t)v;
}

// Condition codes from the four flags N Z C V (bits 3:0 = NZCV); 14 and 15
// always hold.  Bit nzcv of entry cond tells whether cond holds.
inline constexpr uint16_t conditionTable[16] = {
  0xF0F0, 0x0F0F, 0xCCCC, 0x3333, 0xFF00, 0x00FF, 0xAAAA, 0x5555, 0x0C0C, 0xF3F3, 0xAA55, 0x55AA, 0x0A05, 0xF5FA, 0xFFFF, 0xFFFF};

inline uint32_t conditionHolds(uint32_t cond, uint32_t nzcv)
{
  return (conditionTable[cond & 15] >> (nzcv & 15)) & 1;
}

// The parallel add and subtract family.  prefix: 0 S, 1 Q, 2 SH, 3 U,
// 4 UQ, 5 UH; op: 0 ADD8, 1 ADD16, 2 ASX, 3 SUB8, 4 SUB16, 5 SAX.  ge
// receives the four GE bits of the S and U forms.
uint32_t parallelOperation(uint32_t prefix, uint32_t op, uint32_t n, uint32_t m, uint32_t &ge);

} // namespace simarith

#endif
