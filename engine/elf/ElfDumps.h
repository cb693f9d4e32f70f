#pragma once

#include <cstdint>
#include <cstdio>

class ElfSection;

// Texts of the ELF dump.
const char *sectionTypeName(const ElfSection &section);
// The SHF_WRITE, SHF_ALLOC and SHF_EXECINSTR flags joined by "+".
const char *sectionFlagsText(const ElfSection &section);
// Hexadecimal listing of length bytes at offset of an open file, 8 to a
// line, on standard output; the file position is restored afterwards.
void dumpFileRange(FILE *file, uint32_t offset, int length);
