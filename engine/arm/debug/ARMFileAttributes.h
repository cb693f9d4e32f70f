#pragma once

#include <cstdint>
#include <optional>

class ElfFile;

// The value of a numeric build attribute that applies to the whole file
// (the "aeabi" subsection's file tags of ".ARM.attributes"); empty when the
// file has no readable section or no such tag.
std::optional<uint32_t> armFileAttribute(const ElfFile *elf, unsigned tag);

// The size in bytes of the program's wchar_t: Tag_ABI_PCS_wchar_t's 2 for a
// program built with 16-bit wide characters, else 4 (the EABI's default).
int armWideCharacterSize(const ElfFile *elf);
