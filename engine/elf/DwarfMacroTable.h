#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

class DwarfInformation;
class ElfFile;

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
    // Of a relocatable file: where an import's operand is relocated against
    // another ".debug_macro" section, that section (an index of sections)
    // and what the relocation adds to the operand, by the operand's offset.
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> imports;
  };
  std::vector<Section> sections;
  // Of a relocatable file: the ".debug_macro" section (an index of
  // sections) that a relocation in ".debug_info" at an offset points into.
  std::vector<std::pair<uint32_t, uint32_t>> unitSections;

  // The section a unit's macro offset counts in: the one a relocation in
  // the unit's bytes [unitStart, unitEnd) of ".debug_info" names, else the
  // first; null without macros.
  const Section *unitSection(uint32_t unitStart, uint32_t unitEnd) const;
  // Reads the relocations of every ".debug_macro" section and of
  // ".debug_info" that point into a ".debug_macro" section.  sectionIndexes
  // gives each of sections its index in the file.
  void readRelocations(const ElfFile &file, const std::vector<int> &sectionIndexes, int infoIndex);

private:
  void dumpSection(FILE *stream, const unsigned char *sectionData, uint32_t sectionSize) const;
};
