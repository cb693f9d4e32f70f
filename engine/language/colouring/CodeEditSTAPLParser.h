#pragma once
// The standard scanner with the keywords of STAPL player scripts.

#include "CodeEditStandardParser.h"

class CodeEditSTAPLParser : public CodeEditStandardParser {
public:
  CodeEditSTAPLParser();
  static const QStringList &keywords();
};
