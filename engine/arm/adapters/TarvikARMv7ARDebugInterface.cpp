#include "TarvikARMv7ARDebugInterface.h"

TarvikARMv7ARDebugInterface::TarvikARMv7ARDebugInterface(ARMDState *state, TarvikADIv5DebugInterface::Host adiHost,
                                                         ARMv7ARDebugInterface::Host host)
    : adi(std::make_unique<TarvikADIv5DebugInterface>(state, std::move(adiHost))),
      debug(std::make_unique<ARMv7ARDebugInterface>(adi.get(), std::move(host)))
{
}

void TarvikARMv7ARDebugInterface::connect(bool open, bool assertReset)
{
  adi->connect(open, assertReset);
  if (open)
    debug->identify(true);
}
