#include "DwarfMacroTable.h"

#include "ElfFile.h"
#include "ElfSection.h"

#include <algorithm>

namespace
{
constexpr uint32_t sectionTypeRel = 9;
constexpr uint32_t sectionTypeRela = 4;
constexpr uint32_t sectionTypeSymbols = 2;
constexpr uint32_t relocationAbs32 = 2;  // R_ARM_ABS32

// One relocation of a section: where, the file's index of the section its
// symbol is defined in, the symbol's value plus the explicit addend (RELA).
struct Relocation
{
  uint32_t offset;
  int targetSection;
  uint32_t add;
};

// The ABS32 relocations that apply to section target, read within the
// bounds of the relocation and symbol sections.
std::vector<Relocation> relocationsOf(const ElfFile &file, int target)
{
  std::vector<Relocation> list;
  for (int i = 0; i < file.sectionCount(); ++i) {
    const ElfSection *r = file.section(i);
    if (!r || !r->contents())
      continue;
    const Elf32SectionHeader &h = r->header();
    if ((h.sh_type != sectionTypeRel && h.sh_type != sectionTypeRela) || int(h.sh_info) != target)
      continue;
    const ElfSection *symbols = file.section(int(h.sh_link));
    if (!symbols || !symbols->contents() || symbols->header().sh_type != sectionTypeSymbols)
      continue;
    const uint32_t entrySize = h.sh_type == sectionTypeRela ? 12 : 8;
    const unsigned char *data = r->contents();
    const uint32_t symbolCount = symbols->contentSize() / 16;
    for (uint32_t at = 0; at + entrySize <= r->contentSize(); at += entrySize) {
      const uint32_t offset = file.read32(data + at);
      const uint32_t info = file.read32(data + at + 4);
      if ((info & 0xff) != relocationAbs32 || (info >> 8) >= symbolCount)
        continue;
      const unsigned char *symbol = symbols->contents() + 16 * (info >> 8);
      const uint32_t value = file.read32(symbol + 4);
      const uint16_t shndx = file.read16(symbol + 14);
      if (shndx == 0 || shndx >= 0xff00)
        continue;
      const uint32_t addend = entrySize == 12 ? file.read32(data + at + 8) : 0;
      list.push_back({offset, int(shndx), value + addend});
    }
  }
  return list;
}
} // namespace

DwarfMacroTable::DwarfMacroTable(bool big, DwarfInformation *info) : bigEndian(big), information(info)
{
}

const DwarfMacroTable::Section *DwarfMacroTable::unitSection(uint32_t unitStart, uint32_t unitEnd) const
{
  auto it = std::lower_bound(unitSections.begin(), unitSections.end(), std::make_pair(unitStart, 0u));
  if (it != unitSections.end() && it->first < unitEnd && it->second < sections.size())
    return &sections[it->second];
  return sections.empty() ? nullptr : &sections.front();
}

void DwarfMacroTable::readRelocations(const ElfFile &file, const std::vector<int> &sectionIndexes, int infoIndex)
{
  unitSections.clear();
  auto macroSection = [&](int fileIndex) -> int {
    auto it = std::find(sectionIndexes.begin(), sectionIndexes.end(), fileIndex);
    return it == sectionIndexes.end() ? -1 : int(it - sectionIndexes.begin());
  };
  for (size_t i = 0; i < sectionIndexes.size() && i < sections.size(); ++i) {
    sections[i].imports.clear();
    for (const Relocation &r : relocationsOf(file, sectionIndexes[i])) {
      const int target = macroSection(r.targetSection);
      if (target >= 0)
        sections[i].imports[r.offset] = {uint32_t(target), r.add};
    }
  }
  if (infoIndex >= 0)
    for (const Relocation &r : relocationsOf(file, infoIndex))
      if (const int target = macroSection(r.targetSection); target >= 0)
        unitSections.emplace_back(r.offset, uint32_t(target));
  std::sort(unitSections.begin(), unitSections.end());
}
