/*
 * Ties breakpoint objects to the comparators of a Cortex-M debug interface. The interface reserves
 * a comparator and constructs the object; apply() then programs the hardware and lift() disables
 * it, both keeping the applied flag in step. Destruction gives the reservation back. For data
 * breakpoints, shouldStop() decides after a halt whether a match counts as a stop.
 */
#include "ARMv7MBreakpoint.h"

#include "ARMv7MDebugInterface.h"

ARMv7MBreakpoint::ARMv7MBreakpoint(ARMv7MDebugInterface *debugInterface, int comparator, uint32_t address,
                                   uint32_t length, uint32_t data, uint32_t dataMask, int count, int flags)
    : ARMRangedBreakpoint(address, length, data, dataMask, count, flags), debug(debugInterface),
      comparatorNumber(comparator)
{
}

ARMv7MInstructionBreakpoint::ARMv7MInstructionBreakpoint(ARMv7MDebugInterface *debugInterface, int comparator,
                                                         uint32_t address, int count, int flags)
    : ARMv7MBreakpoint(debugInterface, comparator, address, 2, 0, 0xFFFFFFFFu, count, flags)
{
}

ARMv7MInstructionBreakpoint::~ARMv7MInstructionBreakpoint()
{
  // Only the reservation is dropped here and no register is written, so lift() has to come first
  // if the comparator is still armed.
  debug->releaseComparator(true, comparatorNumber, false, false);
}

void ARMv7MInstructionBreakpoint::apply()
{
  debug->enableFPBComparator(comparatorNumber, rangeAddress);
  applied = true;
}

void ARMv7MInstructionBreakpoint::lift()
{
  debug->disableFPBComparator(comparatorNumber, rangeAddress);
  applied = false;
}

ARMv7MDataBreakpoint::ARMv7MDataBreakpoint(ARMv7MDebugInterface *debugInterface, int comparator, uint32_t dwtBase,
                                           uint32_t address, uint32_t length, uint32_t maskBits_,
                                           uint32_t function, uint32_t dataMask, uint32_t dataValue, int count,
                                           int flags, bool mtbDwt)
    : ARMv7MBreakpoint(debugInterface, comparator, address, length, dataValue, dataMask, count, flags),
      base(dwtBase), maskBits(maskBits_), functionCode(function), valueMask(dataMask), value(dataValue),
      onMtbDwt(mtbDwt)
{
}

ARMv7MDataBreakpoint::~ARMv7MDataBreakpoint()
{
  // The interface keeps a plain pointer to each tracepoint, which would dangle after this.
  if (tracepoint)
    debug->forgetTracepoint(this);
  debug->releaseComparator(false, comparatorNumber, usesDataValue(), onMtbDwt);
}

void ARMv7MDataBreakpoint::apply()
{
  debug->setDWTComparator(base, comparatorNumber, rangeAddress, maskBits, functionCode, valueMask, value);
  applied = true;
}

void ARMv7MDataBreakpoint::lift()
{
  debug->clearDWTComparator(base, comparatorNumber, valueMask);
  applied = false;
}

bool ARMv7MDataBreakpoint::shouldStop(uint32_t, bool &ignoredOut)
{
  ignoredOut = false;
  if (tracepoint)
    return false;
  // With a data value the match shows up in comparator 1, not in the one holding the address.
  if (!applied || !debug->dwtMatched(base, usesDataValue() ? 1 : comparatorNumber))
    return false;
  if (hitCount == 0)
    return true;
  if (hitsRemaining != 0) {
    --hitsRemaining;
    ignoredOut = true;
    return false;
  }
  // Reloads the countdown: with hitCount 2, the next two matches are ignored and the third stops.
  hitsRemaining = hitCount;
  return true;
}
