// A breakpoint on an address range, optionally with a data value to match:
// the base of software breakpoints and of the per-core hardware
// breakpoints and watchpoints.
#ifndef MORVALEN_ARMRANGEDBREAKPOINT_H
#define MORVALEN_ARMRANGEDBREAKPOINT_H

#include "ARMBreakpoint.h"

class ARMRangedBreakpoint : public ARMBreakpoint
{
public:
  // The empty breakpoint: address 0xFFFFFFFF, length 0, data 0, mask
  // 0xFFFFFFFF, count 0, no flags.
  ARMRangedBreakpoint();
  ARMRangedBreakpoint(uint32_t address, uint32_t length, uint32_t data, uint32_t dataMask, int count,
                      int flags);
  ~ARMRangedBreakpoint() override;

  // "0x%08x" when shorter than two bytes, else "0x%08x-0x%08x".
  std::string description() const override;
  std::string addressText() const override;
  uint32_t length() const override;
  void apply() override;
  bool shouldStop(uint32_t address, bool &ignoredOut) override;
  bool contains(uint32_t address) const override;
  bool sameAs(const ARMBreakpoint *other) const override;
  void debugPrint() const override;
  uint32_t address() const override;

  // The data-breakpoint test of a simulated access: kind (read or write),
  // range, value under the mask, then the hit count.
  bool matchesDataAccess(uint32_t address, uint32_t value, int size, bool isRead);

  uint32_t data() const { return dataValue; }
  uint32_t dataMask() const { return dataMaskValue; }

protected:
  uint32_t rangeAddress;
  uint32_t rangeLength;
  uint32_t dataValue;
  uint32_t dataMaskValue; // bits set are ignored
};

#endif
