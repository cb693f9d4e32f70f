/*
 * Carves small requests from the newest block of a pool and chains a further block when that one
 * is full. Releasing a pool moves its blocks to a free list, which later allocations of any pool
 * search before asking operator new. That list and the default pool are plain globals without a
 * lock, so use from several threads needs locking outside.
 */
#include "BlockPool.h"

#include <cstdint>
#include <cstring>
#include <new>

struct BlockPool::Block
{
  Block *next;
  size_t length;
  unsigned char *storage() { return reinterpret_cast<unsigned char *>(this + 1); }
};

static_assert(sizeof(BlockPool::Block) % 8 == 0, "storage stays 8-byte aligned");

namespace {

const size_t minimumBlock = 8192;

BlockPool::Block *freeList = nullptr;
BlockPool *defaultPool = nullptr;

} // namespace

BlockPool::~BlockPool()
{
  releaseAll();
  // A default pool that goes away leaves no dangling default behind.
  if (defaultPool == this)
    defaultPool = nullptr;
}

void *BlockPool::allocate(size_t n)
{
  // A request the rounding or the block header would wrap around is refused
  // rather than handed a block smaller than asked for.
  if (n > SIZE_MAX - sizeof(Block) - 7)
    throw std::bad_alloc();
  n = (n + 7) & ~static_cast<size_t>(7);
  // A request of 13 takes 16 bytes. Only the newest block is tried; room left in older ones stays
  // unused until releaseAll.
  if (head && used + n <= size)
  {
    void *p = head->storage() + used;
    used += n;
    return p;
  }
  size_t wanted = n < minimumBlock ? minimumBlock : n;
  Block *block = nullptr;
  // First fit: link points at the pointer to the block, so unlinking needs no special case for the
  // list's head.
  for (Block **link = &freeList; *link; link = &(*link)->next)
    if ((*link)->length >= wanted)
    {
      block = *link;
      *link = block->next;
      break;
    }
  if (!block)
  {
    void *memory = ::operator new(sizeof(Block) + wanted);
    block = static_cast<Block *>(memory);
    block->length = wanted;
  }
  block->next = head;
  head = block;
  size = block->length;
  used = n;
  return block->storage();
}

void BlockPool::releaseAll()
{
  while (head)
  {
    Block *block = head;
    head = block->next;
    // Overwrites the old contents, so a pointer kept past the release reads 0xFE bytes rather than
    // plausible data.
    std::memset(block->storage(), 0xFE, block->length);
    block->next = freeList;
    freeList = block;
  }
  used = 0;
  size = 0;
}

BlockPool *setDefaultPool(BlockPool *pool)
{
  BlockPool *previous = defaultPool;
  defaultPool = pool;
  return previous;
}

void *allocateFromDefaultPool(size_t n)
{
  if (!defaultPool)
    defaultPool = new BlockPool;
  return defaultPool->allocate(n);
}
