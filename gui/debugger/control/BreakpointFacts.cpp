/*
 * Reads facts from a breakpoint by casting it to ARMBreakpoint, and answers with fixed neutral
 * values where the cast fails. Whether it is set comes from the base class, so that works for
 * other kinds too.
 */
#include "BreakpointFacts.h"

#include "ARMBreakpoint.h"

namespace
{
// A dynamic_cast of null gives null, so callers need no null check of their own before asking.
const ARMBreakpoint *arm(const DebuggerBreakpoint *b) { return dynamic_cast<const ARMBreakpoint *>(b); }
} // namespace

namespace BreakpointFacts
{
bool isSet(const DebuggerBreakpoint *b) { return b && b->enabled != 0; }

QString message(const DebuggerBreakpoint *b)
{
  if (!b)
    return QStringLiteral("No breakpoint");
  return isSet(b) ? QString() : QStringLiteral("Breakpoint not set");
}

int currentCount(const DebuggerBreakpoint *b)
{
  if (const ARMBreakpoint *a = arm(b))
    return a->remainingCount();
  return b ? b->hitsRemaining : 0;
}

QString description(const DebuggerBreakpoint *b)
{
  if (const ARMBreakpoint *a = arm(b))
    return QString::fromStdString(a->description());
  return QString();
}

QString addressText(const DebuggerBreakpoint *b)
{
  if (const ARMBreakpoint *a = arm(b))
    return QString::fromStdString(a->addressText());
  return QString();
}

uint32_t size(const DebuggerBreakpoint *b)
{
  if (const ARMBreakpoint *a = arm(b))
    return a->length();
  return 0;
}

uint32_t address(const DebuggerBreakpoint *b)
{
  if (const ARMBreakpoint *a = arm(b))
    return a->address();
  // Zero can be a real address on ARM, so the highest value stands for "unknown".
  return 0xFFFFFFFFu;
}

bool isPermanent(const DebuggerBreakpoint *b)
{
  if (const ARMBreakpoint *a = arm(b))
    return a->isPermanent();
  return false;
}

void refresh(DebuggerBreakpoint *) {}
} // namespace BreakpointFacts
