/*
 * Answers the register window's requests with word reads and writes at memory addresses of the
 * target. describe() reports which trace units are present, while the read and write methods turn
 * a component and register index into an address through addressOf(). Each call asks
 * debugInterface_ for the interface again instead of storing it, so a change of target takes
 * effect at the next call.
 */
#include "CoreSightETMRegisterAccess.h"

#include "ARMv7MDebugInterface.h"
#include "DebuggerBreakpointFailure.h"
#include "HException.h"

bool CoreSightETMRegisterAccess::describe(ETMTargetDescription &d)
{
  ARMv7MDebugInterface *debug = debugInterface_ ? debugInterface_() : nullptr;
  if (!debug)
    return false;
  // Starting from a fresh description keeps facts about an earlier target out; whatever is not set
  // below keeps its default.
  d = ETMTargetDescription();
  d.debug = ETMTargetDescription::ARMv7M;
  d.coreSight = true;
  d.hasETM = debug->etmBase != 0;
  if (d.hasETM) {
    d.etm.version = debug->etmVersion;
    d.etm.ccr = debug->etmCCR;
    d.etm.ccer = debug->etmCCER;
    d.etm.idr = debug->etmIDR;
    d.etm.scr = debug->etmSCR;
    // The M-profile ETMs trace instructions only.
    d.etm.dataTracing = false;
    d.etm.synchronisationFixed = !debug->syncFrequencyWidened;
  }
  d.hasTraceBuffer = debug->etbBase != 0;
  d.hasFunnel = debug->funnelBase != 0;
  d.hasTPIU = debug->tpiuBase != 0;
  d.hasITM = debug->itmBase != 0;
  uint32_t word = 0;
  // The two control words size the comparator lists in ETMRegisterModel. A failed read leaves the
  // default in place and does not make describe() fail.
  if (readRegister(CoreDebugComponent, 0xE0001000u, word))
    d.dwtCtrl = word;
  if (readRegister(CoreDebugComponent, 0xE0002000u, word))
    d.fpCtrl = word;
  return true;
}

uint32_t CoreSightETMRegisterAccess::addressOf(ARMv7MDebugInterface *debug, int component, uint32_t index) const
{
  switch (component) {
  case CoreDebugComponent: return index;
  // Registers are words, so index 192 lies at base + 0x300. A zero base means the unit is absent
  // and gives address 0, which the callers refuse.
  case ETMUnitComponent: return debug->etmBase ? debug->etmBase + 4 * index : 0;
  case TraceBufferComponent: return debug->etbBase ? debug->etbBase + 4 * index : 0;
  case ITMComponent: return debug->itmBase ? debug->itmBase + 4 * index : 0;
  case FunnelComponent: return debug->funnelBase ? debug->funnelBase + 4 * index : 0;
  case TPIUComponent: return debug->tpiuBase ? debug->tpiuBase + 4 * index : 0;
  default: return 0;
  }
}

bool CoreSightETMRegisterAccess::readRegister(int component, uint32_t index, uint32_t &value)
{
  ARMv7MDebugInterface *debug = debugInterface_ ? debugInterface_() : nullptr;
  const uint32_t address = debug ? addressOf(debug, component, index) : 0;
  if (!address)
    return false;
  try {
    // If readWord throws, the assignment is not reached and value keeps what the caller had in it.
    value = debug->readWord(address);
    return true;
  } catch (const HException &) {
    return false;
  } catch (const DebuggerBreakpointFailure &) {
    return false;
  }
}

void CoreSightETMRegisterAccess::writeRegister(int component, uint32_t index, uint32_t value)
{
  ARMv7MDebugInterface *debug = debugInterface_ ? debugInterface_() : nullptr;
  const uint32_t address = debug ? addressOf(debug, component, index) : 0;
  if (!address)
    return;
  // The method has no result, so a write that fails with one of these two exceptions is dropped
  // silently.
  try {
    debug->writeWord(address, value);
  } catch (const HException &) {
  } catch (const DebuggerBreakpointFailure &) {
  }
}
