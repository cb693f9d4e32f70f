// Thrown when a breakpoint, watchpoint or tracepoint cannot be set; carries
// the reason shown to the user ("Not enough hardware breakpoints").
#ifndef MORVALEN_DEBUGGERBREAKPOINTFAILURE_H
#define MORVALEN_DEBUGGERBREAKPOINTFAILURE_H

#include <string>

class DebuggerBreakpointFailure
{
public:
  explicit DebuggerBreakpointFailure(const std::string &reason);
  const char *text() const { return message.c_str(); }

  std::string message;
};

#endif
