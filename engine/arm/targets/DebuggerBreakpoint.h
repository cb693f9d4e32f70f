// The base of every breakpoint of the debugger: its enabled state, the
// condition text and the hit counting fields.
#ifndef MORVALEN_DEBUGGERBREAKPOINT_H
#define MORVALEN_DEBUGGERBREAKPOINT_H

#include <string>

class DebuggerBreakpoint
{
public:
  DebuggerBreakpoint();
  virtual ~DebuggerBreakpoint();

  int enabled = 1;
  unsigned char flagByte = 1;
  std::string expression;
  int hitsRemaining = 0; // hits still to ignore
  int hitCount = 0;      // 0: stop at every hit
  int flagWord = 0;
  int reserved1 = 0;
  int reserved2 = 0;
};

#endif
