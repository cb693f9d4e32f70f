#pragma once
// One change between two line lists: the left (old) and right (new) line
// ranges taking part, counted from 1.  An empty side is a one-line range
// naming the line after which the other side's lines sit (0 for the top).

struct TextDiffChange {
  enum Kind { Inserted = 0, Deleted = 1, Changed = 2 };

  int leftFirst = 0;
  int leftLast = 0;
  int rightFirst = 0;
  int rightLast = 0;
  int kind = Changed;

  bool operator==(const TextDiffChange &o) const
  {
    return leftFirst == o.leftFirst && leftLast == o.leftLast && rightFirst == o.rightFirst &&
           rightLast == o.rightLast && kind == o.kind;
  }
  bool operator!=(const TextDiffChange &o) const { return !(*this == o); }
};
