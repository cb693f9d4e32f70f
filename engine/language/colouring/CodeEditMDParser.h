#pragma once
// The standard scanner with the keywords of memory descriptions (any case).

#include "CodeEditStandardParser.h"

class CodeEditMDParser : public CodeEditStandardParser {
public:
  CodeEditMDParser();
  static const QStringList &keywords();
};
