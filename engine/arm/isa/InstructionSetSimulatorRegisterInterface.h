// The register side of the instruction-set simulator core: every register,
// status field and PC access that an executing instruction makes.
#ifndef MORVALEN_INSTRUCTIONSETSIMULATORREGISTERINTERFACE_H
#define MORVALEN_INSTRUCTIONSETSIMULATORREGISTERINTERFACE_H

#include <cstdint>

class InstructionSetSimulatorRegisterInterface
{
public:
  virtual ~InstructionSetSimulatorRegisterInterface() = default;

  // index 0-15 r0-r15, 16 CPSR, 17 SPSR of the current mode.  banked = 1
  // reads the copy visible in the current mode, 0 the user-mode copy.
  // Index 15 yields the architectural PC (instruction + 8 ARM, + 4 Thumb).
  virtual uint32_t readRegister(uint32_t index, uint32_t banked) = 0;
  // Index 15 branches without changing the instruction set state.
  virtual void writeRegister(uint32_t index, uint32_t value, uint32_t banked) = 0;
  virtual uint32_t readCPSR() = 0;
  virtual void writeCPSR(uint32_t value) = 0;
  virtual void restoreCPSR() = 0;
  virtual void alignPC() = 0;
  virtual int currentMode() = 0;
  virtual uint32_t readSPSR(int mode) = 0;
  virtual void writeSPSR(int mode, uint32_t value) = 0;
  virtual uint32_t flagN() = 0;
  virtual uint32_t flagZ() = 0;
  virtual uint32_t flagC() = 0;
  virtual uint32_t flagV() = 0;
  virtual uint32_t isThumb() = 0;
  virtual uint32_t flagQ() = 0;
  virtual uint32_t flagsGE() = 0;
  virtual uint32_t isBigEndianData() = 0;
  virtual void setNZ(uint32_t result) = 0;
  virtual void setN(uint32_t on) = 0;
  virtual void setZ(uint32_t on) = 0;
  virtual void setC(uint32_t on) = 0;
  virtual void setV(uint32_t on) = 0;
  virtual void setThumb(uint32_t on) = 0;
  virtual void setQ(uint32_t on) = 0;
  virtual void setGE(uint32_t bits) = 0;
  virtual void setBigEndianData(uint32_t on) = 0;
  // Address of the instruction after the current one (the stored PC).
  virtual uint32_t nextInstructionAddress() = 0;
  virtual uint32_t currentInstructionAddress() = 0;
};

#endif
