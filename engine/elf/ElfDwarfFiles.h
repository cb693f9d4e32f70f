#pragma once

#include "Path.h"

#include <QDateTime>

#include <cstdint>
#include <vector>

class ElfDwarfFile;

// The open ELF files of the system, shared by everything that opens the
// same file with the same options, with use counts.
class ElfDwarfFiles
{
public:
  ElfDwarfFiles();
  virtual ~ElfDwarfFiles();

  ElfDwarfFiles(const ElfDwarfFiles &) = delete;
  ElfDwarfFiles &operator=(const ElfDwarfFiles &) = delete;

  // The shared file; a new one (through create) when none matches.  Errors
  // of opening pass as HException and leave no entry.
  ElfDwarfFile *open(const Path &path, bool loadDebugInfo, int32_t addressOffset, bool dwarfOption1,
                     bool dwarfOption2, bool loadBySections);
  void close(ElfDwarfFile *file);
  void addUse(ElfDwarfFile *file);
  int useCount(const ElfDwarfFile *file) const;
  int count() const { return int(entries.size()); }
  // Whether files opened from now on read an object file's DWARF
  // information with its sections placed one after the other (off: each
  // section at 0).  Files already open keep theirs.
  void setPlaceObjectSections(bool on) { placeObjectSections = on; }
  bool placesObjectSections() const { return placeObjectSections; }

protected:
  // A new, opened file object for the path and options; null when none.
  virtual ElfDwarfFile *create(const Path &path, bool loadDebugInfo, int32_t addressOffset, bool dwarfOption1,
                               bool dwarfOption2, bool loadBySections) = 0;

private:
  struct Entry
  {
    Path path;
    QDateTime modified;
    ElfDwarfFile *file;
    bool debugInfoLoaded;
    int32_t addressOffset;
    bool dwarfOption1;
    bool dwarfOption2;
    bool loadBySections;
    bool placeObjectSections;
    int useCount;
  };
  std::vector<Entry> entries;
  bool placeObjectSections = false;
};
