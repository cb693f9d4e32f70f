#include "ARMSimulatorBreakpoint.h"

ARMSimulatorBreakpoint::ARMSimulatorBreakpoint(uint32_t address, uint32_t length, uint32_t data,
                                               uint32_t dataMask, int count, int flags)
    : ARMRangedBreakpoint(address, length, data, dataMask, count, flags)
{
}

ARMSimulatorBreakpoint::~ARMSimulatorBreakpoint() = default;

void ARMSimulatorBreakpoint::lift()
{
}

bool ARMSimulatorBreakpoint::isSetAt(uint32_t) const
{
  return false;
}

bool ARMSimulatorBreakpoint::matchesAccess(uint32_t address, uint32_t value, uint32_t size, bool isRead) const
{
  // The simulator's interface is const; counting hits is this breakpoint's
  // own bookkeeping.
  return const_cast<ARMSimulatorBreakpoint *>(this)->matchesDataAccess(address, value, int(size), isRead);
}
