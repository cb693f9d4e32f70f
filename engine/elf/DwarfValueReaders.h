#pragma once

#include "DwarfAttribute.h"
#include "DwarfMacroTable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class DwarfCompilationUnit;
class DwarfCursor;
class DwarfMacroTable;
struct DwarfAttributeSpecification;

// Reads one attribute value of form form at the cursor (advanced).  Throws
// DwarfReadError when the value runs past the cursor's end.
DwarfAttribute readAttributeValue(DwarfCompilationUnit &unit, uint32_t attribute, uint32_t form,
                                  int32_t implicitConst, DwarfCursor &cursor);

// The value of the object-like macro name in the macro unit at offset, or
// none.  Transparent includes are searched first, to a limited depth.
std::optional<std::string> findMacroValue(const DwarfMacroTable &table, uint32_t offset, const char *name);
// The same from offset in one section of the table, following imports into
// the others.
std::optional<std::string> findMacroValue(const DwarfMacroTable &table, const DwarfMacroTable::Section &section,
                                          uint32_t offset, const char *name);

// Address ranges (begin, end) of a DW_AT_ranges value of unit: ".debug_ranges"
// up to DWARF 4, ".debug_rnglists" in DWARF 5.  base is the unit's base
// address.
std::vector<std::pair<uint32_t, uint32_t>> readRanges(const DwarfCompilationUnit &unit, const DwarfAttribute &ranges,
                                                      uint32_t base);
// The address at index of ".debug_addr" for the unit; 0 when outside.
uint32_t indexedAddress(const DwarfCompilationUnit &unit, uint32_t index);
