#pragma once
// One undoable change of the binary editor: 1 insert, 2 overwrite, 4 delete,
// 8 grow (old and new values are then the old and new sizes).

struct BinaryEditAction
{
  enum Type { Insert = 1, Overwrite = 2, Delete = 4, Grow = 8 };
  int type = 0;
  unsigned offset = 0;
  unsigned oldValue = 0;
  unsigned newValue = 0;
};
