#pragma once

#include "AddressRange.h"

#include <QList>

// A list of owned ranges, kept sorted by first address; with merging,
// overlapping and adjacent ranges of the same access become one.
class AddressRangeList
{
public:
  AddressRangeList();
  ~AddressRangeList();

  AddressRangeList(const AddressRangeList &) = delete;
  AddressRangeList &operator=(const AddressRangeList &) = delete;

  void addRange(uint32_t first, uint32_t last, int access, bool merge);
  void addRange(uint32_t first, uint32_t last, bool merge);
  // The first range that holds both a and b, else null.
  const AddressRange *findRange(uint32_t a, uint32_t b) const;
  const AddressRange *find(uint32_t address) const;
  // Every range of other lies inside some range of this list.
  bool containsAll(const AddressRangeList &other) const;
  bool overlapsAny(uint32_t a, uint32_t b) const;
  bool overlapsList(const AddressRangeList &other) const;
  int count() const { return ranges.size(); }
  const AddressRange *at(int index) const { return ranges.at(index); }
  void clear();
  // 0 for an empty list; with span the distance from the first range's first
  // to the last range's last address, otherwise the sum of the range sizes.
  uint64_t totalSize(bool span) const;
  void printAll() const;

private:
  QList<AddressRange *> ranges;
};
