#pragma once

#include "DwarfDebuggingInformationEntry.h"

// An entry with tag DW_TAG_variable; listed in its unit's variables.
class DwarfDebuggingInformationVariable : public DwarfDebuggingInformationEntry
{
public:
  using DwarfDebuggingInformationEntry::DwarfDebuggingInformationEntry;
  ~DwarfDebuggingInformationVariable() override;
};
