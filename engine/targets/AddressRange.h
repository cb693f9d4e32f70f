#pragma once

#include <cstdint>

// An inclusive range of target addresses with an access kind.
class AddressRange
{
public:
  enum Access { ReadWrite = 0, ReadOnly = 1, WriteOnly = 2 };

  // The ends are ordered: first = min(a, b), last = max(a, b).
  AddressRange(uint32_t a, uint32_t b, int access = ReadWrite);

  uint32_t first() const { return firstAddress; }
  uint32_t last() const { return lastAddress; }
  // last - first + 1; 2^32 for the whole address space.
  uint64_t rangeSize() const;
  int access() const { return accessKind; }
  bool contains(uint32_t address) const;
  bool containsRange(uint32_t a, uint32_t b) const;
  bool overlaps(const AddressRange &other) const;
  // "0x%08X - 0x%08X : readwrite" (or readonly, writeonly) and a newline.
  void print() const;

  void setFirst(uint32_t a) { firstAddress = a; }
  void setLast(uint32_t b) { lastAddress = b; }

private:
  uint32_t firstAddress;
  uint32_t lastAddress;
  int accessKind;
};
