// ARMPrefetchSimulator: the three-entry instruction prefetch buffer of the
// simulated ARM machine.  The unit executed at an address is the one read
// when the previous unit was handed out, so a store into the next
// instruction is not seen until the buffer is emptied (a PC write, ISB or
// reset).  A failed read is remembered and reported when handed out.
#ifndef MORVALEN_ARMPREFETCHSIMULATOR_H
#define MORVALEN_ARMPREFETCHSIMULATOR_H

#include <cstdint>

class ARMPrefetchSimulator
{
public:
  ARMPrefetchSimulator() { emptyPrefetch(); }
  virtual ~ARMPrefetchSimulator() = default;

  virtual bool fetchWord(uint32_t address, uint32_t &word) = 0;
  virtual bool fetchHalfword(uint32_t address, uint32_t &halfword) = 0;

  void emptyPrefetch() { prefetchAddress = 0xFFFFFFFFu; }

  // The unit at address (size 4 or 2); false when its read failed.
  bool prefetch(uint32_t address, uint32_t size, uint32_t &unit)
  {
    if (address != prefetchAddress || size != prefetchSize) {
      for (uint32_t i = 0; i < 3; ++i)
        prefetchOK[i] = read(address + i * size, size, prefetchValue[i]);
      prefetchIndex = 0;
      prefetchSize = size;
    }
    unit = prefetchValue[prefetchIndex];
    const bool ok = prefetchOK[prefetchIndex];
    prefetchIndex = (prefetchIndex + 1) % 3;
    prefetchAddress = address + size;
    // The next unit is read again now, when this one is handed out.
    prefetchOK[prefetchIndex] = read(prefetchAddress, size, prefetchValue[prefetchIndex]);
    return ok;
  }

  uint32_t prefetchValue[3];
  uint8_t prefetchOK[3];
  uint32_t prefetchIndex;
  uint32_t prefetchAddress;
  uint32_t prefetchSize;

private:
  bool read(uint32_t address, uint32_t size, uint32_t &value)
  {
    value = 0;
    return size == 4 ? fetchWord(address, value) : fetchHalfword(address, value);
  }
};

#endif
