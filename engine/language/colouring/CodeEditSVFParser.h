#pragma once
// Serial Vector Format: commands and state names in any case, data and
// numbers, "!" and "//" comments.  No state.

#include "CodeEditColourParser.h"

class CodeEditSVFParser : public CodeEditColourParser {
public:
  CodeEditSVFParser();
  unsigned short *parseLine(const unsigned short *text, unsigned short *out, int *depth) override;

private:
  QStringList commands_;
  QStringList parameters_;
};
