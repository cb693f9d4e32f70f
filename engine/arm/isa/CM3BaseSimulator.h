// CM3BaseSimulator: the whole simulated Cortex-M machine.  The system
// control space is the processor's internal image (with ITM stimulus
// output and the SysTick current-value register); bit-band aliases are
// mapped onto their words; everything else goes through the memory bridge
// (BaseSimulator) to the memory plug-in.
// A core access that the memory refuses is a fault of the simulated
// machine (MemoryError, or a dropped store and a load of 0 when the run is
// not told to stop on it); it never touches host memory.
#ifndef MORVALEN_CM3BASESIMULATOR_H
#define MORVALEN_CM3BASESIMULATOR_H

#include "BaseSimulator.h"
#include "CM3Simulator.h"

class CM3BaseSimulator : public BaseSimulator, public CM3Simulator
{
public:
  // memory (the plug-in) is not owned and must outlive the machine.
  CM3BaseSimulator(ARMSimulatorMemoryInterface *memory, int architecture, int coreType, bool hasFPU = false,
                   bool hasSecurityExtension = false, bool bigEndian = false);

  // The register file of the bridge, which the processor executes on.
  ARMSimulatorRegisterFile &registerFile;

  // ---- Memory interface of the core ----------------------------------------
  void writeByte(uint32_t address, uint32_t value) override;
  void writeHalfword(uint32_t address, uint32_t value) override;
  void writeWord(uint32_t address, uint32_t value) override;
  uint32_t readByte(uint32_t address) override;
  uint32_t readHalfword(uint32_t address) override;
  uint32_t readWord(uint32_t address) override;

  // ---- Debugger accesses: no data breakpoints, no simulated faults --------
  // A failed read fills with 0xCD and answers false; a failed write throws
  // an HException naming the range.
  bool debugReadMemory(uint32_t address, uint32_t length, uint8_t *buffer) override;
  bool debugWriteMemory(uint32_t address, uint32_t length, const uint8_t *buffer) override;

  void notifyDataAccess(uint32_t address, uint32_t value, uint32_t size, bool isRead) override;
  bool refuseUnalignedAccess(uint32_t address) override;
  bool supportsUnalignedAccess() override;

protected:
  bool systemReadWord(uint32_t address, uint32_t &value) override;
  bool systemWriteWord(uint32_t address, uint32_t value) override;
  bool fetchHalfword(uint32_t address, uint32_t &halfword) override;

private:
  bool hasBitBand() const { return coreType == 13 || coreType == 14 || coreType == 16 || coreType == 17; }
  // The word and bit behind a bit-band alias address; false outside them.
  static bool bitBandTarget(uint32_t address, uint32_t &word, uint32_t &bit);
  uint32_t load(uint32_t address, uint32_t size);
  void store(uint32_t address, uint32_t value, uint32_t size);
  uint32_t scsRead(uint32_t address, uint32_t size);
  void scsWrite(uint32_t address, uint32_t value, uint32_t size);

};

#endif
