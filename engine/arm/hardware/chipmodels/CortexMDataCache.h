// CortexMDataCache: the level-1 data cache of a Cortex-M7 as the model's
// core sees it: 16 KB, four ways of 128 sets of 32-byte lines, write-back
// with write-allocate, over the addresses 0x20000000-0x3FFFFFFF and
// 0x60000000-0xDFFFFFFF while CCR.DC is set.  It sits between the simulated
// core and the memory regions; the debugger's accesses pass beside it on
// the bus (busView), as an AHB-AP's do, so a dirty line is not seen from
// there until it is cleaned and a line the debugger wrote under is stale
// until it is invalidated.
#ifndef MORVALEN_CORTEXMDATACACHE_H
#define MORVALEN_CORTEXMDATACACHE_H

#include <cstdint>
#include <functional>

#include "ARMSimulatorMemoryInterface.h"

class CortexMDataCache final : public ARMSimulatorMemoryInterface
{
public:
  enum { lineBytes = 32, sets = 128, ways = 4 };
  // CCSIDR of this cache: write-back, read- and write-allocate, 128 sets,
  // 4 ways, 8-word lines.
  enum : uint32_t { ccsidr = 0xF00FE019u };
  // bus: the memory behind the cache (not owned); enabled: CCR.DC.
  CortexMDataCache(ARMSimulatorMemoryInterface *bus, std::function<bool()> enabled);
  ~CortexMDataCache() = default;

  static bool cacheable(uint32_t address);
  // Set while the debugger's access runs: it goes to the bus.
  bool busView = false;

  // Maintenance by address (any address within the line) and by set/way
  // (set in bits 5-11, way in bits 30-31).
  void clean(uint32_t address);
  void invalidate(uint32_t address);
  void cleanInvalidate(uint32_t address);
  void cleanSetWay(uint32_t value);
  void invalidateSetWay(uint32_t value);
  void cleanInvalidateSetWay(uint32_t value);
  void invalidateAll();
  // Whether the line of address is held, and dirty.
  bool holds(uint32_t address, bool *dirty = nullptr) const;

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
  int pollInterrupt(uint32_t cycleCount) override { return bus->pollInterrupt(cycleCount); }

private:
  struct Line
  {
    bool valid = false, dirty = false;
    uint32_t base = 0;
    uint8_t data[lineBytes] = {};
  };
  bool cached(uint32_t address) const { return !busView && enabled() && cacheable(address); }
  Line *find(uint32_t address);
  const Line *find(uint32_t address) const;
  // The line of address, filled from the bus when missing; null when the
  // bus refuses the fill.
  Line *line(uint32_t address);
  void writeBack(Line &l);
  int load(uint32_t address, int size, uint32_t *value);
  int store(uint32_t address, int size, uint32_t value);

  ARMSimulatorMemoryInterface *bus;
  std::function<bool()> enabled;
  Line lines[sets][ways];
  int next[sets] = {};
};

#endif
