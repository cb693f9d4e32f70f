/*
 * Hands out the two instruction and two data breakpoint units of an XScale core and programs them
 * through the leaf's debug register access. setHardwareBreakpoint reserves a unit and returns a
 * breakpoint object; apply and lift then write the registers, and the object's destructor gives
 * the unit back. The interface must therefore outlive its breakpoints. Both data units share
 * DBCON, so their modes are kept in a shadow word.
 */
#include "ARMXScaleDebugInterface.h"

#include "DebuggerBreakpointFailure.h"

ARMXScaleBreakpoint::ARMXScaleBreakpoint(ARMXScaleDebugInterface *d, int unit, int m, uint32_t address,
                                         uint32_t length, int count, int flags)
    : ARMRangedBreakpoint(address, length, 0, 0xFFFFFFFFu, count, flags), debug(d), unitNumber(unit), mode(m)
{
}

// Only frees the reservation and writes no register, so lift has to come first if the breakpoint
// is applied.
ARMXScaleBreakpoint::~ARMXScaleBreakpoint() { debug->releaseUnit(mode < 0, unitNumber); }

void ARMXScaleBreakpoint::apply()
{
  if (mode < 0)
    debug->writeDebugControl(ARMXScaleDebugInterface::IBCR0 + unitNumber, rangeAddress | 1u);
  else
    debug->setDataBreakpoint(unitNumber, rangeAddress, mode);
  applied = true;
}

void ARMXScaleBreakpoint::lift()
{
  if (mode < 0)
    debug->writeDebugControl(ARMXScaleDebugInterface::IBCR0 + unitNumber, 0);
  else
    debug->clearDataBreakpoint(unitNumber);
  applied = false;
}

ARMXScaleBreakpoint *ARMXScaleDebugInterface::setHardwareBreakpoint(uint32_t address, uint32_t length, uint32_t,
                                                                    uint32_t dataMask, int count, int flags)
{
  if (dataMask != 0xFFFFFFFFu)
    throw DebuggerBreakpointFailure("Data value match breakpoints not supported");
  const bool instruction = flags & 0x4;
  uint32_t &used = instruction ? usedInstructionBreakpoints : usedDataBreakpoints;
  // Takes the lowest free unit. The bit is set only after the checks, so a failure leaves the
  // reservations unchanged.
  const int unit = !(used & 1) ? 0 : !(used & 2) ? 1 : -1;
  if (unit < 0)
    throw DebuggerBreakpointFailure("Not enough hardware breakpoints");
  int mode = -1;
  if (!instruction) {
    const bool read = flags & 0x8, write = flags & 0x10;
    mode = read && write ? 2 : read ? 3 : write ? 1 : 0;
  }
  used |= 1u << unit;
  return new ARMXScaleBreakpoint(this, unit, mode, address, length, count, flags);
}

void ARMXScaleDebugInterface::releaseUnit(bool instruction, int unit)
{
  (instruction ? usedInstructionBreakpoints : usedDataBreakpoints) &= ~(1u << unit);
}

void ARMXScaleDebugInterface::clearHardwareBreakpointState()
{
  usedInstructionBreakpoints = usedDataBreakpoints = 0;
  shadow = 0;
}

void ARMXScaleDebugInterface::setDataBreakpoint(int unit, uint32_t address, int mode)
{
  // The address goes in before the mode, so a unit that was off is not enabled with an old
  // address. Mode 3 on unit 1 puts 0xC in the shadow and keeps unit 0's bits.
  writeDebugControl(DBR0 + unit, address);
  shadow = (shadow & ~(3u << (2 * unit))) | (uint32_t(mode) << (2 * unit));
  writeDebugControl(DBCON, shadow);
}

void ARMXScaleDebugInterface::clearDataBreakpoint(int unit)
{
  shadow &= ~(3u << (2 * unit));
  writeDebugControl(DBCON, shadow);
}

bool ARMXScaleDebugInterface::runToAddress(uint32_t address, int timeoutMs)
{
  // Borrows IBCR0 whether or not a breakpoint holds it, and puts the old value back even after a
  // timeout.
  const uint32_t saved = readDebugControl(IBCR0);
  writeDebugControl(IBCR0, address | 1u);
  go();
  const bool reached = waitForDebugState(timeoutMs);
  writeDebugControl(IBCR0, saved);
  return reached;
}

bool ARMXScaleDebugInterface::setProperty(const QString &name, int value)
{
  if (name == QLatin1String("reset_delay"))
    resetDelay = value;
  else if (name == QLatin1String("post_reset_delay"))
    postResetDelay = value;
  else if (name == QLatin1String("post_reset_cycles"))
    postResetCycles = value;
  else if (name == QLatin1String("post_ldic_cycles"))
    postLdicCycles = value;
  else if (name == QLatin1String("sync_exception_vectors"))
    syncExceptionVectors = value != 0;
  else
    return false;
  return true;
}
