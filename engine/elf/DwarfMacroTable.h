#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

class DwarfInformation;

// ".debug_macro": macro units in the GNU / DWARF 5 format.
class DwarfMacroTable
{
public:
  DwarfMacroTable(bool bigEndian, DwarfInformation *information);

  void dump(FILE *stream) const;

  bool bigEndian;
  DwarfInformation *information;
  // The section the units' offsets count in (of a linked file, the one
  // ".debug_macro").
  const unsigned char *data = nullptr;
  uint32_t size = 0;
  // Every ".debug_macro" section in file order: an object file has one per
  // group of macros the compiler shares between units, each counting its
  // offsets from 0.
  struct Section
  {
    const unsigned char *data;
    uint32_t size;
  };
  std::vector<Section> sections;

private:
  void dumpSection(FILE *stream, const unsigned char *sectionData, uint32_t sectionSize) const;
};
