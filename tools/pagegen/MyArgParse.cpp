#include "MyArgParse.h"

#include "ProductIdentity.h"

#include <cstdio>

void MyArgParse::argument(const char *word)
{
  positional << QString::fromLocal8Bit(word);
}

int MyArgParse::run(int argc, char **argv)
{
  if (argc <= 1) {
    printReleaseBanner("pagegen");
    fputs("\n"
          "Usage: pagegen <inputfile> <outputfile> [<segments>] [<macros>]\n"
          "\n"
          "  <inputfile>      memory map file name\n"
          "  <outputfile>     C output file name\n"
          "  <segments>       semicolon seperated cacheable segment name list\n"
          "  <macros>         semicolon seperated macro definitions list\n",
          stderr);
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
