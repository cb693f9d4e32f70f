// A data breakpoint as the simulator checks it on every data access.  The
// target side's breakpoint kind implements the test; the simulator only
// asks and records the hits.
#ifndef MORVALEN_SIMULATORDATABREAKPOINT_H
#define MORVALEN_SIMULATORDATABREAKPOINT_H

#include <cstdint>

class SimulatorDataBreakpoint
{
public:
  virtual ~SimulatorDataBreakpoint() = default;
  // size 1, 2 or 4; isRead true for loads.
  virtual bool matchesAccess(uint32_t address, uint32_t value, uint32_t size, bool isRead) const = 0;
};

#endif
