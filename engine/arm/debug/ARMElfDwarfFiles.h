#pragma once

#include "ElfDwarfFiles.h"

// The open program files of an ARM debugging session: every file is an
// ARMElfDwarfFile.  A file opened with a load offset takes its relocation
// bound from the same file opened without one.
class ARMElfDwarfFiles : public ElfDwarfFiles
{
protected:
  ElfDwarfFile *create(const Path &path, bool loadDebugInfo, int32_t loadOffset, bool ignoreDebugAranges,
                       bool ignoreDebugFrame, bool loadBySections) override;
};
