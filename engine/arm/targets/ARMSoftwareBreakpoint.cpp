#include "ARMSoftwareBreakpoint.h"

#include "ARMDebugInterface.h"

ARMSoftwareBreakpoint::ARMSoftwareBreakpoint(ARMPendingFlashWriteList *pending, ARMDebugInterface *debugInterface,
                                             uint32_t address, uint32_t length, uint32_t data, uint32_t dataMask,
                                             int count, int flags)
    : ARMRangedBreakpoint(address, length, data, dataMask, count, flags), debug(debugInterface),
      pendingWrites(pending)
{
  inFlash = debug && debug->isReadOnlyMemory(address, isARMState() ? 4 : 2);
  if (inFlash && pendingWrites) {
    for (auto it = pendingWrites->begin(); it != pendingWrites->end(); ++it) {
      if (it->address == address) {
        inserted = true;
        savedInstruction = it->value;
        pendingWrites->erase(it);
        break;
      }
    }
  }
}

ARMSoftwareBreakpoint::~ARMSoftwareBreakpoint() = default;

void ARMSoftwareBreakpoint::apply()
{
}

void ARMSoftwareBreakpoint::lift()
{
  remove();
}

bool ARMSoftwareBreakpoint::isSetAt(uint32_t address) const
{
  return inserted && address == rangeAddress;
}

uint32_t ARMSoftwareBreakpoint::readInstruction() const
{
  return isARMState() ? debug->peekWord(rangeAddress) : debug->readHalfword(rangeAddress) & 0xFFFFu;
}

void ARMSoftwareBreakpoint::insert()
{
  if (inserted || !debug)
    return;
  savedInstruction = readInstruction();
  if (inFlash) {
    if (pendingWrites)
      pendingWrites->push_back({rangeAddress, isARMState() ? 4u : 2u, breakpointWord()});
  } else {
    debug->writeBreakpointInstruction(rangeAddress, breakpointWord(), isARMState());
  }
  inserted = true;
}

void ARMSoftwareBreakpoint::remove()
{
  if (!inserted || !debug)
    return;
  if (inFlash) {
    if (pendingWrites)
      pendingWrites->push_back({rangeAddress, isARMState() ? 4u : 2u, savedInstruction});
  } else {
    debug->writeBreakpointInstruction(rangeAddress, savedInstruction, isARMState());
  }
  inserted = false;
}

void ARMSoftwareBreakpoint::recheck()
{
  if (!inserted || inFlash || !debug)
    return;
  const uint32_t found = readInstruction();
  if (found != breakpointWord()) {
    debug->writeBreakpointInstruction(rangeAddress, breakpointWord(), isARMState());
    savedInstruction = found;
  }
}

void ARMSoftwareBreakpoint::info(uint32_t &address, uint32_t &size, uint32_t &saved) const
{
  address = rangeAddress;
  size = isARMState() ? 4 : 2;
  saved = savedInstruction;
}
