#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class SymbolInformation;
struct SegmentInformation;
struct SectionInformation;

// A summary of a program file for the symbol browser and the memory-usage
// view: code, data and constant sizes, its sections and symbols, and the
// memory segments the linker reserved.
class ObjectFileInterface
{
public:
  virtual ~ObjectFileInterface() {}

  virtual uint32_t codeSize() const = 0;
  virtual uint32_t dataSize() const = 0;
  virtual uint32_t constSize() const = 0;
  // Restarts the enumeration of nextSymbol.
  virtual void rewind() = 0;
  // The next record (owned by the caller), sections first, then symbols in
  // name order; null after the last.
  virtual SymbolInformation *nextSymbol() = 0;
  // Appends the linker-defined memory segments; true when the list is not
  // empty afterwards.
  virtual bool segments(std::vector<SegmentInformation> &list) = 0;
  // Appends the sections the linker placed with load symbols; always true.
  virtual bool sections(std::vector<SectionInformation> &list) = 0;
  virtual QString path() const = 0;
};
