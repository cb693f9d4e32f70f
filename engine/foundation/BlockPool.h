#pragma once

#include <cstddef>

// Hands out 8-byte-aligned pieces of large blocks and takes them all back at
// once.  Released blocks go to one free list shared by all pools.
class BlockPool
{
public:
  BlockPool() = default;
  // Gives the blocks back to the free list; a pool that is the default
  // stops being it.
  ~BlockPool();

  BlockPool(const BlockPool &) = delete;
  BlockPool &operator=(const BlockPool &) = delete;

  // n bytes rounded up to a multiple of 8; a new block holds at least 8192.
  // Throws std::bad_alloc for a size no block can hold.
  void *allocate(size_t n);
  // Gives every block back (filled with 0xFE) and empties the pool.
  void releaseAll();

  // The length of the newest block, 0 when the pool has none.
  size_t blockSize() const { return size; }
  // Bytes handed out from the newest block.
  size_t bytesUsed() const { return used; }

  struct Block;

private:
  Block *head = nullptr;
  size_t used = 0;
  size_t size = 0;
};

// Makes pool the default and returns the previous default (null when none
// was made yet).
BlockPool *setDefaultPool(BlockPool *pool);
// Allocates from the default pool, which is made on first use when none is set.
void *allocateFromDefaultPool(size_t n);
