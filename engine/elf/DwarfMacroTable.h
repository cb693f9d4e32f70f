#pragma once

#include <cstdint>
#include <cstdio>

class DwarfInformation;

// ".debug_macro": macro units in the GNU / DWARF 5 format.
class DwarfMacroTable
{
public:
  DwarfMacroTable(bool bigEndian, DwarfInformation *information);

  void dump(FILE *stream) const;

  bool bigEndian;
  DwarfInformation *information;
  const unsigned char *data = nullptr;
  uint32_t size = 0;
};
