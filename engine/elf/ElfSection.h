#pragma once

#include "ElfTypes.h"

#include <QString>

#include <cstdio>

class ElfFile;

// One section header of an ElfFile and a view of its contents in the image.
class ElfSection
{
public:
  ElfSection(ElfFile *file, int index, const Elf32SectionHeader &header, unsigned char *contents);
  virtual ~ElfSection();

  const Elf32SectionHeader &header() const { return sectionHeader; }
  // image + sh_offset, or null for SHT_NOBITS and empty sections.
  unsigned char *contents() const { return data; }
  // Bytes of contents held in the image (0 for SHT_NOBITS).
  uint32_t contentSize() const { return data ? sectionHeader.sh_size : 0; }
  ElfFile *file() const { return elfFile; }
  int index() const { return sectionIndex; }

  // The name from the section-header string table; empty without one.
  QString name() const;
  // The same name as the Latin-1 bytes of the string table; "" without one.
  const char *rawName() const;
  // The NUL-terminated string at offset of this string section.  Throws
  // HException "not a string section" for another type, and names the file
  // when the offset or the string runs outside the section.
  const char *stringAt(uint32_t offset) const;

  virtual void dump(FILE *stream) const;

  // Used by the object-file interface while it enumerates sections.
  bool listed = false;

private:
  ElfFile *elfFile;
  int sectionIndex;
  Elf32SectionHeader sectionHeader;
  unsigned char *data;
};
