#include "ARMSimulatorMemoryRegions.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "HException.h"

namespace {

// A whole item as an unsigned 32-bit number (decimal, 0x hexadecimal or 0
// octal); false for anything else.
bool parseNumber(const char *text, uint32_t &value)
{
  if (!text || !*text || *text == '-' || *text == '+')
    return false;
  errno = 0;
  char *end = nullptr;
  const unsigned long long v = std::strtoull(text, &end, 0);
  if (errno || !end || *end || v > 0xFFFFFFFFull)
    return false;
  value = uint32_t(v);
  return true;
}

} // namespace

ARMSimulatorMemoryRegions::ARMSimulatorMemoryRegions() = default;
ARMSimulatorMemoryRegions::~ARMSimulatorMemoryRegions() = default;

int ARMSimulatorMemoryRegions::initialise(int littleEndian, int count, const char *const *argv)
{
  memory.reset();
  layout.clear();
  ++memoryGeneration;
  if (count <= 0 || count > 256 || count % 3 != 0 || !argv)
    return 0;
  std::vector<Region> parsed;
  uint64_t total = 0;
  for (int i = 0; i < count; i += 3) {
    Region region;
    if (!argv[i])
      return 0;
    if (strcasecmp(argv[i], "ROM") == 0)
      region.readOnly = true;
    else if (strcasecmp(argv[i], "RAM") == 0)
      region.readOnly = false;
    else
      return 0;
    if (!parseNumber(argv[i + 1], region.start) || !parseNumber(argv[i + 2], region.size))
      return 0;
    total += region.size;
    if (total > maximumTotalSize)
      return 0;
    parsed.push_back(region);
  }
  auto flat = std::make_unique<SimulatorFlatMemory>(littleEndian == 0);
  try {
    for (const Region &region : parsed)
      flat->addRegion(region.start, region.size, region.readOnly);
  } catch (const HException &) {
    return 0; // empty, too large, wrapping or overlapping region
  }
  memory = std::move(flat);
  layout = std::move(parsed);
  return 1;
}

int ARMSimulatorMemoryRegions::reset()
{
  // Memory keeps its contents over a reset, as the hardware's does.
  return 1;
}

bool ARMSimulatorMemoryRegions::fill(uint32_t start, uint64_t length)
{
  uint8_t block[4096];
  std::memset(block, 0xFF, sizeof block);
  while (length) {
    const uint32_t n = length < sizeof block ? uint32_t(length) : uint32_t(sizeof block);
    try {
      memory->load(start, block, n);
    } catch (const HException &) {
      return false;
    }
    start += n;
    length -= n;
  }
  return true;
}

int ARMSimulatorMemoryRegions::erase(uint32_t start, uint32_t end)
{
  if (!memory || end < start)
    return 0;
  // Every byte of the range must be simulated memory; each region's part
  // of it is erased.
  uint64_t covered = 0;
  for (const Region &region : layout) {
    const uint64_t first = std::max<uint64_t>(start, region.start);
    const uint64_t last = std::min<uint64_t>(end, uint64_t(region.start) + region.size - 1);
    if (first <= last)
      covered += last - first + 1;
  }
  if (covered != uint64_t(end) - start + 1)
    return 0;
  for (const Region &region : layout) {
    const uint64_t first = std::max<uint64_t>(start, region.start);
    const uint64_t last = std::min<uint64_t>(end, uint64_t(region.start) + region.size - 1);
    if (first <= last && !fill(uint32_t(first), last - first + 1))
      return 0;
  }
  return 1;
}

int ARMSimulatorMemoryRegions::eraseAll()
{
  if (!memory)
    return 0;
  for (const Region &region : layout)
    if (region.readOnly && !fill(region.start, region.size))
      return 0;
  return 1;
}

int ARMSimulatorMemoryRegions::writeByte(uint32_t address, uint32_t value)
{
  return memory && memory->writeByte(address, value);
}

int ARMSimulatorMemoryRegions::writeHalfword(uint32_t address, uint32_t value)
{
  return memory && memory->writeHalfword(address, value);
}

int ARMSimulatorMemoryRegions::writeWord(uint32_t address, uint32_t value)
{
  return memory && memory->writeWord(address, value);
}

int ARMSimulatorMemoryRegions::readByte(uint32_t address, uint8_t *value)
{
  uint32_t v;
  if (!memory || !value || !memory->readByte(address, v))
    return 0;
  *value = uint8_t(v);
  return 1;
}

int ARMSimulatorMemoryRegions::readHalfword(uint32_t address, uint16_t *value)
{
  uint32_t v;
  if (!memory || !value || !memory->readHalfword(address, v))
    return 0;
  *value = uint16_t(v);
  return 1;
}

int ARMSimulatorMemoryRegions::readWord(uint32_t address, uint32_t *value)
{
  uint32_t v;
  if (!memory || !value || !memory->readWord(address, v))
    return 0;
  *value = v;
  return 1;
}

int ARMSimulatorMemoryRegions::writeBytes(uint32_t address, uint32_t length, const uint8_t *source)
{
  if (!memory || (length && !source))
    return 0;
  if (length == 0)
    return 1;
  // A debugger write (download) reaches ROM too.
  try {
    memory->load(address, source, length);
  } catch (const HException &) {
    return 0;
  }
  return 1;
}

int ARMSimulatorMemoryRegions::readBytes(uint32_t address, uint32_t length, uint8_t *destination)
{
  if (!memory || (length && !destination))
    return 0;
  return length == 0 || memory->readBytes(address, length, destination);
}

int ARMSimulatorMemoryRegions::pollInterrupt(uint32_t)
{
  return 0;
}
