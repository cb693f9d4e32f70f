#pragma once
// The standard scanner with the keywords of Java.

#include "CodeEditStandardParser.h"

class CodeEditJavaParser : public CodeEditStandardParser {
public:
  CodeEditJavaParser();
  static const QStringList &keywords();
};
