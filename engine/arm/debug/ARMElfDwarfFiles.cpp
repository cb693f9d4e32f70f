/*
 * Keeps a symbol limit per path and hands it, with the load offset, to each file opened at a
 * non-zero offset. The load settings are in place before open runs.
 */
#include "ARMElfDwarfFiles.h"

#include "ARMElfDwarfFile.h"

#include <memory>

void ARMElfDwarfFiles::setSymbolLimit(const Path &path, uint32_t limit)
{
  if (limit == 0)
    limits.erase(path.toString());
  else
    limits[path.toString()] = limit;
}

uint32_t ARMElfDwarfFiles::symbolLimit(const Path &path) const
{
  const auto it = limits.find(path.toString());
  return it == limits.end() ? 0 : it->second;
}

ElfDwarfFile *ARMElfDwarfFiles::create(const Path &path, bool loadDebugInfo, int32_t loadOffset,
                                       bool ignoreDebugAranges, bool ignoreDebugFrame, bool loadBySections)
{
  auto file = std::make_unique<ARMElfDwarfFile>(path);
  // The cast lets a negative offset work by wrapping: -0x1000 becomes 0xFFFFF000, and adding that
  // in 32 bits moves down.
  if (loadOffset != 0) {
    file->setLoadOffset(uint32_t(loadOffset));
    file->setRelocationBound(symbolLimit(path));
  }
  file->setPlaceObjectSections(placesObjectSections());
  file->open(loadDebugInfo, loadOffset, ignoreDebugAranges, ignoreDebugFrame, loadBySections);
  return file.release();
}
