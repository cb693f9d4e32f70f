/*
 * Computes the packed add and subtract family in signed integers wider than a lane.
 * parallelOperation cuts both operands into four bytes or two halfwords with lane, forms the exact
 * sums or differences, and lets finish wrap, saturate or halve each one before packing. The GE
 * flags are judged on the exact values, before masking.
 */
#include "SimulatorArithmetic.h"

namespace simarith {

namespace {

// One lane: its two operands as signed or unsigned values.
int32_t lane(uint32_t v, int index, int width, bool isSigned)
{
  const uint32_t raw = (v >> (index * width)) & (width == 8 ? 0xFFu : 0xFFFFu);
  if (!isSigned)
    return (int32_t)raw;
  return (int32_t)signExtend32(raw, (uint32_t)width);
}

// The lane result for a prefix, with its GE contribution.
uint32_t finish(uint32_t prefix, int32_t value, int width, bool &geBit)
{
  const int32_t limit = width == 8 ? 0x80 : 0x8000;
  const uint32_t mask = width == 8 ? 0xFFu : 0xFFFFu;
  switch (prefix) {
  case 0: geBit = value >= 0; return (uint32_t)value & mask;
  // Signed saturation: 0x70 + 0x20 is 144 and becomes 127 (0x7F).
  case 1:
    if (value > limit - 1)
      value = limit - 1;
    else if (value < -limit)
      value = -limit;
    return (uint32_t)value & mask;
  // Halving keeps the carry, because value still holds it: unsigned 0xFF + 0xFF is 510, and half
  // of that is 0xFF.
  case 2:
  case 5: return (uint32_t)(value >> 1) & mask;
  case 3: geBit = value >= (int32_t)(mask + 1) || value >= 0; return (uint32_t)value & mask;
  default:
    if (value > (int32_t)mask)
      value = (int32_t)mask;
    else if (value < 0)
      value = 0;
    return (uint32_t)value & mask;
  }
}

} // namespace

uint32_t parallelOperation(uint32_t prefix, uint32_t op, uint32_t n, uint32_t m, uint32_t &ge)
{
  const bool isSigned = prefix < 3;
  uint32_t result = 0;
  ge = 0;
  if (op == 0 || op == 3) {
    for (int i = 0; i < 4; ++i) {
      const int32_t a = lane(n, i, 8, isSigned), b = lane(m, i, 8, isSigned);
      const int32_t value = op == 0 ? a + b : a - b;
      bool geBit = false;
      result |= finish(prefix, value, 8, geBit) << (8 * i);
      // Unsigned GE means carry for an addition and no borrow for a subtraction. finish does not
      // know op, so its answer is replaced: 0xFF + 0x01 sets the bit, 0x01 - 0x02 clears it.
      if (prefix == 3)
        geBit = op == 0 ? value >= 0x100 : value >= 0;
      if (geBit)
        ge |= 1u << i;
    }
    return result;
  }
  const int32_t n0 = lane(n, 0, 16, isSigned), n1 = lane(n, 1, 16, isSigned);
  const int32_t m0 = lane(m, 0, 16, isSigned), m1 = lane(m, 1, 16, isSigned);
  int32_t lo, hi;
  bool loAdd, hiAdd;
  switch (op) {
  case 1: lo = n0 + m0; hi = n1 + m1; loAdd = hiAdd = true; break;
  case 2: lo = n0 - m1; hi = n1 + m0; loAdd = false; hiAdd = true; break;
  case 4: lo = n0 - m0; hi = n1 - m1; loAdd = hiAdd = false; break;
  default: lo = n0 + m1; hi = n1 - m0; loAdd = true; hiAdd = false; break;
  }
  bool geLo = false, geHi = false;
  result = finish(prefix, lo, 16, geLo) | (finish(prefix, hi, 16, geHi) << 16);
  if (prefix == 3) {
    geLo = loAdd ? lo >= 0x10000 : lo >= 0;
    geHi = hiAdd ? hi >= 0x10000 : hi >= 0;
  }
  // Each halfword drives two GE bits: the low one 1:0, the high one 3:2.
  if (geLo)
    ge |= 3;
  if (geHi)
    ge |= 0xC;
  return result;
}

} // namespace simarith
