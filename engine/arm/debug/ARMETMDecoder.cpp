/*
 * Works out from the instruction at an address where execution goes next and what memory access it
 * makes. Bit 0 of an address selects Thumb or ARM state and is cleared before the fetch. Both
 * methods fetch through readInstruction, which a derived class supplies, and keep no state between
 * calls.
 */
#include "ARMETMDecoder.h"

ARMETMDecoder::~ARMETMDecoder() = default;

bool ARMETMDecoder::nextInstructionAddress(uint32_t address, bool executed, uint32_t &next)
{
  // Set before the first fetch, so a failed read leaves the caller at the same address. The caller
  // may pass one variable as both address and next, since address is a copy.
  next = address;
  if (address & 1) {
    const uint32_t at = address & ~1u;
    uint32_t h = 0;
    if (!readInstruction(at, false, h))
      return false;
    h &= 0xFFFF;
    uint32_t target = at + 2;
    if (h >= 0xD000 && h <= 0xDFFF) {
      // Offsets count halfwords from at + 4. 0xD0FE at 0x8000 gives -2, so 0x8004 - 4 = 0x8000, a
      // branch to itself.
      if (executed)
        target = uint32_t(int32_t(at + 4) + 2 * signExtend(h, 8));
    } else if (h >= 0xE000 && h <= 0xE7FF) {
      target = uint32_t(int32_t(at + 4) + 2 * signExtend(h, 11));
    } else if (h >= 0xF000 && h <= 0xF7FF) {
      uint32_t m = 0;
      if (!readInstruction(at + 2, false, m))
        return false;
      m &= 0xFFFF;
      const uint32_t s = (h >> 10) & 1, j1 = (m >> 13) & 1, j2 = (m >> 11) & 1;
      target = at + 4;
      // The second halfword's bits 15, 14 and 12 tell the kind; bit 13 is
      // J1, part of the offset.
      switch (m & 0xD000) {
      case 0x8000: // conditional wide branch
        // With these three bits all ones the field holds no condition and the encoding is another
        // instruction, so the target stays at + 4.
        if (executed && ((h >> 7) & 7) != 7) {
          const uint32_t offset =
            (s << 20) | (j2 << 19) | (j1 << 18) | ((h & 0x3F) << 12) | ((m & 0x7FF) << 1);
          target = uint32_t(int32_t(at + 4) + signExtend(offset, 21));
        }
        break;
      case 0x9000: // wide branch
      case 0xD000: // branch with link
      case 0xC000: { // branch with link and exchange
        // J1 and J2 are stored relative to the sign. When both are 1, i1 and i2 equal s and merely
        // extend it: 0xF000 0xF802 gives offset 4, hence at + 8.
        const uint32_t i1 = (~(j1 ^ s)) & 1, i2 = (~(j2 ^ s)) & 1;
        const uint32_t offset = (s << 24) | (i1 << 23) | (i2 << 22) | ((h & 0x3FF) << 12) | ((m & 0x7FF) << 1);
        if ((m & 0xD000) == 0xC000) {
          // To ARM code.
          next = uint32_t(int32_t((at + 4) & ~3u) + signExtend(offset, 25)) & ~1u;
          // Leaves early because the common exit sets bit 0, which would turn the ARM target into
          // a Thumb address.
          return true;
        }
        target = uint32_t(int32_t(at + 4) + signExtend(offset, 25));
        break;
      }
      default:
        break;
      }
    } else if ((h >= 0xE800 && h <= 0xEFFF) || h >= 0xF800) {
      target = at + 4;
    } else if ((h & 0xFF00) == 0xB100 || (h & 0xFF00) == 0xB300 || (h & 0xFF00) == 0xB900 ||
               (h & 0xFF00) == 0xBB00) {
      // This offset is unsigned, so the branch only goes forward: 0xB108 gives 2, hence at + 6.
      if (executed)
        target = at + 4 + ((((h >> 9) & 1) << 6) | (((h >> 3) & 0x1F) << 1));
    } else if ((h & 0xFF00) == 0x4700) {
      // Branch to a register: the next branch packet says where.
      target = at;
    }
    next = target | 1;
    return true;
  }
  uint32_t w = 0;
  if (!readInstruction(address, true, w))
    return false;
  const uint32_t op = (w >> 24) & 0xF;
  // Offsets count words from address + 8: 0xEAFFFFFE gives -2 words, hence the branch's own
  // address.
  if (executed && (op == 0xA || op == 0xB))
    next = uint32_t(int32_t(address + 8) + 4 * signExtend(w, 24));
  else
    next = address + 4;
  return true;
}

bool ARMETMDecoder::memoryAccess(uint32_t address, bool &load, int &size)
{
  if (address & 1) {
    uint32_t h = 0;
    if (!readInstruction(address & ~1u, false, h))
      return false;
    h &= 0xFFFF;
    struct Range
    {
      uint32_t first, last;
      bool load;
      int size;
    };
    // The ranges don't overlap, so their order is free. Block transfers such as PUSH and POP match
    // none and give false.
    static const Range ranges[] = {
      {0x6800, 0x6FFF, true, 4},  {0x5800, 0x59FF, true, 4},  {0x4800, 0x4FFF, true, 4},
      {0x9800, 0x9FFF, true, 4},  {0x7800, 0x7FFF, true, 1},  {0x5C00, 0x5DFF, true, 1},
      {0x5600, 0x57FF, true, 1},  {0x8800, 0x8FFF, true, 2},  {0x5A00, 0x5BFF, true, 2},
      {0x5E00, 0x5FFF, true, 2},  {0x6000, 0x67FF, false, 4}, {0x5000, 0x51FF, false, 4},
      {0x9000, 0x97FF, false, 4}, {0x7000, 0x77FF, false, 1}, {0x5400, 0x55FF, false, 1},
      {0x8000, 0x87FF, false, 2}, {0x5200, 0x53FF, false, 2},
    };
    for (const Range &r : ranges) {
      if (h >= r.first && h <= r.last) {
        load = r.load;
        size = r.size;
        return true;
      }
    }
    return false;
  }
  uint32_t w = 0;
  if (!readInstruction(address, true, w))
    return false;
  // Bits 27:26 are 01 for a single transfer, bit 22 selects a byte and bit 20 a load: 0xE5901000
  // is a word load.
  if ((w & 0x0C400000) == 0x04000000) {
    load = (w >> 20) & 1;
    size = 4;
    return true;
  }
  if ((w & 0x0C400000) == 0x04400000) {
    load = (w >> 20) & 1;
    size = 1;
    return true;
  }
  if ((w & 0x0E0000F0) == 0x000000B0) {
    load = (w >> 20) & 1;
    size = 2;
    return true;
  }
  if ((w & 0x0E1000F0) == 0x001000E0) {
    load = true;
    size = 1;
    return true;
  }
  if ((w & 0x0E1000F0) == 0x001000F0) {
    load = true;
    size = 2;
    return true;
  }
  return false;
}
