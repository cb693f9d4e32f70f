#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

// One attribute specification of an abbreviation.  implicitConst holds the
// value of a DW_FORM_implicit_const specification.
struct DwarfAttributeSpecification
{
  uint32_t attribute;
  uint32_t form;
  int32_t implicitConst;
};

// One entry of a unit's abbreviation table.
class DwarfAbbreviation
{
public:
  uint32_t code = 0;
  uint32_t tag = 0;
  bool hasChildren = false;
  // Every attribute takes no bytes of the entry (DW_FORM_flag_present,
  // DW_FORM_implicit_const): all entries of this abbreviation have the same
  // attribute values.
  bool valuesImplied = false;
  std::vector<DwarfAttributeSpecification> specifications;

  void dump(FILE *stream) const;
};
