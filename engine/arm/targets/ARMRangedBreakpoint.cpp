#include "ARMRangedBreakpoint.h"

#include <cstdio>

ARMRangedBreakpoint::ARMRangedBreakpoint()
    : ARMBreakpoint(0, 0), rangeAddress(0xFFFFFFFF), rangeLength(0), dataValue(0), dataMaskValue(0xFFFFFFFF)
{
}

ARMRangedBreakpoint::ARMRangedBreakpoint(uint32_t address, uint32_t length, uint32_t data, uint32_t dataMask,
                                         int count, int flags)
    : ARMBreakpoint(count, flags), rangeAddress(address), rangeLength(length), dataValue(data),
      dataMaskValue(dataMask)
{
}

ARMRangedBreakpoint::~ARMRangedBreakpoint() = default;

std::string ARMRangedBreakpoint::description() const
{
  char text[32];
  if (rangeLength < 2)
    std::snprintf(text, sizeof text, "0x%08x", rangeAddress);
  else
    std::snprintf(text, sizeof text, "0x%08x-0x%08x", rangeAddress, uint32_t(rangeAddress + rangeLength - 1));
  return text;
}

std::string ARMRangedBreakpoint::addressText() const
{
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", rangeAddress);
  return text;
}

uint32_t ARMRangedBreakpoint::length() const
{
  return rangeLength;
}

void ARMRangedBreakpoint::apply()
{
}

bool ARMRangedBreakpoint::contains(uint32_t address) const
{
  // In 64 bits, so that a range that ends at the top of the address space
  // does not wrap to an empty one.
  return address >= rangeAddress && uint64_t(address) < uint64_t(rangeAddress) + rangeLength;
}

bool ARMRangedBreakpoint::shouldStop(uint32_t address, bool &ignoredOut)
{
  const bool inverted = (flagWord & invertedRange) != 0;
  const bool hit = (flagWord & execution) && contains(address) != inverted;
  if (!hit)
    return false;
  if (hitCount == 0)
    return true;
  if (hitsRemaining != 0) {
    --hitsRemaining;
    ignoredOut = true;
    return false;
  }
  hitsRemaining = hitCount;
  return true;
}

bool ARMRangedBreakpoint::sameAs(const ARMBreakpoint *other) const
{
  if (other == this)
    return false;
  const auto *ranged = dynamic_cast<const ARMRangedBreakpoint *>(other);
  return ranged && ranged->rangeAddress == rangeAddress;
}

void ARMRangedBreakpoint::debugPrint() const
{
  std::printf("[0x%p] - %s 0x%x-0x%x\n", static_cast<const void *>(this), description().c_str(), rangeAddress,
              uint32_t(rangeAddress + rangeLength - 1));
}

uint32_t ARMRangedBreakpoint::address() const
{
  return rangeAddress;
}

bool ARMRangedBreakpoint::matchesDataAccess(uint32_t address, uint32_t value, int size, bool isRead)
{
  if (!(flagWord & (isRead ? dataRead : dataWrite)))
    return false;
  if (contains(address) == ((flagWord & invertedRange) != 0))
    return false;
  if (dataMaskValue != 0) {
    if ((value & ~dataMaskValue) != (dataValue & ~dataMaskValue))
      return false;
  } else {
    const uint32_t sized = size == 1 ? 0xFFu : size == 2 ? 0xFFFFu : 0xFFFFFFFFu;
    if ((value & sized) != (dataValue & sized))
      return false;
  }
  if (hitCount != 0) {
    if (hitsRemaining > 1) {
      --hitsRemaining;
      return false;
    }
    hitsRemaining = hitCount;
  }
  return true;
}
