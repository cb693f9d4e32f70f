// A fixed-size stack of cells: the data stack and the return stack.
#pragma once

#include "ForthCell.h"
#include "ForthException.h"

#include <vector>

class ForthStack
{
public:
  enum
  {
    Size = 512
  };

  ForthStack() : cells(Size) {}

  void push(const ForthCell &cell)
  {
    if (count == Size)
      throw ForthException(-4);
    cells[count++] = cell;
  }
  ForthCell pop()
  {
    if (count == 0)
      throw ForthException(-3);
    ForthCell cell = std::move(cells[--count]);
    cells[count] = ForthCell();
    return cell;
  }
  const ForthCell &pick(qint64 n) const
  {
    if (n < 0 || n >= count)
      throw ForthException(-24);
    return cells[count - 1 - n];
  }
  ForthCell &at(int i) { return cells[i]; }
  int depth() const { return count; }
  void setDepth(int d)
  {
    if (d < 0)
      d = 0;
    while (count > d)
      cells[--count] = ForthCell();
    if (d > count)
      count = d;
  }

private:
  std::vector<ForthCell> cells;
  int count = 0;
};
