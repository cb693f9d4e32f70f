// What the core hands to the machine when an instruction raises an
// exception, and the interrupt sampling of the ARM machine.
#ifndef MORVALEN_INSTRUCTIONSETSIMULATOREXCEPTIONINTERFACE_H
#define MORVALEN_INSTRUCTIONSETSIMULATOREXCEPTIONINTERFACE_H

#include <cstdint>

class InstructionSetSimulatorExceptionInterface
{
public:
  virtual ~InstructionSetSimulatorExceptionInterface() = default;
  virtual void breakpoint() = 0;
  virtual void undefinedInstruction() = 0;
  virtual void supervisorCall() = 0;
  virtual void secureMonitorCall() = 0;
  // 0 none, 1 IRQ request, 2 FIQ request.
  virtual int pollInterrupt(uint32_t cycleCount)
  {
    (void)cycleCount;
    return 0;
  }
};

#endif
