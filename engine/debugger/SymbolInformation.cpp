#include "SymbolInformation.h"

SymbolInformation::SymbolInformation(int kind, const QString &name, uint32_t address, uint32_t size,
                                     const QString &typeText, const QString &sectionText, const QString &fileText,
                                     int line, bool local)
  : symbolKind(kind), symbolName(name), symbolAddress(address), symbolSize(size), symbolType(typeText),
    symbolSection(sectionText), symbolFile(fileText), symbolLine(line), localSymbol(local)
{
}

SymbolInformation::~SymbolInformation() = default;

int SymbolInformation::declarationLine()
{
  return symbolLine;
}

QString SymbolInformation::declarationFile()
{
  return symbolFile;
}

QString SymbolInformation::name()
{
  return symbolName;
}

QString SymbolInformation::typeText()
{
  return symbolType;
}

QString SymbolInformation::sectionText()
{
  return symbolSection;
}
