#pragma once

#include "DiagnosticParser.h"

#include <QRegularExpression>

// Reads the STAPL player's error lines, "path(line): error: message", into an
// error bookmark at the file and line.
class STAPLDiagnosticParser : public DiagnosticParser
{
public:
  STAPLDiagnosticParser();

  int parse(const QString &line, Bookmark &result, bool fromStandardError = false) override;

private:
  QRegularExpression expression_;
};
