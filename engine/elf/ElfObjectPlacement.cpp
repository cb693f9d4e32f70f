#include "ElfObjectPlacement.h"

#include "ElfFile.h"
#include "ElfSection.h"

#include <algorithm>

namespace
{
constexpr uint16_t relocatableType = 1;   // ET_REL
constexpr uint32_t relocationsType = 9;   // SHT_REL
constexpr uint32_t symbolTableType = 2;   // SHT_SYMTAB
constexpr uint32_t allocated = 0x2;       // SHF_ALLOC
constexpr uint32_t absolute32 = 2;        // R_ARM_ABS32: S + A
constexpr uint32_t symbolEntrySize = 16;
constexpr uint32_t relocationEntrySize = 8;
constexpr uint16_t firstReservedIndex = 0xff00;
constexpr uint16_t absoluteIndex = 0xfff1; // SHN_ABS
}

std::vector<uint32_t> ElfObjectPlacement::sectionAddresses(const ElfFile &file)
{
  std::vector<uint32_t> addresses(size_t(std::max(file.sectionCount(), 0)), 0);
  const bool object = file.header().e_type == relocatableType;
  uint64_t next = 0;
  for (int i = 0; i < file.sectionCount(); ++i) {
    const ElfSection *s = file.section(i);
    if (!s)
      continue;
    const Elf32SectionHeader &h = s->header();
    if (!object) {
      addresses[size_t(i)] = h.sh_addr;
      continue;
    }
    if (!(h.sh_flags & allocated))
      continue;
    // A forged alignment that is no power of two counts as none.
    const uint64_t align = h.sh_addralign > 1 && (h.sh_addralign & (h.sh_addralign - 1)) == 0 ? h.sh_addralign : 1;
    next = (next + align - 1) & ~(align - 1);
    if (next > 0xFFFFFFFFu)
      next = 0xFFFFFFFFu;
    addresses[size_t(i)] = uint32_t(next);
    next += h.sh_size;
  }
  return addresses;
}

bool ElfObjectPlacement::relocatedContents(const ElfFile &file, int index, std::vector<unsigned char> &bytes,
                                           bool placeSections)
{
  bytes.clear();
  const ElfSection *target = file.section(index);
  if (file.header().e_type != relocatableType || !target || !target->contents())
    return false;
  std::vector<const ElfSection *> relocations;
  for (int i = 0; i < file.sectionCount(); ++i)
    if (const ElfSection *s = file.section(i); s && s->header().sh_type == relocationsType &&
                                               int(s->header().sh_info) == index && s->contents())
      relocations.push_back(s);
  if (relocations.empty())
    return false;
  const uint32_t size = target->contentSize();
  bytes.assign(target->contents(), target->contents() + size);
  const std::vector<uint32_t> addresses = sectionAddresses(file);
  for (const ElfSection *r : relocations) {
    const ElfSection *symbols = file.section(int(r->header().sh_link));
    if (!symbols || symbols->header().sh_type != symbolTableType || !symbols->contents())
      continue;
    const unsigned char *table = symbols->contents();
    const uint32_t symbolCount = symbols->contentSize() / symbolEntrySize;
    const unsigned char *entries = r->contents();
    const uint32_t count = r->contentSize() / relocationEntrySize;
    for (uint32_t e = 0; e < count; ++e) {
      const uint32_t offset = file.read32(entries + e * relocationEntrySize);
      const uint32_t info = file.read32(entries + e * relocationEntrySize + 4);
      const uint32_t type = info & 0xff, symbol = info >> 8;
      if (type != absolute32)
        continue;
      if (size < 4 || offset > size - 4 || symbol == 0 || symbol >= symbolCount)
        continue;
      const unsigned char *entry = table + symbol * symbolEntrySize;
      uint32_t value = file.read32(entry + 4);
      const uint16_t section = file.read16(entry + 14);
      if (section == absoluteIndex) {
        // An absolute symbol's value is its address.
      } else if (section == 0 || section >= firstReservedIndex || section >= addresses.size()) {
        continue;
      } else {
        const ElfSection *placed = file.section(section);
        if (!placed || placed->header().sh_type == relocationsType)
          continue;
        if (placeSections)
          value += addresses[section];
      }
      unsigned char *at = bytes.data() + offset;
      file.write32(at, file.read32(at) + value);
    }
  }
  return true;
}
