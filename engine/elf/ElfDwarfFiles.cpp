/*
 * Shares opened ELF files between users and deletes each when its last use ends. Every successful
 * open or addUse must be matched by a close.
 */
#include "ElfDwarfFiles.h"

#include "ElfDwarfFile.h"


#include <algorithm>

ElfDwarfFiles::ElfDwarfFiles() = default;

ElfDwarfFiles::~ElfDwarfFiles()
{
  // Deletes the remaining files whatever their use counts, so pointers handed out must not be used
  // after this object is gone.
  for (Entry &e : entries)
    delete e.file;
}

ElfDwarfFile *ElfDwarfFiles::open(const Path &path, bool loadDebugInfo, int32_t addressOffset, bool dwarfOption1,
                                  bool dwarfOption2, bool loadBySections)
{
  // lastModified re-reads the file system, so a file changed since it was
  // opened gets an entry of its own.
  const QDateTime modified = path.lastModified();
  // loadDebugInfo is deliberately not part of the match: a file opened without debug information
  // is upgraded in place when a later user wants it.
  for (Entry &e : entries) {
    if (e.path == path && e.modified == modified && e.addressOffset == addressOffset && e.dwarfOption1 == dwarfOption1 &&
        e.dwarfOption2 == dwarfOption2 && e.loadBySections == loadBySections &&
        e.placeObjectSections == placeObjectSections) {
      if (!e.debugInfoLoaded && loadDebugInfo) {
        e.file->loadDebugInformation(e.addressOffset, e.dwarfOption1, e.dwarfOption2);
        e.debugInfoLoaded = true;
      }
      // Counted only after the upgrade, so an exception from it leaves the entry as it was.
      ++e.useCount;
      return e.file;
    }
  }
  ElfDwarfFile *file = create(path, loadDebugInfo, addressOffset, dwarfOption1, dwarfOption2, loadBySections);
  if (!file)
    return nullptr;
  entries.push_back({path, modified, file, loadDebugInfo, addressOffset, dwarfOption1, dwarfOption2, loadBySections,
                     placeObjectSections, 1});
  return file;
}

void ElfDwarfFiles::close(ElfDwarfFile *file)
{
  auto it = std::find_if(entries.begin(), entries.end(), [file](const Entry &e) { return e.file == file; });
  // Null or a file from elsewhere is ignored.
  if (it == entries.end())
    return;
  if (--it->useCount <= 0) {
    delete it->file;
    entries.erase(it);
  }
}

void ElfDwarfFiles::addUse(ElfDwarfFile *file)
{
  for (Entry &e : entries)
    if (e.file == file)
      ++e.useCount;
}

int ElfDwarfFiles::useCount(const ElfDwarfFile *file) const
{
  for (const Entry &e : entries)
    if (e.file == file)
      return e.useCount;
  return 0;
}
