#pragma once

#include "LoadFileSections.h"

#include <cstdint>

// An image that is downloaded into target memory, verified against it or
// shown in a disassembly view: a raw binary, a text hex format or an ELF
// executable.  Derived classes fill the sections in readSections.
class LoadFileInterface
{
public:
  LoadFileInterface();
  virtual ~LoadFileInterface();

  LoadFileInterface(const LoadFileInterface &) = delete;
  LoadFileInterface &operator=(const LoadFileInterface &) = delete;

  virtual bool hasEntryPoint() const = 0;
  virtual void setEntryPoint(uint32_t address) = 0;
  virtual uint32_t entryPoint() const = 0;
  // True when the file places its contents at target addresses itself; false
  // when the user must give a load address (raw binary).
  virtual bool hasAddresses() const = 0;
  virtual void setLoadAddress(uint32_t address) = 0;
  // Replaces the sections by one "Contiguous section" from the lowest section
  // address to the highest section end, gaps filled with fill.  Throws
  // HException naming the two outer sections and the span when the span is
  // above maximumContiguousSpan, or when the block cannot be allocated.
  virtual void makeContiguous(unsigned char fill);
  // Reads the sections, then sorts both lists by ascending address.
  virtual void sortSections();
  // True when the debugger can load symbols from this file.
  virtual bool hasSymbols() const;
  // Offset the debugger applies to the file's symbols.
  virtual int32_t loadOffset() const;
  // Fills the sections by appending to loadFileSections (not through
  // sections(), which calls this); false on failure.
  virtual bool readSections() = 0;

  // The sections, read on first use when the file is loadable.  Throws
  // HException "cannot read sections from load file" when reading fails (and
  // tries again on the next call).
  LoadFileSections &sections();
  void discardAllModifiedData();

  // The largest block makeContiguous makes: the setting under
  // maximumContiguousSpanKey, 512 MiB unless set (an ordinary flash image
  // with its option bytes far above it still fits).
  static constexpr const char *maximumContiguousSpanKey = "Target/Maximum Contiguous Load File Span";
  static constexpr uint64_t defaultMaximumContiguousSpan = uint64_t(512) << 20;
  static uint64_t maximumContiguousSpan();
  static void setMaximumContiguousSpan(uint64_t bytes);

  bool isLoadable() const { return loadable; }
  void setLoadable(bool on) { loadable = on; }

protected:
  LoadFileSections loadFileSections;
  bool sectionsRead = false;
  bool loadable = true;
};
