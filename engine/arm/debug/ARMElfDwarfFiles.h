#pragma once

#include "ElfDwarfFiles.h"

#include <cstdint>
#include <map>

// The open program files of an ARM debugging session: every file is an
// ARMElfDwarfFile.  A file opened with a load offset moves only the symbols
// (and the relocations against them) below the symbol limit of its path.
class ARMElfDwarfFiles : public ElfDwarfFiles
{
public:
  // The symbol limit of the files of that path opened with a load offset
  // from now on; 0 (the default) moves every symbol.  A file already open
  // keeps the limit it was opened with.
  void setSymbolLimit(const Path &path, uint32_t limit);
  uint32_t symbolLimit(const Path &path) const;

protected:
  ElfDwarfFile *create(const Path &path, bool loadDebugInfo, int32_t loadOffset, bool ignoreDebugAranges,
                       bool ignoreDebugFrame, bool loadBySections) override;

private:
  std::map<QString, uint32_t> limits;
};
