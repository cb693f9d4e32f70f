#pragma once

#include <QString>

// Why a solution file could not be read: the file as the reader knew it,
// the message (its leading blank belongs to it: " does not exist"), and for
// failures the XML parser located, the 1-based line.  A few failures of
// opening a solution carry a detail instead (the project or template the
// message is about).
class SolutionLoadError
{
public:
  SolutionLoadError(const QString &fileName, const QString &message)
    : fileName(fileName), message(message)
  {
  }
  SolutionLoadError(const QString &fileName, const QString &message, int line)
    : fileName(fileName), located(true), message(message), line(line)
  {
  }

  // The whole text as one line: the file name and the message, the detail
  // after them when there is one.
  QString text() const;

  QString fileName;
  bool located = false;
  QString message;
  QString detail;
  int line = 0;
  int column = 0;
};
