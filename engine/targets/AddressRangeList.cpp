#include "AddressRangeList.h"

AddressRangeList::AddressRangeList() = default;

AddressRangeList::~AddressRangeList()
{
  clear();
}

void AddressRangeList::addRange(uint32_t first, uint32_t last, int access, bool merge)
{
  AddressRange added(first, last, access);
  if (merge)
  {
    // Swallow every overlapping range of the same access; widening may bring
    // further ranges into overlap, hence the repeated passes.
    for (bool merged = true; merged;)
    {
      merged = false;
      for (int i = 0; i < ranges.size();)
      {
        AddressRange *r = ranges.at(i);
        if (r->access() == access && added.overlaps(*r))
        {
          if (r->first() < added.first())
            added.setFirst(r->first());
          if (r->last() > added.last())
            added.setLast(r->last());
          delete ranges.takeAt(i);
          merged = true;
        }
        else
          ++i;
      }
    }
    // Then join ranges that touch it on either side.
    for (bool merged = true; merged;)
    {
      merged = false;
      for (int i = 0; i < ranges.size();)
      {
        AddressRange *r = ranges.at(i);
        if (r->access() == access && added.last() != 0xFFFFFFFFu && r->first() == added.last() + 1)
        {
          added.setLast(r->last());
          delete ranges.takeAt(i);
          merged = true;
        }
        else if (r->access() == access && added.first() != 0 && r->last() == added.first() - 1)
        {
          added.setFirst(r->first());
          delete ranges.takeAt(i);
          merged = true;
        }
        else
          ++i;
      }
    }
  }
  int at = 0;
  while (at < ranges.size() && ranges.at(at)->first() < added.first())
    ++at;
  ranges.insert(at, new AddressRange(added));
}

void AddressRangeList::addRange(uint32_t first, uint32_t last, bool merge)
{
  addRange(first, last, AddressRange::ReadWrite, merge);
}

const AddressRange *AddressRangeList::findRange(uint32_t a, uint32_t b) const
{
  for (const AddressRange *r : ranges)
    if (r->containsRange(a, b))
      return r;
  return nullptr;
}

const AddressRange *AddressRangeList::find(uint32_t address) const
{
  return findRange(address, address);
}

bool AddressRangeList::containsAll(const AddressRangeList &other) const
{
  for (const AddressRange *r : other.ranges)
    if (!findRange(r->first(), r->last()))
      return false;
  return true;
}

bool AddressRangeList::overlapsAny(uint32_t a, uint32_t b) const
{
  AddressRange probe(a, b);
  for (const AddressRange *r : ranges)
    if (r->overlaps(probe))
      return true;
  return false;
}

bool AddressRangeList::overlapsList(const AddressRangeList &other) const
{
  for (const AddressRange *r : other.ranges)
    if (overlapsAny(r->first(), r->last()))
      return true;
  return false;
}

void AddressRangeList::clear()
{
  QList<AddressRange *> doomed;
  doomed.swap(ranges);
  qDeleteAll(doomed);
}

uint64_t AddressRangeList::totalSize(bool span) const
{
  if (ranges.isEmpty())
    return 0;
  if (span)
    return uint64_t(ranges.last()->last()) - ranges.first()->first() + 1;
  uint64_t total = 0;
  for (const AddressRange *r : ranges)
    total += r->rangeSize();
  return total;
}

void AddressRangeList::printAll() const
{
  for (const AddressRange *r : ranges)
    r->print();
}
