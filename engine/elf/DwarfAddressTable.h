#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Address ranges of the units: ".debug_aranges", or ranges derived from the
// units and their line programs.
class DwarfAddressTable
{
public:
  struct Entry
  {
    uint32_t unitOffset;
    uint32_t start;
    uint32_t length;
  };

  explicit DwarfAddressTable(bool bigEndian);

  bool read(const unsigned char *data, uint32_t size, std::string &problem, bool lengthsInWords = false);
  void add(uint32_t unitOffset, uint32_t start, uint32_t length);
  void sort();
  template <typename Predicate> void removeIf(Predicate predicate)
  {
    entryList.erase(std::remove_if(entryList.begin(), entryList.end(), predicate), entryList.end());
  }
  const Entry *find(uint32_t address) const;
  const std::vector<Entry> &entries() const { return entryList; }
  bool isEmpty() const { return entryList.empty(); }

  void dump(FILE *stream) const;

  bool bigEndian;
  // Tuples at address 0 are entered only when something is placed at 0;
  // otherwise they describe code the linker dropped.
  bool zeroAddressInUse = false;

private:
  static constexpr int lookBack = 16;
  std::vector<Entry> entryList;
};
