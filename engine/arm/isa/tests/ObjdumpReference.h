// Running arm-none-eabi-objdump and bringing its text and ours to one form,
// so that only real differences of mnemonic and operands remain.
#ifndef MORVALEN_TEST_OBJDUMPREFERENCE_H
#define MORVALEN_TEST_OBJDUMPREFERENCE_H

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

namespace objdumpref {

struct Line
{
  uint32_t address = 0;
  uint32_t halves[2] = {0, 0}; // ARM: halves[0] is the word
  int count = 0;                // 1 or 2 (Thumb halfwords), 1 for ARM
  std::string text;             // mnemonic and operands as objdump printed them
  std::string comment;          // the text after "@" or ";", if any
  bool arm = false;             // an ARM word (else Thumb)
};

// Runs a command and returns its standard output; empty on failure.
std::string run(const std::string &command);

// The disassembly lines of objdump output (data lines are skipped).
std::vector<Line> parse(const std::string &output, bool arm);
// The ARM and the Thumb lines alike, in objdump's order.
std::vector<Line> parseMixed(const std::string &output);
// kind 0: Thumb lines, 1: ARM lines, 2: both.
std::vector<Line> parseLines(const std::string &output, int kind);

// Our text and objdump's in one form: lower case, single blanks, numbers in
// decimal without "#", register ranges expanded, symbols dropped.  For
// objdump's text, bare branch targets (hexadecimal without "0x") are read as
// hexadecimal.
std::string normalise(const std::string &text, bool fromObjdump);

// Alternative readings of an objdump line that its comment gives: the
// "(mov r0, r0)" form, the "(adr r0, ...)" form and a PC-relative operand
// replaced by the address of the comment.
std::vector<std::string> alternatives(const Line &line);

// The ARM doubleword transfers as objdump writes them, naming only the first
// register of the pair: "ldrd r2, r3, [r0]" becomes "ldrd r2, [r0]".
std::string singleRegisterPairForm(const std::string &normalised);

struct Difference
{
  std::regex ours;
  std::regex theirs;
  std::string reason;
};

// Reads "ours-regex<TAB>objdump-regex<TAB>reason" lines; "#" starts a comment.
std::vector<Difference> readDifferences(const std::string &path);

// The reason of the first listed difference that matches, or "".
std::string listedReason(const std::vector<Difference> &list, const std::string &ours, const std::string &theirs);

} // namespace objdumpref

#endif
