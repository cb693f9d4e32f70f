#pragma once

#include <QString>

// Thrown by the front end when a breakpoint request cannot be met; the
// target layer reports it to the user as its own breakpoint failure.
class BreakpointRequestFailure
{
public:
  explicit BreakpointRequestFailure(const QString &message) : text(message) {}
  const QString &message() const { return text; }

private:
  QString text;
};
