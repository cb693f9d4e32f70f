#pragma once
// Markdown, one line at a time: headings, list bullets and emphasis.  It
// never changes the state.

#include "CodeEditColourParser.h"

class CodeEditMarkdownParser : public CodeEditColourParser {
public:
  unsigned short *parseLine(const unsigned short *text, unsigned short *out, int *depth) override;
};
