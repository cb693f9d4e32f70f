#include "MemoryBlockInterface.h"

MemoryBlockInterface::~MemoryBlockInterface() = default;

bool MemoryBlockInterface::bitFieldPlace(int n, int bitOffset, int bitSize, int &shift, uint64_t &mask)
{
  if (n < 1 || n > 8 || bitSize <= 0 || bitSize > 8 * n || bitOffset < 0)
    return false;
  int unitBits = 8 * n;
  shift = unitBits - (bitOffset % unitBits) - bitSize;
  if (shift < 0)
    return false;
  // Fields of any width up to 64 bits keep exactly their own bits.
  mask = bitSize >= 64 ? ~uint64_t(0) : (uint64_t(1) << bitSize) - 1;
  return true;
}

uint64_t MemoryBlockInterface::insertBitField(uint64_t unit, uint64_t value, int shift, uint64_t mask)
{
  return (unit & ~(mask << shift)) | ((value & mask) << shift);
}
