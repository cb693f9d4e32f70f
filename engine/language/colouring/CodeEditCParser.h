#pragma once
// The standard scanner with the keywords of C and C++, with the compiler extensions of embedded toolchains.

#include "CodeEditStandardParser.h"

class CodeEditCParser : public CodeEditStandardParser {
public:
  CodeEditCParser();
  static const QStringList &keywords();
};
