#pragma once

#include "SymbolInformation.h"

class DwarfInformation;

// A symbol of an ELF file whose declaration line, file and type come from the
// file's DWARF information, looked up once when first asked for.
class ELFSymbolInformation : public SymbolInformation
{
public:
  ELFSymbolInformation(DwarfInformation *dwarf, int kind, const QString &name, uint32_t address, uint32_t size,
                       const QString &typeText, const QString &sectionText, const QString &fileText, int line,
                       bool local);

  int declarationLine() override;
  QString declarationFile() override;
  QString typeText() override;

private:
  void resolve();

  bool resolved = false;
  DwarfInformation *dwarf;
};
