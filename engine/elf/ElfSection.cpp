#include "ElfSection.h"

#include "ElfFile.h"
#include "HException.h"

#include <cstring>

ElfSection::ElfSection(ElfFile *file, int index, const Elf32SectionHeader &header, unsigned char *contents)
  : elfFile(file), sectionIndex(index), sectionHeader(header), data(contents)
{
}

ElfSection::~ElfSection() = default;

QString ElfSection::name() const
{
  const int namesIndex = elfFile->header().e_shstrndx;
  ElfSection *names = namesIndex ? elfFile->section(namesIndex) : nullptr;
  if (!names || names->header().sh_type != Elf::SHT_STRTAB)
    return QString();
  return QString::fromLatin1(names->stringAt(sectionHeader.sh_name));
}

const char *ElfSection::rawName() const
{
  const int namesIndex = elfFile->header().e_shstrndx;
  ElfSection *names = namesIndex ? elfFile->section(namesIndex) : nullptr;
  if (!names || names->header().sh_type != Elf::SHT_STRTAB)
    return "";
  return names->stringAt(sectionHeader.sh_name);
}

const char *ElfSection::stringAt(uint32_t offset) const
{
  if (sectionHeader.sh_type != Elf::SHT_STRTAB)
    throw HException("not a string section");
  const uint32_t length = contentSize();
  if (offset >= length) {
    if (offset == 0)
      return "";
    throw HException(QString("string offset 0x%1 outside section %2 of ELF file: ")
                         .arg(offset, 0, 16).arg(sectionIndex) + elfFile->path().toString());
  }
  const char *text = reinterpret_cast<const char *>(data) + offset;
  if (!std::memchr(text, 0, length - offset))
    throw HException(QString("unterminated string at 0x%1 in section %2 of ELF file: ")
                         .arg(offset, 0, 16).arg(sectionIndex) + elfFile->path().toString());
  return text;
}
