#pragma once
// VHDL and BSDL: reserved words (lower case, exact), "--" comments,
// numbers, punctuation, strings and character literals, and the attribute
// tick after a name.  States: 0, or 34 / 39 inside a string continued by a
// backslash.

#include "CodeEditColourParser.h"

class CodeEditVHDLParser : public CodeEditColourParser {
public:
  CodeEditVHDLParser();
  unsigned short *parseLine(const unsigned short *text, unsigned short *out, int *depth) override;
};
