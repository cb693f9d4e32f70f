#include "ElfDumps.h"

#include "ElfFile.h"
#include "ElfSection.h"
#include "ElfSegment.h"
#include "ElfSymbol.h"

#include <cstring>

const char *sectionTypeName(const ElfSection &section)
{
  switch (section.header().sh_type) {
  case 0: return "SHT_NULL";
  case 1: return "SHT_PROGBITS";
  case 2: return "SHT_SYMTAB";
  case 3: return "SHT_STRTAB";
  case 4: return "SHT_RELA";
  case 5: return "SHT_HASH";
  case 6: return "SHT_DYNAMIC";
  case 7: return "SHT_NOTE";
  case 8: return "SHT_NOBITS";
  case 9: return "SHT_REL";
  case 10: return "SHT_SHLIB";
  case 11: return "SHT_DYNSYM";
  case 14: return "SHT_INIT_ARRAY";
  case 15: return "SHT_FINI_ARRAY";
  case 16: return "SHT_PREINIT_ARRAY";
  case 17: return "SHT_GROUP";
  case 18: return "SHT_SYMTAB_SHNDX";
  case 0x70000000: return "SHT_LOPROC";
  case 0x70000001: return "SHT_ARM_EXIDX";
  case 0x70000002: return "SHT_ARM_PREEMPTMAP";
  case 0x70000003: return "SHT_ARM_ATTRIBUTES";
  case 0x70000004: return "SHT_ARM_DEBUGOVERLAY";
  case 0x70000005: return "SHT_ARM_OVERLAYSECTION";
  case 0x7FFFFFFF: return "SHT_HIPROC";
  case 0x80000000: return "SHT_LOUSER";
  case 0xFFFFFFFF: return "SHT_HIUSER";
  default: return "UNKNOWN section type";
  }
}

const char *sectionFlagsText(const ElfSection &section)
{
  static const char *const texts[8] = {
    "", "SHF_WRITE", "SHF_ALLOC", "SHF_WRITE+SHF_ALLOC", "SHF_EXECINSTR", "SHF_WRITE+SHF_EXECINSTR",
    "SHF_ALLOC+SHF_EXECINSTR", "SHF_WRITE+SHF_ALLOC+SHF_EXECINSTR"};
  return texts[section.header().sh_flags & 7];
}

void ElfFile::dumpHeader(FILE *s) const
{
  const Elf32Header &h = elfHeader;
  fprintf(s, "\nelf header\n");
  fprintf(s, "e_ident    : ");
  for (int i = 0; i < 16; ++i)
    fprintf(s, "%02X ", h.e_ident[i]);
  fprintf(s, "\n");
  fprintf(s, "             EI_MAG0   : 0x%02X\n", h.e_ident[0]);
  fprintf(s, "             EI_MAG1   : %c\n", h.e_ident[1]);
  fprintf(s, "             EI_MAG2   : %c\n", h.e_ident[2]);
  fprintf(s, "             EI_MAG3   : %c\n", h.e_ident[3]);
  fprintf(s, "             EI_CLASS  : ");
  static const char *const classes[] = {"ELFCLASSNONE\n", "ELFCLASS32\n", "ELFCLASS64\n"};
  if (h.e_ident[4] < 3)
    fputs(classes[h.e_ident[4]], s);
  fprintf(s, "             EI_DATA   : ");
  static const char *const datas[] = {"ELFDATANONE\n", "ELFDATA2LSB\n", "ELFDATA2MSB\n"};
  if (h.e_ident[5] < 3)
    fputs(datas[h.e_ident[5]], s);
  fprintf(s, "             EI_VERSION: 0x%02X\n", h.e_ident[6]);
  fprintf(s, "e_type      : 0x%X\n", unsigned(h.e_type));
  fprintf(s, "e_machine   : 0x%X\n", unsigned(h.e_machine));
  fprintf(s, "e_version   : 0x%X\n", h.e_version);
  fprintf(s, "e_entry     : 0x%X\n", h.e_entry);
  fprintf(s, "e_phoff     : 0x%x\n", h.e_phoff);
  fprintf(s, "e_shoff     : 0x%x\n", h.e_shoff);
  fprintf(s, "e_flags     : 0x%x\n", h.e_flags);
  fprintf(s, "e_ehsize    : 0x%x\n", unsigned(h.e_ehsize));
  fprintf(s, "e_phentsize : 0x%x\n", unsigned(h.e_phentsize));
  fprintf(s, "e_phnum     : 0x%x\n", unsigned(h.e_phnum));
  fprintf(s, "e_shentsize : 0x%x\n", unsigned(h.e_shentsize));
  fprintf(s, "e_shnum     : 0x%x\n", unsigned(h.e_shnum));
  fprintf(s, "e_shstrndx  : 0x%x\n", unsigned(h.e_shstrndx));
  const bool ok = std::memcmp(h.e_ident, "\x7F" "ELF", 4) == 0;
  fprintf(s, "\nHeader %s.\n", ok ? "ok" : "invalid");
}

void ElfSection::dump(FILE *s) const
{
  const Elf32SectionHeader &h = sectionHeader;
  fprintf(s, "\nsection header\n");
  fprintf(s, "sh_name     : 0x%X %s\n", h.sh_name, name().toLatin1().constData());
  fprintf(s, "sh_type     : 0x%X %s\n", h.sh_type, sectionTypeName(*this));
  fprintf(s, "sh_flags    : 0x%X %s\n", h.sh_flags, sectionFlagsText(*this));
  fprintf(s, "sh_addr     : 0x%X\n", h.sh_addr);
  fprintf(s, "sh_offset   : 0x%X\n", h.sh_offset);
  fprintf(s, "sh_size     : 0x%X\n", h.sh_size);
  fprintf(s, "sh_link     : 0x%X\n", h.sh_link);
  fprintf(s, "sh_info     : 0x%X\n", h.sh_info);
  fprintf(s, "sh_addralign: 0x%X\n", h.sh_addralign);
  fprintf(s, "sh_entsize  : 0x%X\n", h.sh_entsize);
}

void ElfSegment::dump(FILE *s) const
{
  const Elf32ProgramHeader &h = programHeader;
  fprintf(s, "\nprogram header\n");
  const char *type = nullptr;
  switch (h.p_type) {
  case 0: type = "PT_NULL"; break;
  case 1: type = "PT_LOAD"; break;
  case 2: type = "PT_DYNAMIC"; break;
  case 3: type = "PT_INTERP"; break;
  case 4: type = "PT_NOTE"; break;
  case 5: type = "PT_SHLIB"; break;
  case 6: type = "PT_PHDR"; break;
  case 7: type = "PT_TLS"; break;
  case 0x60000000: type = "PT_LOOS"; break;
  case 0x6FFFFFFF: type = "PT_HIOS"; break;
  }
  if (type)
    fprintf(s, "p_type      : %s\n", type);
  else
    fprintf(s, "p_type      : 0x%X\n", h.p_type);
  fprintf(s, "p_offset    : 0x%X\n", h.p_offset);
  fprintf(s, "p_vaddr     : 0x%X\n", h.p_vaddr);
  fprintf(s, "p_paddr     : 0x%X\n", h.p_paddr);
  fprintf(s, "p_filesz    : 0x%X\n", h.p_filesz);
  fprintf(s, "p_memsz     : 0x%X\n", h.p_memsz);
  fprintf(s, "p_flags     : 0x%X\n", h.p_flags);
  fprintf(s, "p_align     : 0x%X\n", h.p_align);
}

void ElfFile::dump(FILE *s) const
{
  dumpHeader(s);
  fprintf(s, "Sections\n");
  fprintf(s, "--------\n");
  for (ElfSection *section : sectionList)
    section->dump(s);
  fprintf(s, "Programs\n");
  fprintf(s, "--------\n");
  for (ElfSegment *segment : segmentList)
    segment->dump(s);
  fprintf(s, "Symbols by name\n");
  fprintf(s, "---------------\n");
  for (ElfSymbol *symbol : byName) {
    const Elf32SymbolEntry &e = symbol->entry();
    fprintf(s, "%s:\n", symbol->name().toLatin1().constData());
    fprintf(s, "  st_value: 0x%x\n", symbol->value());
    fprintf(s, "  st_size : 0x%x\n", e.st_size);
    fprintf(s, "  st_info : 0x%x\n", unsigned(e.st_info));
    fprintf(s, "  st_other: 0x%x\n", unsigned(e.st_other));
    fprintf(s, "  st_shndx: 0x%x\n", unsigned(e.st_shndx));
    fprintf(s, "\n");
  }
  fprintf(s, "Symbols by address\n");
  fprintf(s, "------------------\n");
  for (ElfSymbol *symbol : byAddress)
    fprintf(s, "0x%x : %s\n", symbol->value(), symbol->name().toLatin1().constData());
}

void dumpFileRange(FILE *file, uint32_t offset, int length)
{
  printf("offset: 0x%X, length: %d\n", offset, length);
  const long saved = ftell(file);
  fseek(file, long(offset), SEEK_SET);
  uint32_t position = offset;
  while (length > 0) {
    unsigned char bytes[8];
    const size_t want = size_t(length < 8 ? length : 8);
    const size_t got = fread(bytes, 1, want, file);
    if (got == 0)
      break;
    printf("0x%08X: ", position);
    for (size_t i = 0; i < got; ++i)
      printf("0x%02X ", bytes[i]);
    printf("\n");
    position += uint32_t(got);
    length -= int(got);
  }
  fseek(file, saved, SEEK_SET);
}
