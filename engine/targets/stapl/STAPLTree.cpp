#include "STAPLTree.h"

STAPLTree::STAPLTree(int tag, int line) : tag(tag), line(line) {}

STAPLTree::~STAPLTree() = default;

STAPLValue STAPLTree::valueSlot() const
{
  STAPLValue v;
  v.kind = valueKind;
  v.scalar = scalar;
  v.data = data;
  return v;
}

void STAPLTree::setValueSlot(const STAPLValue &v)
{
  valueKind = v.kind;
  scalar = v.scalar;
  data = v.data;
}
