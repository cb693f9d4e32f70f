#pragma once

#include <cstdint>

// One bit for each of count equal blocks of an address range, marking the
// blocks that memory ranges touch.
class BlockBitmap
{
public:
  BlockBitmap(uint64_t start, uint64_t blockSize, uint32_t count);
  ~BlockBitmap();

  BlockBitmap(const BlockBitmap &) = delete;
  BlockBitmap &operator=(const BlockBitmap &) = delete;

  // The bit of a block; false for an index outside the bitmap.
  bool isMarked(uint32_t index) const;
  // Marks every block that shares an address with the range; returns how
  // many of them were not marked before.  Addresses outside the bitmap's
  // blocks are ignored.
  uint32_t markRange(uint64_t address, uint64_t length);

  uint32_t blockCount() const { return count; }

private:
  unsigned char *bits;
  uint64_t start;
  uint64_t blockSize;
  uint32_t count;
};
