// The breakpoint kind of the simulator target: a ranged breakpoint that is
// never written into target memory.  The simulator checks the execution
// breakpoints against the PC and asks the data breakpoints about every
// data access.
#ifndef MORVALEN_ARMSIMULATORBREAKPOINT_H
#define MORVALEN_ARMSIMULATORBREAKPOINT_H

#include "ARMRangedBreakpoint.h"
#include "SimulatorDataBreakpoint.h"

class ARMSimulatorBreakpoint : public ARMRangedBreakpoint, public SimulatorDataBreakpoint
{
public:
  ARMSimulatorBreakpoint(uint32_t address, uint32_t length, uint32_t data, uint32_t dataMask, int count,
                         int flags);
  ~ARMSimulatorBreakpoint() override;

  void lift() override;
  bool isSetAt(uint32_t address) const override;
  // The data match of ARMRangedBreakpoint (it advances the hit count).
  bool matchesAccess(uint32_t address, uint32_t value, uint32_t size, bool isRead) const override;
};

#endif
