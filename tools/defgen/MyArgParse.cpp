/*
 * Ties the command-line options of defgen to the settings that the header writer reads. Most
 * options are bound directly to a member: a flag to a bool, an option with a word after it to a
 * string. Two go through a handler instead, since their word has to be converted or added to a
 * list. The usage text is passed to the base class together with the program name.
 */
#include "MyArgParse.h"

#include <cstdlib>

namespace {

// The options are listed here and registered again in the constructor, so a new one needs an entry
// in both places.
const char usageText[] = "\n"
  "Usage: defgen <inputfile> <outputfile> [<targetname>] [<macros>] [option]\n"
  "\n"
  "  <inputfile>              memory map file name\n"
  "  <outputfile>             header file name\n"
  "  <targetname>             name of target\n"
  "  <macros>                 macro definitions\n"
  "  -bitband                 peripheral base\n"
  "  -defprefixstring         definition prefix\n"
  "  -excludebitfield         exclude bitfield matching regular expression\n"
  "  -excludebitfield2        exclude bitfield register\n"
  "  -fixdefs                 fix any register or bitfield definitions that are not valid C\n"
  "  -nobitfields             no bitfields\n"
  "  -noprependreg            do not prepend register name to bitfields\n"
  "  -singlebitfieldnames     single bitfield names are bit numbers not masks\n"
  "  -prependreggroup         prepend register group name to registers\n"
  "  -regbaseoffs             include register offsets\n"
  "  -regbasestring           register base suffix\n"
  "  -regoffsetstring         register offset suffix\n"
  "  -regstring               register suffix\n";

} // namespace

// Flags pass nullptr where the other options name the destination of their word, and give the bool
// as an extra argument.
MyArgParse::MyArgParse(ErrorChannel &channel) : GeneratorArgParse(channel, "defgen", usageText)
{
  addOption("-bitband", NextWord, 1, &MyArgParse::bitBand);
  addOption("-defprefixstring", NextWord, 1, &definitionPrefix);
  addOption("-excludebitfield", NextWord, 1, &excludeBitFieldPattern);
  addOption("-excludebitfield2", NextWord, 1, &MyArgParse::excludeRegister);
  addOption("-fixdefs", Flag, 1, nullptr, &fixDefinitions);
  addOption("-nobitfields", Flag, 1, nullptr, &noBitFields);
  addOption("-noprependreg", Flag, 1, nullptr, &noPrependRegister);
  addOption("-singlebitfieldnames", Flag, 1, nullptr, &singleBitFieldNames);
  addOption("-prependreggroup", Flag, 1, nullptr, &prependRegisterGroup);
  addOption("-regbaseoffs", Flag, 1, nullptr, &registerBaseOffsets);
  addOption("-regbasestring", NextWord, 1, &registerBaseSuffix);
  addOption("-regoffsetstring", NextWord, 1, &registerOffsetSuffix);
  addOption("-regstring", NextWord, 1, &registerSuffix);
}

// Appends, so several registers can be excluded by repeating the option. The writer compares these
// with the names in the map, before any repair by -fixdefs.
void MyArgParse::excludeRegister(const char *, const char *value)
{
  excludeBitFieldRegisters << QString::fromUtf8(value);
}

void MyArgParse::bitBand(const char *, const char *value)
{
  // Base 0 lets strtoul read the usual C forms: 0x40000000 is hexadecimal, a leading 0 means
  // octal, anything else is decimal.
  bitBandBase = uint32_t(strtoul(value, nullptr, 0));
  // The writer uses this size twice: as the length of the range that gets aliases and as the
  // distance from the base to them.
  bitBandSize = 0x2000000;
}
