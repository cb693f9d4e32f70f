/*
 * Loads an ELF file, keeps its image and DWARF data, and turns its contents into download
 * sections. open must come first, since the other steps work on the image it creates; readSections
 * then follows the mode chosen there, by section or by segment. The two create methods are hooks
 * through which a subclass can supply its own models.
 */
#include "ElfDwarfFile.h"

#include "DwarfInformation.h"
#include "ElfFile.h"
#include "ElfSection.h"
#include "ElfSegment.h"
#include "StandardLoadFileSection.h"

ElfDwarfFile::ElfDwarfFile(const Path &path) : filePath(path)
{
}

// The section list belongs to the base class and would otherwise outlive the elf member.
ElfDwarfFile::~ElfDwarfFile()
{
  // The download sections point into the ELF image: free them first.
  loadFileSections.clear();
}

ElfFile *ElfDwarfFile::createElfFile()
{
  return new ElfFile(true, true);
}

DwarfInformation *ElfDwarfFile::createDwarfInformation()
{
  // Needs a loaded image, because the byte order comes from the file itself.
  return new DwarfInformation(elf->isBigEndian());
}

// Old sections go before the image they point into. If loading throws, elf holds the new object
// but dwarf stays null.
void ElfDwarfFile::open(bool loadDebugInfo, int32_t addressOffset, bool dwarfOption1, bool dwarfOption2, bool bySections)
{
  loadFileSections.clear();
  sectionsRead = false;
  dwarf.reset();
  elf.reset(createElfFile());
  elf->load(filePath);
  dwarf.reset(createDwarfInformation());
  if (loadDebugInfo)
    dwarf->load(*elf, addressOffset, dwarfOption1, dwarfOption2, placeObjectSections);
  loadBySections = bySections;
}

// Replaces the DwarfInformation object, so pointers taken earlier from dwarfInformation() become
// invalid. Does nothing before open.
void ElfDwarfFile::loadDebugInformation(int32_t addressOffset, bool dwarfOption1, bool dwarfOption2)
{
  if (!elf)
    return;
  dwarf.reset(createDwarfInformation());
  dwarf->load(*elf, addressOffset, dwarfOption1, dwarfOption2, placeObjectSections);
}

bool ElfDwarfFile::hasEntryPoint() const
{
  return true;
}

void ElfDwarfFile::setEntryPoint(uint32_t)
{
}

uint32_t ElfDwarfFile::entryPoint() const
{
  return elf ? elf->header().e_entry : 0;
}

bool ElfDwarfFile::hasAddresses() const
{
  return true;
}

void ElfDwarfFile::setLoadAddress(uint32_t)
{
}

bool ElfDwarfFile::hasSymbols() const
{
  return true;
}

int32_t ElfDwarfFile::loadOffset() const
{
  return 0;
}

bool ElfDwarfFile::readSections()
{
  if (!elf)
    return true;
  if (loadBySections) {
    for (int i = 0; i < elf->sectionCount(); ++i) {
      const ElfSection *s = elf->section(i);
      const Elf32SectionHeader &h = s->header();
      // Keeps only sections that occupy target memory and have bytes in the file; zero-initialised
      // ones have nothing to download.
      if (!(h.sh_flags & Elf::SHF_ALLOC) || h.sh_size == 0 || h.sh_type == Elf::SHT_NOBITS || !s->contents())
        continue;
      uint32_t address = h.sh_addr;
      // Moves the run address to the load address. With p_vaddr 0x20000000 and p_paddr 0x08004000,
      // a section at 0x20000100 goes to 0x08004100; the unsigned difference wraps correctly.
      // Without a segment, sh_addr is used.
      if (const ElfSegment *segment = elf->segmentAtOffset(h.sh_offset))
        address += segment->header().p_paddr - segment->header().p_vaddr;
      loadFileSections.append(new StandardLoadFileSection(s->name().toLatin1().constData(), address, h.sh_size, s->contents()));
    }
    return true;
  }
  for (const ElfSegment *segment : elf->segments()) {
    const Elf32ProgramHeader &p = segment->header();
    if (p.p_type != Elf::PT_LOAD || p.p_filesz == 0)
      continue;
    // Stays empty unless an allocated section has exactly the segment's physical address and file
    // size.
    QByteArray name;
    for (int i = 0; i < elf->sectionCount(); ++i) {
      const Elf32SectionHeader &h = elf->section(i)->header();
      if ((h.sh_flags & Elf::SHF_ALLOC) && h.sh_addr == p.p_paddr && h.sh_size == p.p_filesz) {
        name = elf->section(i)->name().toLatin1();
        break;
      }
    }
    loadFileSections.append(new StandardLoadFileSection(name.constData(), p.p_paddr, p.p_filesz, segment->contents()));
  }
  return true;
}
