#pragma once

#include <cstdint>

// The 32-bit ELF records as the model holds them: decoded into host byte
// order.  The image itself always stays in the file's byte order.
struct Elf32Header
{
  unsigned char e_ident[16];
  uint16_t e_type;
  uint16_t e_machine;
  uint32_t e_version;
  uint32_t e_entry;
  uint32_t e_phoff;
  uint32_t e_shoff;
  uint32_t e_flags;
  uint16_t e_ehsize;
  uint16_t e_phentsize;
  uint16_t e_phnum;
  uint16_t e_shentsize;
  uint16_t e_shnum;
  uint16_t e_shstrndx;
};

struct Elf32ProgramHeader
{
  uint32_t p_type;
  uint32_t p_offset;
  uint32_t p_vaddr;
  uint32_t p_paddr;
  uint32_t p_filesz;
  uint32_t p_memsz;
  uint32_t p_flags;
  uint32_t p_align;
};

struct Elf32SectionHeader
{
  uint32_t sh_name;
  uint32_t sh_type;
  uint32_t sh_flags;
  uint32_t sh_addr;
  uint32_t sh_offset;
  uint32_t sh_size;
  uint32_t sh_link;
  uint32_t sh_info;
  uint32_t sh_addralign;
  uint32_t sh_entsize;
};

struct Elf32SymbolEntry
{
  uint32_t st_name;
  uint32_t st_value;
  uint32_t st_size;
  unsigned char st_info;
  unsigned char st_other;
  uint16_t st_shndx;
};

namespace Elf
{
enum : uint32_t {
  ELFCLASSNONE = 0, ELFCLASS32 = 1, ELFCLASS64 = 2,
  ELFDATANONE = 0, ELFDATA2LSB = 1, ELFDATA2MSB = 2,
  EI_CLASS = 4, EI_DATA = 5, EI_VERSION = 6,
  PT_NULL = 0, PT_LOAD = 1,
  SHT_NULL = 0, SHT_PROGBITS = 1, SHT_SYMTAB = 2, SHT_STRTAB = 3, SHT_NOBITS = 8,
  SHF_WRITE = 1, SHF_ALLOC = 2, SHF_EXECINSTR = 4,
  SHN_UNDEF = 0, SHN_ABS = 0xFFF1, SHN_COMMON = 0xFFF2,
  STT_NOTYPE = 0, STT_OBJECT = 1, STT_FUNC = 2, STT_SECTION = 3, STT_FILE = 4,
  STB_LOCAL = 0, STB_GLOBAL = 1, STB_WEAK = 2,
  EhdrSize = 52, PhdrSize = 32, ShdrSize = 40, SymSize = 16
};
}
