#include "LoadFileList.h"

#include "AddressRangeList.h"
#include "LoadFileInterface.h"

#include <algorithm>

void LoadFileList::append(LoadFileInterface *file, const QString &path, bool isMainFile, bool owned)
{
  entries.append(Entry{file, path, isMainFile, owned});
}

bool LoadFileList::hasOverlaps()
{
  if (entries.size() < 2)
    return false;
  AddressRangeList collected;
  entries.first().file->sections().addRanges(collected);
  for (int i = 1; i < entries.size(); ++i)
  {
    AddressRangeList fresh;
    entries.at(i).file->sections().addRanges(fresh);
    if (collected.overlapsList(fresh))
      return true;
    for (int r = 0; r < fresh.count(); ++r)
    {
      const AddressRange *range = fresh.at(r);
      collected.addRange(range->first(), range->last(), range->access(), false);
    }
  }
  return false;
}

void LoadFileList::sortByAddress()
{
  for (Entry &e : entries)
    e.file->sortSections();
  std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
    return a.file->sections().firstAddress() < b.file->sections().firstAddress();
  });
}
