// The register file a simulator executes on: 40 raw 32-bit values with the
// classic ARM numbering (all modes and their banked copies) or the
// M-profile numbering, and the current-mode view of r0-r15, CPSR and SPSR.
//
//   ARM state: 0-15 r0-r15, 16 CPSR, 17-23 r8_fiq-r14_fiq, 24 SPSR_fiq,
//   25-27 r13/r14/SPSR svc, 28-30 abt, 31-33 irq, 34-36 und, 37-39 mon.
//   M profile: 0-15, 16 xPSR, 17 MSP, 18 PSP, 19 CONTROL:FAULTMASK:BASEPRI:
//   PRIMASK, 20 MSP_NS, 21 PSP_NS, 22 MSP_S, 23 PSP_S, 24-27 stack limits,
//   28 and 29 the Secure and Non-secure copies of register 19.
#ifndef MORVALEN_ARMSIMULATORREGISTERFILE_H
#define MORVALEN_ARMSIMULATORREGISTERFILE_H

#include <cstdint>

class ARMSimulatorRegisterFile
{
public:
  enum { count = 40 };

  explicit ARMSimulatorRegisterFile(bool armState);

  bool hasARMState() const { return armState; }
  int currentMode() const { return armState ? (int)(value[16] & 0x1F) : 16; }
  // Raw register number of logical register r (0-17) in the current mode;
  // -1 for the SPSR of a mode that has none.
  int bankedIndex(uint32_t r) const;
  uint32_t registerValue(uint32_t r) const;
  void setRegisterValue(uint32_t r, uint32_t v);
  bool isThumbState() const { return armState ? (value[16] & 0x20) != 0 : true; }

  uint32_t value[count];

private:
  bool armState;
};

#endif
