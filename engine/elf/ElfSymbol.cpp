#include "ElfSymbol.h"

ElfSymbol::ElfSymbol(const QString &name, const Elf32SymbolEntry &entry, const unsigned char *location)
  : symbolName(name), symbolEntry(entry), entryLocation(location)
{
}

ElfSymbol::~ElfSymbol() = default;

uint32_t ElfSymbol::value() const
{
  return symbolEntry.st_value;
}
