#include "TarvikARMv7MDebugInterface.h"

TarvikARMv7MDebugInterface::TarvikARMv7MDebugInterface(ARMDState *state, ARMv7MDebugInterface::Host host,
                                                       TarvikADIv5DebugInterface::Host adiHost)
    : TarvikADIv5DebugInterface(state, std::move(adiHost)), ARMv7MDebugInterface(this, std::move(host))
{
}

void TarvikARMv7MDebugInterface::connect(bool open, bool assertReset)
{
  peekFlashWorkaround = false;
  TarvikADIv5DebugInterface::connect(open, assertReset);
}
