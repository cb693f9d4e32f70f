#pragma once
// A named group of the breakpoint list; the exception groups hold the
// processor exceptions the debugger offers.

#include "BreakpointEntry.h"

#include <QString>

#include <memory>
#include <vector>

class BreakpointGroup
{
public:
  explicit BreakpointGroup(const QString &name, bool exceptionGroup = false)
    : name(name), exceptionGroup(exceptionGroup)
  {
  }

  QString name;
  bool exceptionGroup = false;
  bool hidden = false;
  std::vector<std::unique_ptr<BreakpointEntry>> entries;
};
