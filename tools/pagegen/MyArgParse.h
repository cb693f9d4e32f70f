#pragma once

#include "ArgParse.h"

#include <QStringList>

// The command line of pagegen: positional arguments only (memory-map file,
// output file, cacheable segments, macros) and "@" files.
class MyArgParse : public ArgParse
{
public:
  explicit MyArgParse(ErrorChannel &channel) : ArgParse(channel) {}

  void argument(const char *word) override;
  // Writes the usage text when there are no arguments (status 0 then) and
  // parses; the exit status when the program should end, else -1.
  int run(int argc, char **argv);

  QStringList positional;
};
