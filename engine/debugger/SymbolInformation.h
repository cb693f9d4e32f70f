#pragma once

#include <QString>

#include <cstdint>

// One entry of the symbol browser: a function, data object, section or other
// symbol of a program file, with where it is declared.  Derived records may
// find the declaration details lazily; callers always go through the queries.
class SymbolInformation
{
public:
  // Kinds of record.
  // An equate is an absolute symbol without a type: its value is a number
  // (a linker-script constant, an assembler .equ), not a place in memory.
  enum Kind { DataObject = 4097, Section = 4098, OtherSymbol = 4099, Equate = 4100, Function = 4101 };

  SymbolInformation(int kind, const QString &name, uint32_t address, uint32_t size, const QString &typeText,
                    const QString &sectionText, const QString &fileText, int line, bool local);
  virtual ~SymbolInformation();

  int kind() const { return symbolKind; }
  uint32_t address() const { return symbolAddress; }
  uint32_t size() const { return symbolSize; }
  // The last address the symbol covers (its address when the size is 0).
  uint32_t endAddress() const { return symbolSize ? symbolAddress + symbolSize - 1 : symbolAddress; }
  bool isLocal() const { return localSymbol; }

  virtual int declarationLine();
  virtual QString declarationFile();
  virtual QString name();
  virtual QString typeText();
  virtual QString sectionText();

protected:
  int symbolKind;
  QString symbolName;
  uint32_t symbolAddress;
  uint32_t symbolSize;
  QString symbolType;
  QString symbolSection;
  QString symbolFile;
  int symbolLine;
  bool localSymbol;
};
