// A place in source text: the file (empty for console input), line and column.
#pragma once

#include <QString>

struct MessageLocation
{
  QString fileName;
  int line = 0;
  int column = 0;
};
