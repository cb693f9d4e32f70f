#pragma once

#include "ARMRangedBreakpoint.h"

// A trace action (include, exclude, start, stop) on an address range: the
// ETM's comparators do the work, so setting and clearing it in the target
// do nothing and the target never reports it as set or hit.
class ARMETMTracepoint : public ARMRangedBreakpoint
{
public:
  using ARMRangedBreakpoint::ARMRangedBreakpoint;

  void apply() override {}
  void lift() override {}
  bool isSetAt(uint32_t) const override { return false; }
  bool shouldStop(uint32_t, bool &ignoredOut) override
  {
    ignoredOut = false;
    return false;
  }
  bool isPermanent() const override { return false; }
};
