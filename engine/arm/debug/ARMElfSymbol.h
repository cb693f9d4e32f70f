#pragma once

#include "ElfSymbol.h"

class ElfFile;

// A symbol of an ARM program: whether it names ARM code, Thumb code or
// anything else, and its value with the Thumb bit cleared and moved by the
// file's load offset.
class ARMElfSymbol : public ElfSymbol
{
public:
  enum Kind
  {
    ARMCode = 0,
    ThumbCode = 1,
    Other = 2
  };

  ARMElfSymbol(const QString &name, const Elf32SymbolEntry &entry, const unsigned char *location, const ElfFile &file);

  uint32_t value() const override { return translatedValue; }
  int kind() const { return symbolKind; }
  bool isThumb() const { return symbolKind == ThumbCode; }
  bool isARM() const { return symbolKind == ARMCode; }

  // The kind of a symbol-table entry, and its value with the Thumb bit
  // cleared where the kind is Thumb code of a function.
  static int kindOf(const Elf32SymbolEntry &entry, uint32_t &value);

private:
  uint32_t translatedValue;
  int symbolKind;
};
