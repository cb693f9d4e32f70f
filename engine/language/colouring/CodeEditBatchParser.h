#pragma once
// Batch files: a line whose first word (after leading spaces) begins with
// "rem" in any case is a comment as a whole; other lines are scanned by the
// standard scanner with the command words.

#include "CodeEditStandardParser.h"

class CodeEditBatchParser : public CodeEditStandardParser {
public:
  CodeEditBatchParser();
  static const QStringList &keywords();
  unsigned short *parseLine(const unsigned short *text, unsigned short *out, int *depth) override;
};
