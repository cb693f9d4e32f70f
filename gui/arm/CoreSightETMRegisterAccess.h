#pragma once
// The ETM registers window's access to a CoreSight ARMv7-M core through its
// debug interface: the core debug registers by address, the ETM, the trace
// buffer, ITM, funnel and TPIU by their bases as the ROM table named them.

#include "ETMWindow.h"

#include <functional>

class ARMv7MDebugInterface;

class CoreSightETMRegisterAccess : public ETMRegisterAccess
{
public:
  // The current target's debug interface, null without one.
  explicit CoreSightETMRegisterAccess(std::function<ARMv7MDebugInterface *()> debugInterface)
    : debugInterface_(std::move(debugInterface))
  {
  }

  bool describe(ETMTargetDescription &description) override;
  bool readRegister(int component, uint32_t index, uint32_t &value) override;
  void writeRegister(int component, uint32_t index, uint32_t value) override;

private:
  // The address of register index of the component, 0 when it has none.
  uint32_t addressOf(ARMv7MDebugInterface *debug, int component, uint32_t index) const;

  std::function<ARMv7MDebugInterface *()> debugInterface_;
};
