#pragma once

#include <cstdint>
#include <cstdio>

class DwarfInformation;
class DwarfCompilationUnit;
class DwarfDebuggingInformationEntry;

// One attribute value of an entry as read by readAttributeValue.
struct DwarfAttribute
{
  enum Kind : int32_t { Constant = 0, SignedConstant = 1, Block = 2, Reference = 3, String = 4 };

  int32_t attribute = 0;
  uint32_t form = 0;
  Kind kind = Constant;
  int32_t value = 0;
  // A block's or string's bytes; for the unit-relative reference forms the
  // compilation unit of the entry that holds the attribute.
  const void *data = nullptr;

  const unsigned char *bytes() const { return static_cast<const unsigned char *>(data); }
  const char *text() const { return kind == String && data ? static_cast<const char *>(data) : nullptr; }
  uint32_t unsignedValue() const { return uint32_t(value); }

  // The entry a reference designates; null when it cannot be resolved.
  DwarfDebuggingInformationEntry *referencedEntry(const DwarfInformation &information) const;

  void dump(FILE *stream) const;
};
