// TarvikARMv7MDebugInterface: the Cortex-M debug interface on the native
// engine: the ADIv5 layer reaches the core's debug registers and memory
// through the engine's MEM-AP operations; connect brings up the debug port
// before the Cortex-M identification.
#ifndef MORVALEN_TARVIKARMV7MDEBUGINTERFACE_H
#define MORVALEN_TARVIKARMV7MDEBUGINTERFACE_H

#include "ARMv7MDebugInterface.h"
#include "TarvikADIv5DebugInterface.h"

// The ADIv5 layer comes first so that it exists when the Cortex-M part is
// given it as its memory access port.
class TarvikARMv7MDebugInterface : public TarvikADIv5DebugInterface, public ARMv7MDebugInterface
{
public:
  TarvikARMv7MDebugInterface(ARMDState *state, ARMv7MDebugInterface::Host host,
                             TarvikADIv5DebugInterface::Host adiHost);
  // The debug port and access ports, then the core.
  void connect(bool open, bool assertReset);
  bool peekFlashWorkaround = false;
};

#endif
