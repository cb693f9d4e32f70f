// ARMBaseSimulator: the whole simulated ARM machine.  It puts the memory
// bridge (BaseSimulator) and its plug-in behind the processor's loads,
// stores and instruction fetches, through the first- and second-level
// page-table translation that CP15 controls.  A failed translation or access is a fault of the
// simulated machine (MemoryError when the run stops on it, else a dropped
// store and a load of 0); it never reaches host memory.
#ifndef MORVALEN_ARMBASESIMULATOR_H
#define MORVALEN_ARMBASESIMULATOR_H

#include "ARMSimulator.h"
#include "BaseSimulator.h"

class ARMBaseSimulator : public BaseSimulator, public ARMSimulator
{
public:
  // memory (the plug-in) is not owned and must outlive the machine.
  ARMBaseSimulator(ARMSimulatorMemoryInterface *memory, int architecture, int coreType, bool bigEndian = false,
                   uint32_t cpuIndex = 0);

  // The register set of the bridge (ARM-state numbering), which the
  // processor executes on.
  ARMRegisters &registerFile;

  void writeByte(uint32_t address, uint32_t value) override;
  void writeHalfword(uint32_t address, uint32_t value) override;
  void writeWord(uint32_t address, uint32_t value) override;
  uint32_t readByte(uint32_t address) override;
  uint32_t readHalfword(uint32_t address) override;
  uint32_t readWord(uint32_t address) override;

  bool fetchWord(uint32_t address, uint32_t &word) override;
  bool fetchHalfword(uint32_t address, uint32_t &halfword) override;

  // Virtual to physical; size 0 for fetches, 1, 2, 4 for data.  On a fault
  // the fault status (CP15 c5) and address (c6) registers are written and
  // the result is false.
  bool translate(uint32_t size, uint32_t virtualAddress, uint32_t &physical);

  // Debugger accesses, translated, without data breakpoints or faults.  A
  // failed read fills with 0xCD and answers false; a failed write throws an
  // HException naming the range.
  bool debugReadMemory(uint32_t address, uint32_t length, uint8_t *buffer) override;
  bool debugWriteMemory(uint32_t address, uint32_t length, const uint8_t *buffer) override;

  void notifyDataAccess(uint32_t address, uint32_t value, uint32_t size, bool isRead) override;
  bool refuseUnalignedAccess(uint32_t) override { return false; }
  bool supportsUnalignedAccess() override;
  // The plug-in's interrupt request.
  int pollInterrupt(uint32_t cycleCount) override { return pollMemoryInterrupt(cycleCount); }

private:
  uint32_t load(uint32_t address, uint32_t size);
  void store(uint32_t address, uint32_t value, uint32_t size);
  bool fault(uint32_t status, uint32_t domain, uint32_t virtualAddress);
  bool readPhysicalWord(uint32_t address, uint32_t &value);
};

#endif
