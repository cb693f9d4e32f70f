#include "ARMElfDwarfFile.h"

#include "ARMElfFile.h"
#include "ElfSection.h"
#include "ElfSegment.h"
#include "StandardLoadFileSection.h"

#include <cstring>

namespace {

constexpr uint32_t SHT_REL = 9;
constexpr unsigned R_ARM_ABS32 = 2;
constexpr unsigned R_ARM_TARGET1 = 38;
constexpr unsigned R_ARM_MOVW_ABS_NC = 43;
constexpr unsigned R_ARM_MOVT_ABS = 44;
constexpr unsigned R_ARM_THM_MOVW_ABS_NC = 47;
constexpr unsigned R_ARM_THM_MOVT_ABS = 48;

// The 16-bit immediate of an ARM MOVW/MOVT word and its replacement.
uint32_t armImmediate(uint32_t word)
{
  return ((word >> 4) & 0xF000) | (word & 0x0FFF);
}
uint32_t withARMImmediate(uint32_t word, uint32_t imm)
{
  return (word & 0xFFF0F000) | ((imm & 0xF000) << 4) | (imm & 0x0FFF);
}
unsigned armDestination(uint32_t word)
{
  return (word >> 12) & 0xF;
}

// Thumb-2: first halfword 11110 i 10 x100 imm4, second 0 imm3 Rd imm8.
uint32_t thumbImmediate(uint16_t first, uint16_t second)
{
  return (uint32_t(first & 0xF) << 12) | (uint32_t((first >> 10) & 1) << 11) | (uint32_t((second >> 12) & 7) << 8) |
         (second & 0xFF);
}
void withThumbImmediate(uint16_t &first, uint16_t &second, uint32_t imm)
{
  first = uint16_t((first & 0xFBF0) | ((imm >> 12) & 0xF) | (((imm >> 11) & 1) << 10));
  second = uint16_t((second & 0x8F00) | (((imm >> 8) & 7) << 12) | (imm & 0xFF));
}
unsigned thumbDestination(uint16_t second)
{
  return (second >> 8) & 0xF;
}

struct Relocation
{
  uint32_t offset;
  unsigned type;
  uint32_t symbol;
};

} // namespace

ARMElfDwarfFile::ARMElfDwarfFile(const Path &path) : ElfDwarfFile(path)
{
}

ARMElfDwarfFile::~ARMElfDwarfFile()
{
  // The load sections point into the copies.
  loadFileSections.clear();
}

ElfFile *ARMElfDwarfFile::createElfFile()
{
  return new ARMElfFile(offset_, bound_);
}

uint32_t ARMElfDwarfFile::entryPoint() const
{
  return ElfDwarfFile::entryPoint() + offset_;
}

bool ARMElfDwarfFile::readSections()
{
  if (offset_ == 0 || !elfFile())
    return ElfDwarfFile::readSections();
  // Read again: the old sections point into the old copies.
  loadFileSections.clear();
  segmentCopies.clear();
  for (const ElfSegment *segment : elfFile()->segments()) {
    const Elf32ProgramHeader &p = segment->header();
    if (p.p_type != Elf::PT_LOAD || p.p_filesz == 0 || !segment->contents())
      continue;
    SegmentCopy copy;
    copy.virtualAddress = p.p_vaddr;
    copy.physicalAddress = p.p_paddr;
    copy.bytes.assign(segment->contents(), segment->contents() + p.p_filesz);
    segmentCopies.push_back(std::move(copy));
  }
  applyRelocations(segmentCopies);
  for (const SegmentCopy &copy : segmentCopies)
    loadFileSections.append(new StandardLoadFileSection("", copy.physicalAddress + offset_,
                                                        uint32_t(copy.bytes.size()), copy.bytes.data()));
  return true;
}

void ARMElfDwarfFile::applyRelocations(std::vector<SegmentCopy> &copies) const
{
  ElfFile *elf = elfFile();
  const ElfSection *symtab = elf->sectionByName(".symtab");
  if (!symtab || !symtab->contents())
    return;
  const uint32_t symbolCount = symtab->contentSize() / 16;

  // The copy holding [address, address + length): relocation offsets of an
  // executable are run addresses, so the run range is matched first, then
  // the load range.
  auto place = [&](uint32_t address, uint32_t length) -> unsigned char * {
    for (SegmentCopy &c : copies) {
      const uint64_t size = c.bytes.size();
      if (address >= c.virtualAddress && uint64_t(address - c.virtualAddress) + length <= size)
        return c.bytes.data() + (address - c.virtualAddress);
    }
    for (SegmentCopy &c : copies) {
      const uint64_t size = c.bytes.size();
      if (address >= c.physicalAddress && uint64_t(address - c.physicalAddress) + length <= size)
        return c.bytes.data() + (address - c.physicalAddress);
    }
    return nullptr;
  };
  auto read16 = [&](const unsigned char *p) { return elf->read16(p); };
  auto write16 = [&](unsigned char *p, uint16_t v) {
    if (elf->isBigEndian()) {
      p[0] = uint8_t(v >> 8);
      p[1] = uint8_t(v);
    } else {
      p[0] = uint8_t(v);
      p[1] = uint8_t(v >> 8);
    }
  };

  for (int i = 0; i < elf->sectionCount(); ++i) {
    const ElfSection *rel = elf->section(i);
    const Elf32SectionHeader &h = rel->header();
    if (h.sh_type != SHT_REL || !rel->contents())
      continue;
    const ElfSection *target = elf->section(int(h.sh_info));
    if (!target || !(target->header().sh_flags & Elf::SHF_ALLOC))
      continue;
    std::vector<Relocation> list;
    for (uint32_t at = 0; at + 8 <= rel->contentSize(); at += 8) {
      const uint32_t info = elf->read32(rel->contents() + at + 4);
      const uint32_t symbol = info >> 8;
      if (symbol >= symbolCount)
        continue;
      const uint32_t value = elf->read32(symtab->contents() + symbol * 16 + 4);
      if (bound_ != 0 && value >= bound_)
        continue;
      list.push_back({elf->read32(rel->contents() + at), info & 0xFF, symbol});
    }
    // A MOVW/MOVT pair loads one 32-bit address in two halves.  The low
    // half moves on its own (the sum's low 16 bits depend on nothing
    // else); the high half needs the carry out of the low half, taken
    // from its MOVW: the one just before it when it writes the same
    // register (the common case), else a MOVW relocation of the same
    // symbol and register, else the symbol's own low half.  All MOVTs are
    // patched first, while every MOVW still holds the linked value.
    auto lowHalfFor = [&](const Relocation &movt, unsigned reg, bool thumb) -> uint32_t {
      const unsigned movwType = thumb ? R_ARM_THM_MOVW_ABS_NC : R_ARM_MOVW_ABS_NC;
      auto immediateAt = [&](const unsigned char *p, bool &ok) -> uint32_t {
        ok = false;
        if (!p)
          return 0;
        if (thumb) {
          const uint16_t first = read16(p), second = read16(p + 2);
          if ((first & 0xFBF0) != 0xF240 || thumbDestination(second) != reg)
            return 0;
          ok = true;
          return thumbImmediate(first, second);
        }
        const uint32_t word = elf->read32(p);
        if ((word & 0x0FF00000) != 0x03000000 || armDestination(word) != reg)
          return 0;
        ok = true;
        return armImmediate(word);
      };
      bool ok = false;
      if (movt.offset >= 4) {
        const uint32_t low = immediateAt(place(movt.offset - 4, 4), ok);
        if (ok)
          return low;
      }
      for (const Relocation &r : list) {
        if (r.type != movwType || r.symbol != movt.symbol)
          continue;
        const uint32_t low = immediateAt(place(r.offset, 4), ok);
        if (ok)
          return low;
      }
      return elf->read32(symtab->contents() + movt.symbol * 16 + 4) & 0xFFFF;
    };
    for (const Relocation &r : list) {
      unsigned char *p = place(r.offset, 4);
      if (!p)
        continue;
      switch (r.type) {
      case R_ARM_ABS32:
      case R_ARM_TARGET1:
        elf->write32(p, elf->read32(p) + offset_);
        break;
      case R_ARM_MOVT_ABS: {
        const uint32_t movt = elf->read32(p);
        const uint32_t value = ((armImmediate(movt) << 16) | lowHalfFor(r, armDestination(movt), false)) + offset_;
        elf->write32(p, withARMImmediate(movt, value >> 16));
        break;
      }
      case R_ARM_THM_MOVT_ABS: {
        uint16_t first = read16(p), second = read16(p + 2);
        const uint32_t value =
          ((thumbImmediate(first, second) << 16) | lowHalfFor(r, thumbDestination(second), true)) + offset_;
        withThumbImmediate(first, second, value >> 16);
        write16(p, first);
        write16(p + 2, second);
        break;
      }
      default:
        break;
      }
    }
    for (const Relocation &r : list) {
      unsigned char *p = place(r.offset, 4);
      if (!p)
        continue;
      if (r.type == R_ARM_MOVW_ABS_NC) {
        const uint32_t movw = elf->read32(p);
        elf->write32(p, withARMImmediate(movw, (armImmediate(movw) + offset_) & 0xFFFF));
      } else if (r.type == R_ARM_THM_MOVW_ABS_NC) {
        uint16_t first = read16(p), second = read16(p + 2);
        withThumbImmediate(first, second, (thumbImmediate(first, second) + offset_) & 0xFFFF);
        write16(p, first);
        write16(p + 2, second);
      }
    }
  }
}
