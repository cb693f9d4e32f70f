#pragma once
// The standard scanner with the keywords of XC, C with channels, ports and timers.

#include "CodeEditStandardParser.h"

class CodeEditXCParser : public CodeEditStandardParser {
public:
  CodeEditXCParser();
  static const QStringList &keywords();
};
