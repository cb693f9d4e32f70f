#pragma once

#include "ObjectFileInterface.h"

#include <cstddef>

class ElfDwarfFile;
class ElfSection;

// The summary of an ELF executable.  The caller keeps the file open for the
// interface's lifetime.
class ElfDwarfObjectFileInterface : public ObjectFileInterface
{
public:
  explicit ElfDwarfObjectFileInterface(ElfDwarfFile *file);
  ~ElfDwarfObjectFileInterface() override;

  uint32_t codeSize() const override { return code; }
  uint32_t dataSize() const override { return data; }
  uint32_t constSize() const override { return constant; }
  void rewind() override;
  SymbolInformation *nextSymbol() override;
  bool segments(std::vector<SegmentInformation> &list) override;
  bool sections(std::vector<SectionInformation> &list) override;
  QString path() const override;

  // The record kind of an ELF symbol type; false for types not listed.
  virtual bool symbolKind(unsigned elfType, int &kind) const;

private:
  bool isReported(const ElfSection *section) const;
  bool isRunCopy(const ElfSection *section) const;

  ElfDwarfFile *file;
  uint32_t code = 0;
  uint32_t data = 0;
  uint32_t constant = 0;
  int nextSectionIndex = 0;
  size_t nextSymbolPosition = 0;
};
