/*
 * Serves a simulated machine's accesses from host blocks, one per region. The read, write and load
 * operations go through find, which turns an address range into a host pointer or null and tries
 * the last region hit first. regionAt and windowAt hand out a region's raw bytes instead, so their
 * callers must heed the read-only flag and byte order themselves.
 */
#include "SimulatorFlatMemory.h"

#include <cstdio>
#include <cstring>

#include "HException.h"

SimulatorFlatMemory::SimulatorFlatMemory(bool bigEndian_) : last(nullptr), bigEndian(bigEndian_) {}

void SimulatorFlatMemory::addRegion(uint32_t base, uint32_t size, bool readOnly)
{
  char text[160];
  // Summed in 64 bits so that a region may end exactly at the top: base 0xFFFFF000 with size
  // 0x1000 passes, with size 0x1001 it is refused.
  if (size == 0 || size > 0x40000000u || (uint64_t)base + size > 0x100000000ULL) {
    std::snprintf(text, sizeof text, "Simulator memory region 0x%08x size 0x%x is not valid", base, size);
    throw HException(text);
  }
  // The ranges are half-open: 0x1000 with size 0x1000 and a region starting at 0x2000 touch
  // without overlapping.
  for (const Region &r : regions)
    if ((uint64_t)base < (uint64_t)r.base + r.size && (uint64_t)r.base < (uint64_t)base + size) {
      std::snprintf(text, sizeof text, "Simulator memory region 0x%08x size 0x%x overlaps another", base, size);
      throw HException(text);
    }
  Region region;
  region.base = base;
  region.size = size;
  region.readOnly = readOnly;
  region.data.reset(static_cast<uint8_t *>(std::calloc(size, 1)));
  if (!region.data) {
    std::snprintf(text, sizeof text, "Simulator memory region 0x%08x size 0x%x: out of host memory", base, size);
    throw HException(text);
  }
  regions.push_back(std::move(region));
  // push_back may move the Region objects, which would leave last dangling. The host blocks do not
  // move, so pointers handed out earlier stay valid.
  last = nullptr;
}

uint8_t *SimulatorFlatMemory::find(uint32_t address, uint32_t length, bool forWrite)
{
  // Counted before the lookup, so a refused write raises the count too.
  if (forWrite)
    ++writes;
  // An address below the base wraps to a huge offset, so one compare rejects both sides. The
  // length is checked against the bytes left, which cannot overflow: offset 0xFFE in a 0x1000
  // region leaves 2, so a word fails.
  if (last && address - last->base < last->size && length <= last->size - (address - last->base)) {
    if (forWrite && last->readOnly)
      return nullptr;
    return last->data.get() + (address - last->base);
  }
  for (Region &r : regions) {
    if (address - r.base < r.size && length <= r.size - (address - r.base)) {
      last = &r;
      if (forWrite && r.readOnly)
        return nullptr;
      return r.data.get() + (address - r.base);
    }
  }
  return nullptr;
}

uint8_t *SimulatorFlatMemory::regionAt(uint32_t address, uint32_t &base, uint32_t &size, bool &readOnly)
{
  ++writes;
  return windowAt(address, base, size, readOnly);
}

uint8_t *SimulatorFlatMemory::windowAt(uint32_t address, uint32_t &base, uint32_t &size, bool &readOnly)
{
  for (Region &r : regions)
    if (address - r.base < r.size) {
      base = r.base;
      size = r.size;
      readOnly = r.readOnly;
      return r.data.get();
    }
  // The output parameters are left untouched here.
  return nullptr;
}

void SimulatorFlatMemory::load(uint32_t address, const void *data, uint32_t length)
{
  ++writes;
  if (length == 0)
    return;
  // Looked up as a read, so that a read-only region accepts the image.
  uint8_t *p = find(address, length, false);
  if (!p) {
    char text[160];
    std::snprintf(text, sizeof text, "Simulator memory load 0x%08x-0x%08x is outside the memory map", address,
                  (uint32_t)(address + length - 1));
    throw HException(text);
  }
  std::memcpy(p, data, length);
}

bool SimulatorFlatMemory::readByte(uint32_t address, uint32_t &value)
{
  const uint8_t *p = find(address, 1, false);
  if (!p)
    return false;
  value = *p;
  return true;
}

bool SimulatorFlatMemory::readHalfword(uint32_t address, uint32_t &value)
{
  const uint8_t *p = find(address, 2, false);
  if (!p)
    return false;
  value = bigEndian ? (uint32_t)((p[0] << 8) | p[1]) : (uint32_t)(p[0] | (p[1] << 8));
  return true;
}

bool SimulatorFlatMemory::readWord(uint32_t address, uint32_t &value)
{
  const uint8_t *p = find(address, 4, false);
  if (!p)
    return false;
  uint32_t v;
  std::memcpy(&v, p, 4);
  value = bigEndian ? __builtin_bswap32(v) : v;
  return true;
}

bool SimulatorFlatMemory::writeByte(uint32_t address, uint32_t value)
{
  uint8_t *p = find(address, 1, true);
  if (!p)
    return false;
  *p = (uint8_t)value;
  return true;
}

bool SimulatorFlatMemory::writeHalfword(uint32_t address, uint32_t value)
{
  uint8_t *p = find(address, 2, true);
  if (!p)
    return false;
  if (bigEndian) {
    p[0] = (uint8_t)(value >> 8);
    p[1] = (uint8_t)value;
  } else {
    p[0] = (uint8_t)value;
    p[1] = (uint8_t)(value >> 8);
  }
  return true;
}

bool SimulatorFlatMemory::writeWord(uint32_t address, uint32_t value)
{
  uint8_t *p = find(address, 4, true);
  if (!p)
    return false;
  const uint32_t v = bigEndian ? __builtin_bswap32(value) : value;
  std::memcpy(p, &v, 4);
  return true;
}

bool SimulatorFlatMemory::readBytes(uint32_t address, uint32_t length, uint8_t *buffer)
{
  // A zero length succeeds at any address, without a lookup.
  const uint8_t *p = length ? find(address, length, false) : nullptr;
  if (!p)
    return length == 0;
  std::memcpy(buffer, p, length);
  return true;
}

bool SimulatorFlatMemory::writeBytes(uint32_t address, uint32_t length, const uint8_t *buffer)
{
  uint8_t *p = length ? find(address, length, true) : nullptr;
  if (!p)
    return length == 0;
  std::memcpy(p, buffer, length);
  return true;
}
