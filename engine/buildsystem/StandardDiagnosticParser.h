#pragma once

#include "DiagnosticParser.h"

// The parser of external tools' output: a position (an absolute or "./"
// file name, a colon, a line and a column) and the keyword forms.
class StandardDiagnosticParser : public DiagnosticParser
{
public:
  int parse(const QString &line, Bookmark &result, bool fromStandardError) override;
};
