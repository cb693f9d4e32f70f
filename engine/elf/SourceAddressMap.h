#pragma once

#include "Path.h"

#include <cstdint>
#include <cstdio>
#include <vector>

// Code addresses to source lines and back, for the whole file.  One address
// holds one line: the first file that records it wins, and within that file
// the greatest line.
class SourceAddressMap
{
public:
  struct File;
  struct Entry
  {
    uint32_t address;
    int32_t line;
    File *file;
  };
  struct File
  {
    Path path;
    std::vector<Entry *> entries;  // sorted by line
  };

  SourceAddressMap();
  virtual ~SourceAddressMap();

  SourceAddressMap(const SourceAddressMap &) = delete;
  SourceAddressMap &operator=(const SourceAddressMap &) = delete;

  Entry *add(const Path &path, int32_t line, uint32_t address);
  void extendStart(uint32_t address, uint32_t limit);

  // The entry with the greatest address not above address; null when none.
  Entry *entryAtOrBefore(uint32_t address) const;
  // The entry of exactly that address; null when none.
  Entry *entryAt(uint32_t address) const;
  File *file(const Path &path) const;

  const std::vector<File *> &files() const { return fileList; }
  const std::vector<Entry *> &entries() const { return entryList; }

  void dump(FILE *stream) const;

private:
  std::vector<File *> fileList;
  std::vector<Entry *> entryList;
};
