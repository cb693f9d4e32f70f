#pragma once

#include "ElfTypes.h"

#include <QString>

// One entry of ".symtab": its display name and its fields in host order.
class ElfSymbol
{
public:
  ElfSymbol(const QString &name, const Elf32SymbolEntry &entry, const unsigned char *location);
  virtual ~ElfSymbol();

  virtual uint32_t value() const;

  const QString &name() const { return symbolName; }
  const Elf32SymbolEntry &entry() const { return symbolEntry; }
  // The 16-byte entry inside the image (file byte order).
  const unsigned char *location() const { return entryLocation; }
  unsigned type() const { return symbolEntry.st_info & 0xF; }
  unsigned binding() const { return symbolEntry.st_info >> 4; }

private:
  QString symbolName;
  Elf32SymbolEntry symbolEntry;
  const unsigned char *entryLocation;
};
