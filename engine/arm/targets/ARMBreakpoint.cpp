#include "ARMBreakpoint.h"

ARMBreakpoint::ARMBreakpoint(int count, int flags)
{
  hitsRemaining = count;
  hitCount = count;
  flagWord = flags;
}

ARMBreakpoint::~ARMBreakpoint() = default;

int ARMBreakpoint::remainingCount() const
{
  return hitsRemaining;
}

bool ARMBreakpoint::isPermanent() const
{
  return (flagWord & permanent) != 0;
}

int ARMBreakpoint::flags() const
{
  return flagWord;
}
