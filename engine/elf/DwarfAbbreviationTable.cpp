#include "DwarfAbbreviationTable.h"

#include "DwarfConstants.h"
#include "DwarfCursor.h"

#include <algorithm>

using namespace Dwarf;

DwarfAbbreviationTable::DwarfAbbreviationTable(const unsigned char *section, uint32_t size, uint32_t offset, bool big)
{
  DwarfCursor c(section, section + offset, section + size, big, ".debug_abbrev");
  try {
    while (!c.atEnd()) {
      const uint32_t code = c.uleb();
      if (code == 0)
        break;
      list.emplace_back();
      DwarfAbbreviation &a = list.back();
      a.code = code;
      a.tag = c.uleb();
      a.hasChildren = c.u8() != 0;
      for (;;) {
        const uint32_t attribute = c.uleb();
        const uint32_t form = c.uleb();
        if (attribute == 0 && form == 0)
          break;
        int32_t implicitConst = 0;
        if (form == DW_FORM_implicit_const)
          implicitConst = c.sleb();
        if (attribute != 0 && form != 0)
          a.specifications.push_back({attribute, form, implicitConst});
      }
      a.valuesImplied = !a.specifications.empty() &&
                        std::all_of(a.specifications.begin(), a.specifications.end(), [](const DwarfAttributeSpecification &s) {
                          return s.form == DW_FORM_flag_present || s.form == DW_FORM_implicit_const;
                        });
    }
  } catch (const DwarfReadError &e) {
    problem = e.message;
  }
  std::stable_sort(list.begin(), list.end(),
                   [](const DwarfAbbreviation &a, const DwarfAbbreviation &b) { return a.code < b.code; });
  list.shrink_to_fit();
}

const DwarfAbbreviation *DwarfAbbreviationTable::find(uint32_t code) const
{
  // Codes are usually 1..n in order: try the direct slot first.
  if (code >= 1 && code <= list.size() && list[code - 1].code == code)
    return &list[code - 1];
  auto it = std::lower_bound(list.begin(), list.end(), code, [](const DwarfAbbreviation &a, uint32_t c) { return a.code < c; });
  return it != list.end() && it->code == code ? &*it : nullptr;
}
