/*
 * Supplies the inherited parser with the program name and usage text of pagegen; the class adds no
 * state or parsing of its own.
 */
#include "MyArgParse.h"

namespace {

const char usageText[] = "\n"
  "Usage: pagegen <inputfile> <outputfile> [<segments>] [<macros>]\n"
  "\n"
  "  <inputfile>      memory map file name\n"
  "  <outputfile>     C output file name\n"
  "  <segments>       semicolon seperated cacheable segment name list\n"
  "  <macros>         semicolon seperated macro definitions list\n";

} // namespace

MyArgParse::MyArgParse(ErrorChannel &channel) : GeneratorArgParse(channel, "pagegen", usageText)
{
}
