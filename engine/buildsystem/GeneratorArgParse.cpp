#include "GeneratorArgParse.h"

#include "ProductIdentity.h"

#include <cstdio>

void GeneratorArgParse::argument(const char *word)
{
  positional << QString::fromLocal8Bit(word);
}

int GeneratorArgParse::run(int argc, char **argv)
{
  if (argc <= 1) {
    printReleaseBanner(toolName);
    fputs(usage, stderr);
    return 0;
  }
  parse(argc - 1, argv + 1, 1);
  if (channel().errorCount)
    return 1;
  if (positional.size() < 2) {
    errorStream() << "input and output files required." << std::endl;
    return 1;
  }
  return -1;
}
