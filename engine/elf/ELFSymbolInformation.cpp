#include "ELFSymbolInformation.h"

#include "DwarfCompilationUnit.h"
#include "DwarfDebuggingInformationEntry.h"
#include "DwarfInformation.h"

ELFSymbolInformation::ELFSymbolInformation(DwarfInformation *dwarf, int kind, const QString &name, uint32_t address,
                                           uint32_t size, const QString &typeText, const QString &sectionText,
                                           const QString &fileText, int line, bool local)
  : SymbolInformation(kind, name, address, size, typeText, sectionText, fileText, line, local), dwarf(dwarf)
{
}

void ELFSymbolInformation::resolve()
{
  if (resolved)
    return;
  resolved = true;
  if (!dwarf)
    return;
  DwarfDebuggingInformationEntry *entry = nullptr;
  if (symbolKind == DataObject) {
    entry = dwarf->variableAt(symbolAddress);
    // The address ranges of units cover code only: a data object is looked
    // for in every unit.
    for (DwarfCompilationUnit *unit : dwarf->compilationUnits()) {
      if (entry)
        break;
      entry = unit->variableAtAddress(symbolAddress - uint32_t(dwarf->addressOffset));
    }
  }
  else if (symbolKind == Function)
    entry = dwarf->functionAt(symbolAddress & ~1u);
  if (!entry)
    return;
  DwarfDeclarationDetails details;
  entry->declarationDetails(details);
  if (!details.type.empty())
    symbolType = QString::fromStdString(details.type);
  if (!details.file.empty())
    symbolFile = QString::fromStdString(details.file);
  if (details.line >= 0)
    symbolLine = details.line;
}

int ELFSymbolInformation::declarationLine()
{
  resolve();
  return SymbolInformation::declarationLine();
}

QString ELFSymbolInformation::declarationFile()
{
  resolve();
  return SymbolInformation::declarationFile();
}

QString ELFSymbolInformation::typeText()
{
  resolve();
  return SymbolInformation::typeText();
}
