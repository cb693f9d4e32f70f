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
  // Reads below 0x20000000 (code and flash) run inside the target's
  // debug-access bracket: the core is stopped for them when it runs.
  bool peekFlashWorkaround = false;
  std::function<void()> beginDebugAccess, endDebugAccess;
  void readMemory(uint32_t address, uint32_t length, uint8_t *buffer) override;
  uint32_t readHalfword(uint32_t address) override;
  uint32_t peekWord(uint32_t address) override;
  // "peek_flash_workaround".
  bool setDebugInterfaceProperty(const QString &name, uint32_t value) override;

private:
  template <class F> auto bracketed(uint32_t address, F f) -> decltype(f());
};

#endif
