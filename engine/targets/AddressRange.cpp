#include "AddressRange.h"

#include <cstdio>

AddressRange::AddressRange(uint32_t a, uint32_t b, int access)
    : firstAddress(a < b ? a : b), lastAddress(a < b ? b : a), accessKind(access)
{
}

uint64_t AddressRange::rangeSize() const
{
  return uint64_t(lastAddress) - firstAddress + 1;
}

bool AddressRange::contains(uint32_t address) const
{
  return firstAddress <= address && address <= lastAddress;
}

bool AddressRange::containsRange(uint32_t a, uint32_t b) const
{
  return contains(a) && contains(b);
}

bool AddressRange::overlaps(const AddressRange &other) const
{
  return contains(other.firstAddress) || contains(other.lastAddress) ||
         other.containsRange(firstAddress, lastAddress);
}

void AddressRange::print() const
{
  const char *kind = accessKind == ReadOnly ? "readonly" : accessKind == WriteOnly ? "writeonly" : "readwrite";
  std::printf("0x%08X - 0x%08X : %s\n", unsigned(firstAddress), unsigned(lastAddress), kind);
}
