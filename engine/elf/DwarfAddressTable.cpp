#include "DwarfAddressTable.h"

#include "DwarfCursor.h"

#include <algorithm>

DwarfAddressTable::DwarfAddressTable(bool big) : bigEndian(big)
{
}

bool DwarfAddressTable::read(const unsigned char *data, uint32_t size, std::string &problem, bool lengthsInWords)
{
  bool ok = true;
  uint64_t setStart = 0;
  try {
    while (setStart + 4 <= size) {
      DwarfCursor c(data, data + setStart, data + size, bigEndian, ".debug_aranges");
      const uint32_t length = c.enterLength("set runs past the end");
      const uint64_t setEnd = setStart + 4 + uint64_t(length);
      c.u16();
      const uint32_t unitOffset = c.u32();
      c.p = data + std::min<uint64_t>(setStart + 16, setEnd);
      while (c.remaining() >= 8) {
        const uint32_t address = c.u32();
        uint32_t n = c.u32();
        if (lengthsInWords)
          n *= 4;
        if (address && n)
          entryList.push_back({unitOffset, address, n});
      }
      setStart = setEnd;
    }
  } catch (const DwarfReadError &e) {
    problem = e.message;
    ok = false;
  }
  sort();
  return ok;
}

void DwarfAddressTable::add(uint32_t unitOffset, uint32_t start, uint32_t length)
{
  entryList.push_back({unitOffset, start, length});
}

void DwarfAddressTable::sort()
{
  std::sort(entryList.begin(), entryList.end(), [](const Entry &a, const Entry &b) { return a.start < b.start; });
}

const DwarfAddressTable::Entry *DwarfAddressTable::find(uint32_t address) const
{
  auto it = std::lower_bound(entryList.begin(), entryList.end(), address,
                             [](const Entry &e, uint32_t a) { return e.start < a; });
  if (it != entryList.end() && it->start == address)
    return it->length > 0 ? &*it : nullptr;
  if (it == entryList.begin())
    return nullptr;
  --it;
  return address - it->start < it->length ? &*it : nullptr;
}

void DwarfAddressTable::dump(FILE *s) const
{
  for (const Entry &e : entryList)
    fprintf(s, "cuoffset 0x%x address 0x%x length %d\n", e.unitOffset, e.start, int(e.length));
}
