#pragma once

#include <cstdint>

// Standard names of DWARF constants.  A value without a name gives
// "unexpected DW_<class> 0x<value>" in one buffer shared by all of them,
// overwritten by the next such call.
const char *dwarfTagName(uint32_t value);
const char *dwarfChildrenName(uint32_t value);
const char *dwarfAttributeName(uint32_t value);
const char *dwarfFormName(uint32_t value);
const char *dwarfOperationName(uint32_t value);
const char *dwarfEncodingName(uint32_t value);
const char *dwarfDecimalSignName(uint32_t value);
const char *dwarfEndianityName(uint32_t value);
const char *dwarfAccessibilityName(uint32_t value);
const char *dwarfVirtualityName(uint32_t value);
const char *dwarfVisibilityName(uint32_t value);
const char *dwarfLanguageName(uint32_t value);
const char *dwarfIdentifierCaseName(uint32_t value);
const char *dwarfCallingConventionName(uint32_t value);
const char *dwarfInlineName(uint32_t value);
const char *dwarfOrderingName(uint32_t value);
const char *dwarfDiscriminantName(uint32_t value);
const char *dwarfLineStandardOpName(uint32_t value);
const char *dwarfLineExtendedOpName(uint32_t value);
const char *dwarfMacinfoName(uint32_t value);

// The shared buffer's text for an unknown value of a class.
const char *dwarfUnexpectedName(const char *classPrefix, uint32_t value);
