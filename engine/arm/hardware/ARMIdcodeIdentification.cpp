#include "ARMIdcodeIdentification.h"

#include <algorithm>

namespace {
constexpr uint32_t kManufacturerARM = 0x23B;   // CoreSight debug ports
constexpr uint32_t kManufacturerIntel = 0x009;

struct Part
{
  uint32_t partNumber;
  uint32_t manufacturer; // 0: any (ARM core part numbers)
  int debugInterfaceType;
  const char *name;
  std::vector<int> cores;
};

// Core type numbers: 1 ARM7TDMI, 2 ARM7TDMI-S, 3 ARM720T, 6 ARM966E-S,
// 8 ARM926EJ-S, 9/10 ARM1136J(F)-S, 11/12 ARM1176JZ(F)-S, 28 XScale.
// Debug-interface types: 1 ARM7TDI, 2 ARM9TDI, 3 XScale, 4 XScale with
// the 7-bit instruction register, 5 ADIv5, 6 ARM11.
const std::vector<Part> &parts()
{
  static const std::vector<Part> table = {
      {0xF0F0, 0, 1, "ARM7TDMI", {1, 2, 3}},
      {0xF1F0, 0, 1, "ARM7TDMI-S", {2}},
      {0x7926, 0, 2, "ARM926EJ-S", {8}},
      {0x5966, 0, 2, "ARM966E-S", {6}},
      {0x7B36, 0, 6, "ARM1136J-S", {9, 10}},
      {0x7B76, 0, 6, "ARM1176JZ-S", {11, 12}},
      {0x9264, kManufacturerIntel, 3, "XScale (PXA25x)", {28}},
      {0x9265, kManufacturerIntel, 4, "XScale (PXA27x)", {28}},
      {0x9274, kManufacturerIntel, 4, "XScale (IXP42x)", {28}},
      {0x9275, kManufacturerIntel, 4, "XScale (IXP42x)", {28}},
      {0x9277, kManufacturerIntel, 4, "XScale (IXP42x)", {28}},
      {0xBA00, kManufacturerARM, 5, "CoreSight JTAG-DP", {}},
      {0xBA02, kManufacturerARM, 5, "CoreSight JTAG-DP", {}},
  };
  return table;
}
} // namespace

ARMIdcodeIdentification::ARMIdcodeIdentification(uint32_t idcode) : code(idcode)
{
  if (!wellFormed())
    return;
  for (const Part &p : parts()) {
    if (p.partNumber != partNumber() || (p.manufacturer && p.manufacturer != manufacturer()))
      continue;
    cores = p.cores;
    debugInterface = p.debugInterfaceType;
    text = QString::fromLatin1(p.name);
    return;
  }
}

bool ARMIdcodeIdentification::wellFormed() const
{
  // Bit 0 marks an IDCODE (a bypass register captures 0); manufacturer
  // 0x7F is the reserved code the all-ones word of a floating TDO shows.
  return (code & 1u) && code != 0xFFFFFFFFu && manufacturer() != 0x7F;
}

bool ARMIdcodeIdentification::allowsCore(int coreType) const
{
  return std::find(cores.begin(), cores.end(), coreType) != cores.end();
}
