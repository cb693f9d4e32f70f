#pragma once
// The editor's syntax check of a whole text, registered per file extension.

#include <QString>

class CodeSyntaxChecker {
public:
  virtual ~CodeSyntaxChecker() = default;
  // True when the text is well formed; message, line and column (each may
  // be null) receive the verdict or the error and its place.  Options other
  // than 0 are applied first.
  virtual bool check(const QString &text, QString *message, int *line, int *column, int options) = 0;
  virtual void setOptions(int options) = 0;
};
