#pragma once

#include "DiagnosticParser.h"

// The parser of the builders: GCC, the GNU linker and the IAR compiler,
// assembler and linker (chosen by the program name).  Function and scope
// context lines are noise; include chains and "first defined here" give
// location-only rows.
class GCCDiagnosticParser : public DiagnosticParser
{
public:
  int parse(const QString &line, Bookmark &result, bool fromStandardError) override;
  bool isNoise(const QString &line) override;

private:
  struct Position
  {
    QString file;
    int line = -1;
    int column = -1;
    int end = 0; // the index after the last character the scan used
  };
  // The first word beginning with "/", "./" or "..", up to the colon after
  // it, with the line and column numbers that follow.
  static bool scanPosition(const QString &text, Position &position);
  // A position in text, or in directory + "/" + text; the file must exist.
  bool existingPosition(const QString &text, Position &position) const;
  bool isLinker() const;
  int parseIar(const QString &line, Bookmark &result);
};
