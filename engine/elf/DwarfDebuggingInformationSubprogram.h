#pragma once

#include "DwarfDebuggingInformationEntry.h"

// An entry with tag DW_TAG_subprogram; listed in its unit's subprograms.
class DwarfDebuggingInformationSubprogram : public DwarfDebuggingInformationEntry
{
public:
  using DwarfDebuggingInformationEntry::DwarfDebuggingInformationEntry;
  ~DwarfDebuggingInformationSubprogram() override;
};
