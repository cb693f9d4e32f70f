/*
 * Keeps one bit per block, eight to a byte with the lowest index in the lowest bit; markRange
 * clips an address range to the covered blocks and sets their bits.
 */
#include "BlockBitmap.h"

#include <cstring>

BlockBitmap::BlockBitmap(uint64_t start, uint64_t blockSize, uint32_t count)
    : bits(new unsigned char[count / 8 + 1]), start(start), blockSize(blockSize), count(count)
{
  std::memset(bits, 0, count / 8 + 1);
}

BlockBitmap::~BlockBitmap()
{
  delete[] bits;
}

bool BlockBitmap::isMarked(uint32_t index) const
{
  return index < count && (bits[index / 8] >> (index % 8)) & 1;
}

uint32_t BlockBitmap::markRange(uint64_t address, uint64_t length)
{
  if (length == 0 || blockSize == 0 || count == 0)
    return 0;
  // The last address, not the one after it, so a range ending at the very top does not wrap.
  uint64_t last = address + (length - 1);
  if (last < address)
    last = UINT64_MAX; // the range runs to the top of the address space
  uint64_t end = start + blockSize * count - 1; // last address of the bitmap
  if (last < start || address > end)
    return 0;
  // With start 0x1000 and blocks of 0x100, address 0x10F0 and length 0x20 reach 0x110F: blocks 0
  // and 1.
  uint64_t first = address < start ? 0 : (address - start) / blockSize;
  uint64_t final = last > end ? count - 1 : (last - start) / blockSize;
  uint32_t marked = 0;
  for (uint64_t i = first; i <= final; ++i)
  {
    unsigned char bit = static_cast<unsigned char>(1u << (i % 8));
    if (!(bits[i / 8] & bit))
    {
      bits[i / 8] |= bit;
      ++marked;
    }
  }
  return marked;
}
