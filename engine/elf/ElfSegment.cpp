#include "ElfSegment.h"

ElfSegment::ElfSegment(ElfFile *file, const Elf32ProgramHeader &header, unsigned char *contents)
  : elfFile(file), programHeader(header), data(contents)
{
}
