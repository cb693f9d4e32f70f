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
    ForthCell &slot = cells[count++];
    if (cell.string.isNull() && slot.string.isNull()) {
      // No string on either side: the plain fields are the whole cell.
      slot.space = cell.space;
      slot.integer = cell.integer;
      slot.real = cell.real;
      slot.code = cell.code;
      slot.kind = cell.kind;
    } else {
      slot = cell;
    }
  }
  ForthCell pop()
  {
    if (count == 0)
      throw ForthException(-3);
    // The cell left behind is moved from: it holds no string any more,
    // and nothing reads a cell above the top.
    return std::move(cells[--count]);
  }
  // The cell n below the top (0: the top itself), for words that work in
  // place; the caller checks the depth.
  ForthCell &top(int n) { return cells[count - 1 - n]; }
  void drop() { --count; }
  // push and pop for integers, without building a cell.
  void pushInteger(qint64 value)
  {
    if (count == Size)
      throw ForthException(-4);
    ForthCell &cell = cells[count++];
    if (!cell.string.isNull())
      cell.string = QString();
    cell.kind = ForthCell::Integer;
    cell.integer = value;
  }
  qint64 popInteger()
  {
    if (count == 0)
      throw ForthException(-3);
    ForthCell &cell = cells[--count];
    if (cell.kind == ForthCell::Integer)
      return cell.integer;
    return ForthCell(std::move(cell)).asInteger();
  }
  const ForthCell &pick(qint64 n) const
  {
    if (n < 0 || n >= count)
      throw ForthException(-24);
    return cells[count - 1 - n];
  }
  ForthCell &at(int i) { return cells[i]; }
  // For the inner interpreter, which keeps the depth in a register while it
  // runs the common words: the cells (which never move) and the depth set
  // as it stands, the cells above it left as they are.
  ForthCell *base() { return cells.data(); }
  void setCount(int d) { count = d; }
  int depth() const { return count; }
  void setDepth(int d)
  {
    if (d < 0)
      d = 0;
    while (count > d)
      cells[--count] = ForthCell();
    while (count < d && count < Size)
      cells[count++] = ForthCell();
  }

private:
  std::vector<ForthCell> cells;
  int count = 0;
};
