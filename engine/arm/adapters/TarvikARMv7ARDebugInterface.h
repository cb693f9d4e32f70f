// TarvikARMv7ARDebugInterface: the Cortex-A/R debug interface on the
// native engine: the ARMv7 debug registers reached through the ADIv5
// debug port and the access port that holds the core's debug block.
#ifndef MORVALEN_TARVIKARMV7ARDEBUGINTERFACE_H
#define MORVALEN_TARVIKARMV7ARDEBUGINTERFACE_H

#include "ARMv7ARDebugInterface.h"
#include "TarvikADIv5DebugInterface.h"

class TarvikARMv7ARDebugInterface : public TarvikADIv5DebugInterface, public ARMv7ARDebugInterface
{
public:
  // state is not owned.
  TarvikARMv7ARDebugInterface(ARMDState *state, TarvikADIv5DebugInterface::Host adiHost,
                              ARMv7ARDebugInterface::Host host);
  // The debug port connect, then the core's identification.
  void connect(bool open, bool assertReset);
  TarvikADIv5DebugInterface &port() { return *this; }
  uint32_t idcode() override { return TarvikADIv5DebugInterface::idcode(); }
  void setNTRST(int level) override { armdState->operations.ARMD_setNTRST(armdState, level); }
  void resetDebugInterface() override { armdState->operations.ARMD_resetDebugPort(armdState); }
  void runTestIdle() override { armdState->operations.ARMD_runTestIdle(armdState); }
  ARMv7ARDebugInterface &core() { return *this; }
};

#endif
