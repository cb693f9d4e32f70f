#pragma once

#include "GeneratorArgParse.h"

// The command line of pagegen: positional arguments only (memory-map file,
// output file, cacheable segments, macros) and "@" files.
class MyArgParse : public GeneratorArgParse
{
public:
  explicit MyArgParse(ErrorChannel &channel);
};
