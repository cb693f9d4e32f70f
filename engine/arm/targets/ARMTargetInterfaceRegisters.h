// An ARM register set used as a cache in front of a core's debug
// interface.  Without a debug interface (the simulators) it is a plain
// register set.
#ifndef MORVALEN_ARMTARGETINTERFACEREGISTERS_H
#define MORVALEN_ARMTARGETINTERFACEREGISTERS_H

#include "ARMRegisters.h"

class ARMDebugInterface;

class ARMTargetInterfaceRegisters : public ARMRegisters
{
public:
  explicit ARMTargetInterfaceRegisters(ARMDebugInterface *debugInterface = nullptr);
  ARMTargetInterfaceRegisters(const ARMTargetInterfaceRegisters &other) = default;
  ARMTargetInterfaceRegisters &operator=(const ARMTargetInterfaceRegisters &other) = default;
  ~ARMTargetInterfaceRegisters() override;

  // Asks the debug interface to bring the register into the cache first.
  uint32_t readRegister(int number) override;
  // Stores the value and passes it to the debug interface.
  void writeRegister(int number, uint32_t value) override;

  ARMDebugInterface *debugInterface() const { return backing; }
  void setDebugInterface(ARMDebugInterface *debugInterface) { backing = debugInterface; }

private:
  ARMDebugInterface *backing; // not owned
};

#endif
