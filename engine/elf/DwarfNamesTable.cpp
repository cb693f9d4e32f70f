#include "DwarfNamesTable.h"

#include "DwarfCursor.h"

#include <algorithm>
#include <cstring>

DwarfNamesTable::DwarfNamesTable(bool big) : bigEndian(big)
{
}

DwarfNamesTable::~DwarfNamesTable() = default;

bool DwarfNamesTable::read(const unsigned char *data, uint32_t size, std::string &problem)
{
  bool ok = true;
  uint64_t setStart = 0;
  try {
    while (setStart + 4 <= size) {
      DwarfCursor c(data, data + setStart, data + size, bigEndian, "names table");
      const uint32_t length = c.enterLength("set runs past the end");
      c.u16();
      const uint32_t unitOffset = c.u32();
      const uint32_t unitSize = c.u32();
      for (;;) {
        const uint32_t entryOffset = c.u32();
        if (entryOffset == 0)
          break;
        const char *name = c.cstring();
        entryList.push_back({name, unitOffset, unitSize, entryOffset});
      }
      setStart += 4 + uint64_t(length);
    }
  } catch (const DwarfReadError &e) {
    problem = e.message;
    ok = false;
  }
  sort();
  return ok;
}

void DwarfNamesTable::add(const char *name, uint32_t unitOffset, uint32_t unitSize, uint32_t entryOffset)
{
  entryList.push_back({name, unitOffset, unitSize, entryOffset});
}

void DwarfNamesTable::sort()
{
  std::sort(entryList.begin(), entryList.end(), [](const Entry &a, const Entry &b) { return std::strcmp(a.name, b.name) < 0; });
}

const DwarfNamesTable::Entry *DwarfNamesTable::lowerBound(const char *name) const
{
  auto it = std::lower_bound(entryList.begin(), entryList.end(), name,
                             [](const Entry &e, const char *n) { return std::strcmp(e.name, n) < 0; });
  return it == entryList.end() ? nullptr : &*it;
}

const DwarfNamesTable::Entry *DwarfNamesTable::find(const char *name) const
{
  const Entry *e = lowerBound(name);
  return e && std::strcmp(e->name, name) == 0 ? e : nullptr;
}

void DwarfNamesTable::dump(FILE *s) const
{
  for (const Entry &e : entryList)
    fprintf(s, "%s cuoffset 0x%x cusize %d offset %d\n", e.name, e.unitOffset, int(e.unitSize), int(e.entryOffset));
}
