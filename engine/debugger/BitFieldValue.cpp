#include "BitFieldValue.h"

namespace BitFieldValue
{
uint64_t mask(int bits)
{
  if (bits <= 0)
    return 0;
  return bits >= 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1;
}

static uint64_t range(uint64_t value, int start, int size)
{
  if (size <= 0 || start < 0 || start >= 64)
    return 0;
  return (value >> start) & mask(size);
}

static uint64_t replace(uint64_t value, int start, int size, uint64_t bits)
{
  if (size <= 0 || start < 0 || start >= 64)
    return value;
  const uint64_t m = mask(size) << start;
  return (value & ~m) | ((bits << start) & m);
}

uint64_t extract(uint64_t registerValue, int start, int size, int start2, int size2)
{
  uint64_t v = range(registerValue, start, size);
  if (size2 > 0 && size < 64)
    v |= range(registerValue, start2, size2) << size;
  return v;
}

uint64_t merge(uint64_t registerValue, int start, int size, uint64_t value, int start2, int size2)
{
  uint64_t r = replace(registerValue, start, size, value & mask(size));
  if (size2 > 0 && size < 64)
    r = replace(r, start2, size2, (value >> size) & mask(size2));
  return r;
}
}
