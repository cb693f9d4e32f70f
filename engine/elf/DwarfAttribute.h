#pragma once

#include <cstdint>
#include <cstdio>

class DwarfInformation;
class DwarfCompilationUnit;
class DwarfDebuggingInformationEntry;

// One attribute value of an entry as read by readAttributeValue.
//
// Every entry of a unit's tree holds one of these per attribute, so the
// record is kept to 16 bytes on a 64-bit host: the attribute code (DW_AT_
// codes end at 0x3fff), the form (DW_FORM_ codes the reader knows end at
// 0x1f21) and the kind share one word.
struct DwarfAttribute
{
  enum Kind { Constant = 0, SignedConstant = 1, Block = 2, Reference = 3, String = 4 };

  DwarfAttribute() : attribute(0), form(0), kind(Constant) {}

  int32_t attribute : 16;
  uint32_t form : 13;
  Kind kind : 3;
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

static_assert(sizeof(void *) != 8 || sizeof(DwarfAttribute) == 16, "DwarfAttribute grew past 16 bytes");
