#pragma once

#include <QString>
#include <QStringList>

class Bookmark;

// Reads one line of a tool's output and decides whether it is a diagnostic;
// when it is, parse fills the bookmark with the file, line, column, message
// and kind (0 plain position, 1 location only, 2 note, 3 warning, 4 error).
// The command runner sets directory, program and warningsAreErrors before
// each command:
// relative file names are taken against directory, and program (the file
// name of the command's program) selects the line forms of some tools.
class DiagnosticParser
{
public:
  DiagnosticParser();
  virtual ~DiagnosticParser();

  // 0 when the line is not a diagnostic, else non-zero with result filled.
  virtual int parse(const QString &line, Bookmark &result, bool fromStandardError) = 0;
  // A context or banner line: shown as output, never parsed.
  virtual bool isNoise(const QString &line);

  QString directory;
  QString program;
  // The command makes its warnings errors (the linker's --fatal-warnings):
  // a warning that fails the command is reported as the error it is.
  bool warningsAreErrors = false;
  // True for a command line with --fatal-warnings (also as -Wl,...).
  static bool makesWarningsErrors(const QStringList &arguments);

protected:
  // The keyword forms every parser knows ("error: ", "warning: ",
  // "note: " and their capitalised twins); true with message and kind set.
  static bool matchKeyword(const QString &line, QString &message, int &kind);
  static void fill(Bookmark &result, const QString &location, int line, int column,
                   const QString &message, int kind);
  // A relative file name taken against directory.
  QString inDirectory(const QString &file) const;
};
