/*
 * Moves addresses by the load offset and passes itself to each symbol it creates, so symbol values
 * follow the same rule.
 */
#include "ARMElfFile.h"

#include "ARMElfSymbol.h"

ARMElfFile::ARMElfFile(uint32_t loadOffset, uint32_t relocationBound, bool demangle)
  : ElfFile(true, demangle), offset(loadOffset), bound(relocationBound)
{
}

uint32_t ARMElfFile::adjustAddress(uint32_t address) const
{
  // With offset 0x1000 and bound 0x8000, 0x7FFC becomes 0x8FFC but 0x8000 stays.
  if (bound == 0 || address < bound)
    return address + offset;
  return address;
}

ElfSymbol *ARMElfFile::newSymbol(const QString &name, const Elf32SymbolEntry &entry, const unsigned char *location)
{
  return new ARMElfSymbol(name, entry, location, *this);
}
