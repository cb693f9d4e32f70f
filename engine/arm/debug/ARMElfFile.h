#pragma once

#include "ElfFile.h"

// An ARM program file: its symbols know ARM and Thumb code, and every
// address it reports is moved by the load offset, except addresses at or
// above the relocation bound (when one is set).
class ARMElfFile : public ElfFile
{
public:
  explicit ARMElfFile(uint32_t loadOffset = 0, uint32_t relocationBound = 0, bool demangle = true);

  uint32_t adjustAddress(uint32_t address) const override;

  uint32_t loadOffset() const { return offset; }
  uint32_t relocationBound() const { return bound; }

protected:
  ElfSymbol *newSymbol(const QString &name, const Elf32SymbolEntry &entry, const unsigned char *location) override;

private:
  uint32_t offset;
  uint32_t bound;
};
