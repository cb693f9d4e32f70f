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

#include "ARMSimulatorMemoryRegions.h"
#include "BaseSimulator.h"
#include "CM3Simulator.h"

class CM3BaseSimulator final : public BaseSimulator, public CM3Simulator
{
public:
  // memory (the plug-in) is not owned and must outlive the machine.
  CM3BaseSimulator(ARMSimulatorMemoryInterface *memory, int architecture, int coreType, bool hasFPU = false,
                   bool hasSecurityExtension = false, bool bigEndian = false);

  // The register set of the bridge (M-profile numbering), which the
  // processor executes on.
  ARMRegisters &registerFile;

  // The processor's step, compiled for this final type (see CM3Simulator::step).
  int step() override { return CM3Simulator::step(); }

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

  // Fast paths over the default memory plug-in: a region of its memory that
  // fetches, loads and stores reach in place, with exactly the result of
  // the plug-in call they stand for.  Any other plug-in has no windows.
  struct DirectWindow
  {
    uint8_t *data = nullptr;
    uint32_t base = 0;
    uint32_t size = 0;
    bool readOnly = true;
  };
  // True when [address, address + length) lies in the window and the
  // window still shows the plug-in's current memory.
  bool inWindow(const DirectWindow &window, uint32_t address, uint32_t length) const
  {
    return uint64_t(address - window.base) + length <= window.size && memory == directMemory &&
           directRegions->generation() == directGeneration;
  }
  // Points the window at the region holding address; false when there is
  // none (the window is then empty).
  bool openWindow(DirectWindow &window, uint32_t address, uint32_t length);
  uint32_t windowRead(const DirectWindow &window, uint32_t address, uint32_t size) const;
  void windowWrite(const DirectWindow &window, uint32_t address, uint32_t value, uint32_t size) const;

  DirectWindow fetchWindow, loadWindow, storeWindow;
  // The plug-in the windows were opened on, as the default plug-in.
  ARMSimulatorMemoryInterface *directMemory = nullptr;
  ARMSimulatorMemoryRegions *directRegions = nullptr;
  uint32_t directGeneration = 0;
  bool directBigEndian = false;
};

#endif
