#include "TarvikARMv7ARDebugInterface.h"

TarvikARMv7ARDebugInterface::TarvikARMv7ARDebugInterface(ARMDState *state, TarvikADIv5DebugInterface::Host adiHost,
                                                         ARMv7ARDebugInterface::Host host)
    : TarvikADIv5DebugInterface(state, std::move(adiHost)), ARMv7ARDebugInterface(this, std::move(host))
{
}

void TarvikARMv7ARDebugInterface::connect(bool open, bool assertReset)
{
  TarvikADIv5DebugInterface::connect(open, assertReset);
  if (open)
    ARMv7ARDebugInterface::identify(true);
}
