// The default memory simulation: ROM and RAM regions named by the
// parameter, a repetition of ROM|RAM;START;SIZE (for example
// ROM;0x0;0x10000;RAM;0x20000000;0x1000).  ROM refuses the stores of
// simulated instructions but takes debugger writes (downloads); erasing
// fills with 0xFF.  The default plug-in library exports this class; a
// machine without a plug-in can use it directly.
#ifndef MORVALEN_ARMSIMULATORMEMORYREGIONS_H
#define MORVALEN_ARMSIMULATORMEMORYREGIONS_H

#include <memory>
#include <vector>

#include "ARMSimulatorMemoryInterface.h"
#include "SimulatorFlatMemory.h"

class ARMSimulatorMemoryRegions final : public ARMSimulatorMemoryInterface
{
public:
  // The most memory all regions together may take.
  enum : uint32_t { maximumTotalSize = 0x40000000u };

  ARMSimulatorMemoryRegions();
  ~ARMSimulatorMemoryRegions();

  int initialise(int littleEndian, int count, const char *const *argv) override;
  int reset() override;
  int erase(uint32_t start, uint32_t end) override;
  int eraseAll() override;
  int writeByte(uint32_t address, uint32_t value) override;
  int writeHalfword(uint32_t address, uint32_t value) override;
  int writeWord(uint32_t address, uint32_t value) override;
  int readByte(uint32_t address, uint8_t *value) override;
  int readHalfword(uint32_t address, uint16_t *value) override;
  int readWord(uint32_t address, uint32_t *value) override;
  int writeBytes(uint32_t address, uint32_t length, const uint8_t *source) override;
  int readBytes(uint32_t address, uint32_t length, uint8_t *destination) override;
  int pollInterrupt(uint32_t cycleCount) override;

  struct Region
  {
    uint32_t start;
    uint32_t size;
    bool readOnly;
  };
  const std::vector<Region> &regions() const { return layout; }
  // The memory itself, for a machine that works on plain memory; null
  // until a parameter was accepted.
  SimulatorFlatMemory *flatMemory() const { return memory.get(); }
  // Changes whenever the memory is replaced (every initialise()), so that a
  // machine holding pointers into it knows to look them up again.
  uint32_t generation() const { return memoryGeneration; }
  const uint32_t *generationCounter() const { return &memoryGeneration; }

private:
  // Fills [start, start + length) with 0xFF; the range lies in one region.
  bool fill(uint32_t start, uint64_t length);

  std::unique_ptr<SimulatorFlatMemory> memory;
  std::vector<Region> layout;
  uint32_t memoryGeneration = 0;
};

#endif
