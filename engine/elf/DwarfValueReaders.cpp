#include "DwarfValueReaders.h"

#include "DwarfCompilationUnit.h"
#include "DwarfConstants.h"
#include "DwarfCursor.h"
#include "DwarfInformation.h"
#include "DwarfMacroTable.h"

#include <cstring>

using namespace Dwarf;

namespace
{
void setString(DwarfAttribute &a, const char *text)
{
  a.kind = DwarfAttribute::String;
  a.data = text;
  a.value = text ? int32_t(std::strlen(text)) : 0;
}

const char *indexedString(const DwarfCompilationUnit &unit, uint32_t index)
{
  const DwarfInformation &info = *unit.information;
  const uint64_t at = uint64_t(unit.strOffsetsBase) + uint64_t(index) * 4;
  if (!info.strOffsetsData || at + 4 > info.strOffsetsSize)
    return nullptr;
  DwarfCursor c(info.strOffsetsData, info.strOffsetsData + at, info.strOffsetsData + info.strOffsetsSize,
                unit.bigEndian, ".debug_str_offsets");
  return info.stringAt(c.u32());
}
}

uint32_t indexedAddress(const DwarfCompilationUnit &unit, uint32_t index)
{
  const DwarfInformation &info = *unit.information;
  const unsigned size = unit.addressSize == 8 ? 8 : 4;
  const uint64_t at = uint64_t(unit.addrBase) + uint64_t(index) * size;
  if (!info.addrData || at + size > info.addrSize)
    return 0;
  DwarfCursor c(info.addrData, info.addrData + at, info.addrData + info.addrSize, unit.bigEndian, ".debug_addr");
  return size == 8 ? uint32_t(c.u64()) : c.u32();
}

DwarfAttribute readAttributeValue(DwarfCompilationUnit &unit, uint32_t attribute, uint32_t form,
                                  int32_t implicitConst, DwarfCursor &c)
{
  DwarfAttribute a;
  a.attribute = int32_t(attribute);
  for (int indirections = 0;; ++indirections) {
    a.form = form;
    switch (form) {
    case DW_FORM_addr:
      a.kind = DwarfAttribute::Constant;
      a.value = int32_t(unit.addressSize == 8 ? uint32_t(c.u64()) : unit.addressSize == 2 ? c.u16() : c.u32());
      return a;
    case DW_FORM_block2:
      a.kind = DwarfAttribute::Block;
      a.value = c.u16();
      a.data = c.skip(uint32_t(a.value));
      return a;
    case DW_FORM_block4: {
      a.kind = DwarfAttribute::Block;
      const uint32_t n = c.u32();
      a.data = c.skip(n);
      a.value = int32_t(n);
      return a;
    }
    case DW_FORM_data2:
      a.value = c.u16();
      return a;
    case DW_FORM_data4:
      a.value = int32_t(c.u32());
      return a;
    case DW_FORM_data8:
      a.kind = DwarfAttribute::Block;
      a.value = 8;
      a.data = c.skip(8);
      return a;
    case DW_FORM_data16:
      a.kind = DwarfAttribute::Block;
      a.value = 16;
      a.data = c.skip(16);
      return a;
    case DW_FORM_string:
      a.kind = DwarfAttribute::String;
      a.data = c.cstring();
      a.value = int32_t(std::strlen(static_cast<const char *>(a.data)) + 1);
      return a;
    case DW_FORM_block:
    case DW_FORM_exprloc: {
      a.kind = DwarfAttribute::Block;
      const uint32_t n = c.uleb();
      a.data = c.skip(n);
      a.value = int32_t(n);
      return a;
    }
    case DW_FORM_block1:
      a.kind = DwarfAttribute::Block;
      a.value = c.u8();
      a.data = c.skip(uint32_t(a.value));
      return a;
    case DW_FORM_data1:
    case DW_FORM_flag:
      a.value = c.u8();
      return a;
    case DW_FORM_sdata:
      a.kind = DwarfAttribute::SignedConstant;
      a.value = c.sleb();
      return a;
    case DW_FORM_strp:
      setString(a, unit.information->stringAt(c.u32()));
      return a;
    case DW_FORM_line_strp:
      setString(a, unit.information->lineStringAt(c.u32()));
      return a;
    case DW_FORM_strx:
    case DW_FORM_GNU_str_index:
      setString(a, indexedString(unit, c.uleb()));
      return a;
    case DW_FORM_strx1:
      setString(a, indexedString(unit, c.u8()));
      return a;
    case DW_FORM_strx2:
      setString(a, indexedString(unit, c.u16()));
      return a;
    case DW_FORM_strx3:
      setString(a, indexedString(unit, c.uN(3)));
      return a;
    case DW_FORM_strx4:
      setString(a, indexedString(unit, c.u32()));
      return a;
    case DW_FORM_strp_sup:
    case DW_FORM_GNU_strp_alt:
      c.u32();
      setString(a, nullptr);
      return a;
    case DW_FORM_udata:
      a.value = int32_t(c.uleb());
      return a;
    case DW_FORM_ref_addr:
      a.kind = DwarfAttribute::Reference;
      a.value = int32_t(unit.version <= 2 && unit.addressSize != 4 ? c.uN(unit.addressSize == 2 ? 2 : 4) : c.u32());
      if (unit.version <= 2 && unit.addressSize == 8)
        c.u32();
      return a;
    case DW_FORM_sec_offset:
    case DW_FORM_ref_sup4:
    case DW_FORM_GNU_ref_alt:
      a.kind = DwarfAttribute::Reference;
      a.value = int32_t(c.u32());
      return a;
    case DW_FORM_ref1:
      a.kind = DwarfAttribute::Reference;
      a.value = c.u8();
      a.data = &unit;
      return a;
    case DW_FORM_ref2:
      a.kind = DwarfAttribute::Reference;
      a.value = c.u16();
      a.data = &unit;
      return a;
    case DW_FORM_ref4:
      a.kind = DwarfAttribute::Reference;
      a.value = int32_t(c.u32());
      a.data = &unit;
      return a;
    case DW_FORM_ref_udata:
      a.kind = DwarfAttribute::Reference;
      a.value = int32_t(c.uleb());
      a.data = &unit;
      return a;
    case DW_FORM_ref8:
    case DW_FORM_ref_sig8:
    case DW_FORM_ref_sup8:
      a.kind = DwarfAttribute::Reference;
      a.value = 8;
      a.data = c.skip(8);
      return a;
    case DW_FORM_indirect:
      if (indirections >= 4)
        c.fail("nested DW_FORM_indirect");
      form = c.uleb();
      continue;
    case DW_FORM_flag_present:
      a.value = 1;
      return a;
    case DW_FORM_implicit_const:
      a.kind = DwarfAttribute::SignedConstant;
      a.value = implicitConst;
      return a;
    case DW_FORM_addrx:
    case DW_FORM_GNU_addr_index:
      a.value = int32_t(indexedAddress(unit, c.uleb()));
      return a;
    case DW_FORM_addrx1:
      a.value = int32_t(indexedAddress(unit, c.u8()));
      return a;
    case DW_FORM_addrx2:
      a.value = int32_t(indexedAddress(unit, c.u16()));
      return a;
    case DW_FORM_addrx3:
      a.value = int32_t(indexedAddress(unit, c.uN(3)));
      return a;
    case DW_FORM_addrx4:
      a.value = int32_t(indexedAddress(unit, c.u32()));
      return a;
    case DW_FORM_loclistx:
    case DW_FORM_rnglistx:
      a.kind = DwarfAttribute::Reference;
      a.value = int32_t(c.uleb());
      return a;
    default:
      // An unknown form has an unknown size: the rest of the entry cannot
      // be read.
      c.fail("unknown attribute form");
    }
  }
}

namespace
{
bool macroMatches(const char *text, const char *name, std::optional<std::string> &value)
{
  if (!text)
    return false;
  const size_t n = std::strlen(name);
  if (std::strncmp(text, name, n) != 0 || (text[n] != 0 && text[n] != ' '))
    return false;
  const char *rest = text + n;
  while (*rest == ' ')
    ++rest;
  // "NAME " is a macro defined as nothing; a bare "NAME" reads as 1.
  value = *rest || text[n] == ' ' ? std::string(rest) : std::string("1");
  return true;
}

// depth limits nesting; units counts every unit searched, so a forged
// section that includes one unit many times over cannot make the search
// run for ever.
std::optional<std::string> findMacro(const DwarfMacroTable &table, const DwarfMacroTable::Section &section,
                                     uint32_t offset, const char *name, int depth, int &units)
{
  if (!section.data || uint64_t(offset) + 7 > section.size || depth > 16 || --units < 0)
    return std::nullopt;
  const DwarfInformation &info = *table.information;
  try {
    DwarfCursor c(section.data, section.data + offset, section.data + section.size, table.bigEndian, ".debug_macro");
    c.u16();
    const uint8_t flags = c.u8();
    const int offsetSize = (flags & 1) ? 8 : 4;
    auto sectionOffset = [&]() -> uint64_t { return offsetSize == 8 ? c.u64() : c.u32(); };
    if (flags & 2)
      sectionOffset();
    std::optional<std::string> value;
    while (!c.atEnd()) {
      const uint8_t op = c.u8();
      switch (op) {
      case 0:
        return std::nullopt;
      case 1:
        c.uleb();
        if (macroMatches(c.cstring(), name, value))
          return value;
        break;
      case 2:
        c.uleb();
        c.cstring();
        break;
      case 3:
        c.uleb();
        c.uleb();
        break;
      case 4:
        break;
      case 5: {
        c.uleb();
        const uint64_t at = sectionOffset();
        if (at <= 0xFFFFFFFFu && macroMatches(info.stringAt(uint32_t(at)), name, value))
          return value;
        break;
      }
      case 6:
        c.uleb();
        sectionOffset();
        break;
      case 7: {
        // In a relocatable file the operand is relocated against the
        // section of the imported unit; in a linked file it is final.
        const uint32_t operandOffset = c.offset();
        uint64_t at = sectionOffset();
        const DwarfMacroTable::Section *target = &section;
        if (auto it = section.imports.find(operandOffset); it != section.imports.end()) {
          if (it->second.first >= table.sections.size())
            break;
          target = &table.sections[it->second.first];
          at = uint32_t(at + it->second.second);
        }
        if (at <= 0xFFFFFFFFu && (target != &section || at != offset)) {
          value = findMacro(table, *target, uint32_t(at), name, depth + 1, units);
          if (value)
            return value;
        }
        break;
      }
      default:
        return std::nullopt;
      }
    }
  } catch (const DwarfReadError &) {
  }
  return std::nullopt;
}
}

std::optional<std::string> findMacroValue(const DwarfMacroTable &table, const DwarfMacroTable::Section &section,
                                          uint32_t offset, const char *name)
{
  int units = 4096;
  return findMacro(table, section, offset, name, 0, units);
}

std::optional<std::string> findMacroValue(const DwarfMacroTable &table, uint32_t offset, const char *name)
{
  if (!table.sections.empty())
    return findMacroValue(table, table.sections.front(), offset, name);
  return findMacroValue(table, DwarfMacroTable::Section{table.data, table.size, {}}, offset, name);
}

std::vector<std::pair<uint32_t, uint32_t>> readRanges(const DwarfCompilationUnit &unit, const DwarfAttribute &ranges,
                                                      uint32_t base)
{
  std::vector<std::pair<uint32_t, uint32_t>> result;
  const DwarfInformation &info = *unit.information;
  try {
    if (unit.version < 5) {
      if (!info.rangeData || uint32_t(ranges.value) >= info.rangeSize)
        return result;
      DwarfCursor c(info.rangeData, info.rangeData + uint32_t(ranges.value), info.rangeData + info.rangeSize,
                    unit.bigEndian, ".debug_ranges");
      for (int guard = 0; guard < 1000000; ++guard) {
        const uint32_t begin = c.u32();
        const uint32_t end = c.u32();
        if (begin == 0 && end == 0)
          break;
        if (begin == 0xFFFFFFFFu) {
          base = end;
          continue;
        }
        if (begin != end)
          result.emplace_back(begin + base, end + base);
      }
      return result;
    }
    if (!info.rnglistsData)
      return result;
    uint64_t at = uint32_t(ranges.value);
    if (ranges.form == Dwarf::DW_FORM_rnglistx) {
      const uint64_t slot = uint64_t(unit.rnglistsBase) + uint64_t(uint32_t(ranges.value)) * 4;
      if (slot + 4 > info.rnglistsSize)
        return result;
      DwarfCursor s(info.rnglistsData, info.rnglistsData + slot, info.rnglistsData + info.rnglistsSize,
                    unit.bigEndian, ".debug_rnglists");
      at = uint64_t(unit.rnglistsBase) + s.u32();
    }
    if (at >= info.rnglistsSize)
      return result;
    DwarfCursor c(info.rnglistsData, info.rnglistsData + at, info.rnglistsData + info.rnglistsSize, unit.bigEndian,
                  ".debug_rnglists");
    auto address = [&]() { return unit.addressSize == 8 ? uint32_t(c.u64()) : c.u32(); };
    for (int guard = 0; guard < 1000000; ++guard) {
      const uint8_t kind = c.u8();
      uint32_t b = 0, e = 0;
      switch (kind) {
      case 0:  // end_of_list
        return result;
      case 1:  // base_addressx
        base = indexedAddress(unit, c.uleb());
        continue;
      case 2:  // startx_endx
        b = indexedAddress(unit, c.uleb());
        e = indexedAddress(unit, c.uleb());
        break;
      case 3:  // startx_length
        b = indexedAddress(unit, c.uleb());
        e = b + c.uleb();
        break;
      case 4:  // offset_pair
        b = base + c.uleb();
        e = base + c.uleb();
        break;
      case 5:  // base_address
        base = address();
        continue;
      case 6:  // start_end
        b = address();
        e = address();
        break;
      case 7:  // start_length
        b = address();
        e = b + c.uleb();
        break;
      default:
        return result;
      }
      if (b != e)
        result.emplace_back(b, e);
    }
  } catch (const DwarfReadError &) {
  }
  return result;
}
