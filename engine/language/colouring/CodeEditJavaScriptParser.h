#pragma once
// The standard scanner with the keywords of JavaScript.

#include "CodeEditStandardParser.h"

class CodeEditJavaScriptParser : public CodeEditStandardParser {
public:
  CodeEditJavaScriptParser();
  static const QStringList &keywords();
};
