#include "LoadFileSections.h"

#include "AddressRangeList.h"
#include "LoadFileSectionInterface.h"

#include <algorithm>

LoadFileSections::LoadFileSections() = default;

LoadFileSections::~LoadFileSections()
{
  clear();
  qDeleteAll(ownedSecondary);
}

void LoadFileSections::append(LoadFileSectionInterface *section)
{
  sectionList.append(section);
}

void LoadFileSections::appendSecondary(LoadFileSectionInterface *section)
{
  secondaryList.append(section);
}

void LoadFileSections::adoptSecondary(LoadFileSectionInterface *section)
{
  secondaryList.append(section);
  ownedSecondary.append(section);
}

void LoadFileSections::clear()
{
  QList<LoadFileSectionInterface *> doomed;
  doomed.swap(sectionList);
  qDeleteAll(doomed);
}

static uint64_t sumOfSizes(const QList<LoadFileSectionInterface *> &list)
{
  uint64_t total = 0;
  for (const LoadFileSectionInterface *s : list)
    total += s->size();
  return total;
}

uint64_t LoadFileSections::totalSize() const
{
  return sumOfSizes(sectionList);
}

uint64_t LoadFileSections::secondaryTotalSize() const
{
  return sumOfSizes(secondaryList);
}

uint32_t LoadFileSections::firstAddress() const
{
  return sectionList.isEmpty() ? 0 : sectionList.first()->address();
}

LoadFileSectionInterface *LoadFileSections::sectionContaining(uint32_t address, uint32_t length) const
{
  uint64_t end = uint64_t(address) + length;
  for (LoadFileSectionInterface *s : sectionList)
    if (s->address() <= address && uint64_t(s->address()) + s->size() >= end)
      return s;
  return nullptr;
}

void LoadFileSections::addRanges(AddressRangeList &list) const
{
  for (const LoadFileSectionInterface *s : sectionList)
  {
    if (s->size() == 0)
      continue;
    uint64_t last = uint64_t(s->address()) + s->size() - 1;
    list.addRange(s->address(), last > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(last), false);
  }
}

static bool lowerAddress(const LoadFileSectionInterface *a, const LoadFileSectionInterface *b)
{
  return a->address() < b->address();
}

void LoadFileSections::sortByAddress()
{
  std::stable_sort(sectionList.begin(), sectionList.end(), lowerAddress);
  std::stable_sort(secondaryList.begin(), secondaryList.end(), lowerAddress);
}

void LoadFileSections::discardAllModifiedData()
{
  for (LoadFileSectionInterface *s : sectionList)
    s->discardModifiedData();
  for (LoadFileSectionInterface *s : secondaryList)
    s->discardModifiedData();
}
