#include "Expression.h"

#include "CastExpression.h"

#include "ParserException.h"

#include <new>

// Under AddressSanitizer every node is a heap block of its own, so that a
// node used after it was freed is caught.
#if defined(__SANITIZE_ADDRESS__)
#define MORVALEN_POOLED_NODES 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MORVALEN_POOLED_NODES 0
#endif
#endif
#ifndef MORVALEN_POOLED_NODES
#define MORVALEN_POOLED_NODES 1
#endif

namespace {

// Free blocks by size class of 16 bytes; blocks are kept for reuse.
const size_t PoolGranule = 16;
const size_t PoolClasses = 12;  // up to 192 bytes

struct FreeBlock {
  FreeBlock *next;
};

struct NodePool {
  FreeBlock *free[PoolClasses] = {};
  ~NodePool()
  {
    for (FreeBlock *&list : free)
      while (list) {
        FreeBlock *next = list->next;
        ::operator delete(static_cast<void *>(list));
        list = next;
      }
  }
};

thread_local NodePool nodePool;

}  // namespace

void *Expression::operator new(size_t size)
{
  size_t sizeClass = (size + PoolGranule - 1) / PoolGranule;
  if (!MORVALEN_POOLED_NODES || sizeClass >= PoolClasses)
    return ::operator new(size);
  FreeBlock *&list = nodePool.free[sizeClass];
  if (FreeBlock *block = list) {
    list = block->next;
    return block;
  }
  return ::operator new(sizeClass * PoolGranule);
}

void Expression::operator delete(void *block, size_t size)
{
  if (!block)
    return;
  size_t sizeClass = (size + PoolGranule - 1) / PoolGranule;
  if (!MORVALEN_POOLED_NODES || sizeClass >= PoolClasses) {
    ::operator delete(block);
    return;
  }
  FreeBlock *freed = static_cast<FreeBlock *>(block);
  freed->next = nodePool.free[sizeClass];
  nodePool.free[sizeClass] = freed;
}

Expression::~Expression() = default;

void Expression::bindIdentifier(const char *, uint32_t) {}

Expression *Expression::duplicate() const
{
  throw ParserException("cannot duplicate expression");
}

void Expression::locate(ParserException &e) const
{
  e.setContext(QString(), m_position);
}

void Expression::checkNames()
{
}

ExpressionValue Expression::operandValue(Expression *operand)
{
  ExpressionValue value = operand->evaluate();
  if (dynamic_cast<CastExpression *>(operand) && value.isInteger() && value.size() > 0 && value.size() < 4)
    return value.promotedToInt();
  return value;
}
