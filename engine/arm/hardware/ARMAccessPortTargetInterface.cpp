/*
 * Hands an already open memory access port to a Cortex-M debug interface, and answers scan-chain
 * operations with an exception. openAdapter has to reject a null port first, because
 * createDebugInterface passes the port on without looking at it.
 */
#include "ARMAccessPortTargetInterface.h"

#include "HException.h"
#include "MemoryAccessPort.h"

ARMAccessPortTargetInterface::ARMAccessPortTargetInterface(MemoryAccessPort *port_,
                                                           TargetInterfaceHelperFunctions *helper_,
                                                           ARMTargetInterfaceHelperFunctions *armHelper)
    : ARMHardwareTargetInterface("access_port", helper_, armHelper), port(port_)
{
}

void ARMAccessPortTargetInterface::openAdapter(bool, bool)
{
  if (!port)
    throw HException("Cannot open target interface: no memory access port");
}

// Core types 13 to 18, 26 and 27 pass; the others get a null pointer.
ARMDebugInterface *ARMAccessPortTargetInterface::createDebugInterface(int debugInterfaceType, int coreType)
{
  // The ADIv5 debug interface of the M-profile cores.
  if (debugInterfaceType != 5 || coreType < 13 || coreType == 19 || coreType == 20 || coreType == 21 ||
      (coreType >= 22 && coreType <= 25) || coreType > 27)
    return nullptr;
  return new ARMv7MDebugInterface(port, debugHost());
}

void ARMAccessPortTargetInterface::noScans()
{
  throw HException("JTAG scans are not available on this target interface");
}
