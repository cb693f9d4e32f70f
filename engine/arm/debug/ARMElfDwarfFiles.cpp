#include "ARMElfDwarfFiles.h"

#include "ARMElfDwarfFile.h"

#include <memory>

ElfDwarfFile *ARMElfDwarfFiles::create(const Path &path, bool loadDebugInfo, int32_t loadOffset,
                                       bool ignoreDebugAranges, bool ignoreDebugFrame, bool loadBySections)
{
  auto file = std::make_unique<ARMElfDwarfFile>(path);
  if (loadOffset != 0) {
    file->setLoadOffset(uint32_t(loadOffset));
    ElfDwarfFile *plain = open(path, false, 0, ignoreDebugAranges, ignoreDebugFrame, loadBySections);
    if (auto *arm = dynamic_cast<ARMElfDwarfFile *>(plain)) {
      file->setRelocationBound(arm->relocationBound());
      // Only the bound was wanted: the plain file stays shared if others
      // use it, else it goes.
      close(plain);
    }
  }
  file->open(loadDebugInfo, loadOffset, ignoreDebugAranges, ignoreDebugFrame, loadBySections);
  return file.release();
}
