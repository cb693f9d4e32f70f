#pragma once

#include <cstdint>
#include <cstdio>

class DwarfCompilationUnit;

// Location lists: ".debug_loc" (DWARF 2 to 4) and ".debug_loclists" (DWARF 5).
class DwarfLocationListTable
{
public:
  explicit DwarfLocationListTable(bool bigEndian);

  // The expression that holds at address (relative to the unit's base) in
  // the ".debug_loc" list at listOffset; false when none.
  bool find(uint32_t listOffset, uint32_t address, const unsigned char *&expression, uint32_t &length) const;
  // The same for a DWARF 5 list at offset of ".debug_loclists"; addresses are
  // absolute and base is the unit's base address.
  bool find5(const DwarfCompilationUnit &unit, uint32_t listOffset, uint32_t base, uint32_t address,
             const unsigned char *&expression, uint32_t &length) const;

  void dump(FILE *stream) const;

  bool bigEndian;
  const unsigned char *data = nullptr;
  uint32_t size = 0;
  const unsigned char *data5 = nullptr;
  uint32_t size5 = 0;
};
