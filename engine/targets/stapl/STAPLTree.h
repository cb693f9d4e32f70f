#pragma once

#include "STAPLValue.h"

#include <QList>
#include <QString>

#include <cstdint>

// A node of a STAPL script's syntax tree.  The tag is a token code saying what
// the node is; declaration nodes also hold their variable's run-time value.
// Nodes do not own one another: the player that made them deletes them.
class STAPLTree
{
public:
  STAPLTree(int tag, int line);
  virtual ~STAPLTree();

  STAPLTree *child(int i) const { return i >= 0 && i < children.size() ? children[i] : nullptr; }

  int tag;
  int32_t value = 0;     // a number's value; an array variable's size at run time
  QString text;          // identifier, name or string
  QList<STAPLTree *> children;
  int line;              // the script line the node was read on

  // The run-time value slot.
  int valueKind = STAPLValue::Scalar;
  int32_t scalar = 0;
  QVector<int32_t> data;

  STAPLValue valueSlot() const;
  void setValueSlot(const STAPLValue &v);
};
