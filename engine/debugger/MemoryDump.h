#pragma once

#include <cstdint>

// Receiver of a memory read: told where the values start, then given them.
class MemoryDump
{
public:
  virtual ~MemoryDump() {}
  // May lower count.
  virtual void beginDump(uint32_t address, int addressDigits, int width, uint32_t &count) = 0;
  virtual void dumpValue(uint32_t address, uint64_t value) = 0;
};
