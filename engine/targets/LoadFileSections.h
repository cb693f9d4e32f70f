#pragma once

#include <QList>

#include <cstdint>

class AddressRangeList;
class LoadFileSectionInterface;

// The sections of one load file.  The first list owns its sections; the
// secondary list (sections for the target's EEPROM memory) does not.
class LoadFileSections
{
public:
  LoadFileSections();
  virtual ~LoadFileSections();

  LoadFileSections(const LoadFileSections &) = delete;
  LoadFileSections &operator=(const LoadFileSections &) = delete;

  void append(LoadFileSectionInterface *section);
  void appendSecondary(LoadFileSectionInterface *section);
  // A secondary section that these sections own (one read back from the
  // target, for instance).
  void adoptSecondary(LoadFileSectionInterface *section);
  // Deletes and removes every section of the first list.
  void clear();

  int count() const { return sectionList.size(); }
  LoadFileSectionInterface *at(int index) const { return sectionList.at(index); }
  // The owned sections and the secondary (EEPROM) sections, in list order.
  const QList<LoadFileSectionInterface *> &list() const { return sectionList; }
  const QList<LoadFileSectionInterface *> &secondary() const { return secondaryList; }

  // Sum of the sizes of the first (second) list.
  uint64_t totalSize() const;
  uint64_t secondaryTotalSize() const;
  // Address of the first section, 0 when there is none.
  uint32_t firstAddress() const;
  // The first section holding all of [address, address + length); null when
  // none.  Ends are computed without wrapping at 4 GiB.
  LoadFileSectionInterface *sectionContaining(uint32_t address, uint32_t length) const;
  // Adds each section of the first list to the range list as its inclusive
  // range, read-write, without merging.  Empty sections cover no address and
  // are left out.
  void addRanges(AddressRangeList &list) const;
  // Sorts both lists by ascending address (stable).
  void sortByAddress();

  void discardAllModifiedData();

private:
  QList<LoadFileSectionInterface *> sectionList;
  QList<LoadFileSectionInterface *> secondaryList;
  QList<LoadFileSectionInterface *> ownedSecondary;
};
