#pragma once

#include <QString>

// Thrown when a breakpoint request cannot be met.
class DebuggerBreakpointFailure
{
public:
  explicit DebuggerBreakpointFailure(const QString &message) : text(message) {}
  const QString &message() const { return text; }

private:
  QString text;
};
