#pragma once

#include <QString>

#include <cstdint>

// A breakpoint set through a debugger.  The target layer's kinds say how
// they are shown; the flags word marks a breakpoint the user set (0 = one the
// debugger set for itself).
class DebuggerBreakpoint
{
public:
  virtual ~DebuggerBreakpoint();

  virtual int currentCount() const = 0;
  virtual QString description() const = 0;
  virtual QString addressText() const = 0;
  virtual uint32_t size() const = 0;
  virtual bool isPermanent() const = 0;
  virtual void refresh() = 0;

  uint32_t flags = 1;
};
