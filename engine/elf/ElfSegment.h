#pragma once

#include "ElfTypes.h"

#include <cstdio>

class ElfFile;

// One program header of an ElfFile and a view of its contents in the image.
class ElfSegment
{
public:
  ElfSegment(ElfFile *file, const Elf32ProgramHeader &header, unsigned char *contents);

  const Elf32ProgramHeader &header() const { return programHeader; }
  // image + p_offset, or null when p_filesz is 0.
  unsigned char *contents() const { return data; }
  ElfFile *file() const { return elfFile; }

  void dump(FILE *stream) const;

private:
  ElfFile *elfFile;
  Elf32ProgramHeader programHeader;
  unsigned char *data;
};
