/*
 * Sorts a symbol-table entry into ARM code, Thumb code or other, then moves its value through the
 * file's adjustAddress.
 */
#include "ARMElfSymbol.h"

#include "ElfFile.h"

namespace {
// The ARM ELF symbol types of Thumb functions and Thumb labels.
constexpr unsigned STT_ARM_TFUNC = 13;
constexpr unsigned STT_ARM_16BIT = 15;
constexpr unsigned STT_FUNC = 2;
} // namespace

int ARMElfSymbol::kindOf(const Elf32SymbolEntry &entry, uint32_t &value)
{
  value = entry.st_value;
  const unsigned type = entry.st_info & 0xF;
  if (type == STT_FUNC) {
    // Bit 0 of a function's value marks Thumb code: 0x8001 yields ThumbCode and 0x8000. Clearing
    // it here means adjustAddress compares the plain address with its bound.
    if (value & 1) {
      value &= ~1u;
      return ThumbCode;
    }
    return ARMCode;
  }
  if (type == STT_ARM_TFUNC || type == STT_ARM_16BIT)
    return ThumbCode;
  return Other;
}

ARMElfSymbol::ARMElfSymbol(const QString &name, const Elf32SymbolEntry &entry, const unsigned char *location,
                           const ElfFile &file)
  : ElfSymbol(name, entry, location)
{
  uint32_t raw = 0;
  symbolKind = kindOf(entry, raw);
  translatedValue = file.adjustAddress(raw);
}
