#pragma once
// Ombrel BASIC: line numbers, keywords in any case, strings, apostrophe and
// REM comments.  No state.

#include "CodeEditColourParser.h"

class CodeEditOmbrelParser : public CodeEditColourParser {
public:
  CodeEditOmbrelParser();
  // Uses the caller's keyword list (upper case), which must outlive the parser.
  explicit CodeEditOmbrelParser(const QStringList *keywords);
  static const QStringList &keywords();

  unsigned short *parseLine(const unsigned short *text, unsigned short *out, int *depth) override;

private:
  const QStringList *keywords_;
};
