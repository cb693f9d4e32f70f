/*
 * Walks the nested records of the ARM attributes section: vendor subsections, then the scopes
 * inside "aeabi", then tag and value pairs. Each level carries a length that is checked against
 * the level around it before anything inside is read. The first file-scope match ends the search,
 * and a malformed length ends it with no value.
 */
#include "ARMFileAttributes.h"

#include "ElfFile.h"
#include "ElfSection.h"

#include <cstring>

std::optional<uint32_t> armFileAttribute(const ElfFile *elf, unsigned tag)
{
  const ElfSection *section = elf ? elf->sectionByName(QStringLiteral(".ARM.attributes")) : nullptr;
  if (!section || !section->contents() || section->contentSize() < 1 || section->contents()[0] != 'A')
    return std::nullopt;
  const unsigned char *p = section->contents() + 1;
  const unsigned char *end = section->contents() + section->contentSize();
  while (end - p >= 4) {
    // The length counts its own four bytes, so anything below 4 could not move p forward.
    const uint32_t length = elf->read32(p);
    if (length < 4 || length > uint32_t(end - p))
      return std::nullopt;
    const unsigned char *subEnd = p + length;
    const unsigned char *q = p + 4;
    const unsigned char *vendor = q;
    while (q < subEnd && *q)
      ++q;
    if (q >= subEnd)
      return std::nullopt;
    const bool aeabi = std::strcmp(reinterpret_cast<const char *>(vendor), "aeabi") == 0;
    ++q;
    while (aeabi && subEnd - q >= 5) {
      const unsigned char *sub = q;
      const uint32_t kind = ElfFile::readULEB128(q, subEnd);
      if (q + 4 > subEnd)
        return std::nullopt;
      const uint32_t size = elf->read32(q);
      // The scope's size counts from its kind byte: one byte of kind and four of size make 5 the
      // least.
      if (size < 5 || size > uint32_t(subEnd - sub))
        return std::nullopt;
      const unsigned char *attributesEnd = sub + size;
      q += 4;
      if (kind == 1) { // the whole file
        while (q < attributesEnd) {
          const uint32_t attribute = ElfFile::readULEB128(q, attributesEnd);
          // Pairs carry no length, so a value must be read in its own form to find the next tag.
          // Tag 5 is text and is skipped past its terminating zero; tag 18 is a number.
          const bool text = attribute == 4 || attribute == 5 || attribute == 67 || (attribute > 32 && (attribute & 1));
          if (text) {
            while (q < attributesEnd && *q)
              ++q;
            ++q;
            continue;
          }
          if (attribute == 32) { // Tag_compatibility: a number and a text
            ElfFile::readULEB128(q, attributesEnd);
            while (q < attributesEnd && *q)
              ++q;
            ++q;
            continue;
          }
          const uint32_t value = ElfFile::readULEB128(q, attributesEnd);
          if (attribute == tag)
            return value;
        }
      }
      q = attributesEnd;
    }
    p = subEnd;
  }
  return std::nullopt;
}

// A missing attribute, 0 and 4 all fail the comparison with 2 and give 4.
int armWideCharacterSize(const ElfFile *elf)
{
  // Tag_ABI_PCS_wchar_t (18): 0 where the program uses no wchar_t, else its
  // size in bytes.
  return armFileAttribute(elf, 18) == 2u ? 2 : 4;
}
