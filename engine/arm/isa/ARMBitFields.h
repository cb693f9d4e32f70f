// Small bit-field helpers shared by the instruction-set text files.
#ifndef MORVALEN_ARMBITFIELDS_H
#define MORVALEN_ARMBITFIELDS_H

#include <cstdint>

namespace armbits {

inline uint32_t field(uint32_t w, int hi, int lo) { return (w >> lo) & ((2u << (hi - lo)) - 1u); }
inline uint32_t bit(uint32_t w, int b) { return (w >> b) & 1u; }
inline uint32_t rotateRight(uint32_t v, unsigned n)
{
  n &= 31;
  return n ? (v >> n) | (v << (32 - n)) : v;
}
inline uint32_t signExtend(uint32_t v, unsigned bitsWide)
{
  const uint32_t m = 1u << (bitsWide - 1);
  v &= (m << 1) - 1;
  return (v ^ m) - m;
}

} // namespace armbits

#endif
