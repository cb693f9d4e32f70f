#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// ".debug_pubnames" / ".debug_pubtypes", or the external names collected
// from the units.
class DwarfNamesTable
{
public:
  struct Entry
  {
    const char *name;
    uint32_t unitOffset;
    uint32_t unitSize;
    uint32_t entryOffset;
  };

  explicit DwarfNamesTable(bool bigEndian);
  ~DwarfNamesTable();

  DwarfNamesTable(const DwarfNamesTable &) = delete;
  DwarfNamesTable &operator=(const DwarfNamesTable &) = delete;

  // Reads the sets of a names section; returns false and a message in
  // problem when the section is malformed (the sets read so far stay).
  bool read(const unsigned char *data, uint32_t size, std::string &problem);
  void add(const char *name, uint32_t unitOffset, uint32_t unitSize, uint32_t entryOffset);
  void sort();
  const Entry *find(const char *name) const;
  // The first entry whose name is not less than name; null past the end.
  const Entry *lowerBound(const char *name) const;
  const std::vector<Entry> &entries() const { return entryList; }
  bool isEmpty() const { return entryList.empty(); }

  void dump(FILE *stream) const;

  bool bigEndian;

private:
  std::vector<Entry> entryList;
};
