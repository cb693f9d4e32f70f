#pragma once
// Assembly language: the instruction or directive after a label or the
// indentation, register names, numbers, strings, "/*" comments, ";" and
// "//" line comments and "#" preprocessor lines.  States: 0, 1 inside
// "/*" ... "*/", 34 / 39 inside a string continued by a backslash.

#include "CodeEditColourParser.h"

class CodeEditAssemblyParser : public CodeEditColourParser {
public:
  CodeEditAssemblyParser();
  // Uses the caller's register list, which must outlive the parser.
  explicit CodeEditAssemblyParser(const QStringList *registers);
  static const QStringList &registerNames();

  unsigned short *parseLine(const unsigned short *text, unsigned short *out, int *depth) override;

private:
  const QStringList *registers_;
};
