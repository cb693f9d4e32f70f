#include "DwarfAddressTable.h"

#include "DwarfCursor.h"

#include <algorithm>
#include <new>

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
        // A range that wraps past the top (a tombstone of -1 or -2 for a
        // discarded section) holds no code.
        if (n && (address || zeroAddressInUse) && uint64_t(address) + n <= 0x100000000ull)
          entryList.push_back({unitOffset, address, n});
      }
      setStart = setEnd;
    }
  } catch (const DwarfReadError &e) {
    problem = e.message;
    ok = false;
  } catch (const std::bad_alloc &) {
    problem = "out of memory reading .debug_aranges";
    ok = false;
  }
  sort();
  return ok;
}

void DwarfAddressTable::add(uint32_t unitOffset, uint32_t start, uint32_t length)
{
  if (uint64_t(start) + length > 0x100000000ull)
    return;
  entryList.push_back({unitOffset, start, length});
}

void DwarfAddressTable::sort()
{
  std::sort(entryList.begin(), entryList.end(), [](const Entry &a, const Entry &b) { return a.start < b.start; });
}

const DwarfAddressTable::Entry *DwarfAddressTable::find(uint32_t address) const
{
  // The entry with the greatest start not above the address that covers it.
  // An empty range covers nothing, and ranges may nest or overlap (a unit's
  // whole range beside its pieces), so a few entries before are looked at
  // too.
  auto it = std::upper_bound(entryList.begin(), entryList.end(), address,
                             [](uint32_t a, const Entry &e) { return a < e.start; });
  for (int looked = 0; it != entryList.begin() && looked < lookBack; ++looked) {
    --it;
    if (address - it->start < it->length)
      return &*it;
  }
  return nullptr;
}

void DwarfAddressTable::dump(FILE *s) const
{
  for (const Entry &e : entryList)
    fprintf(s, "cuoffset 0x%x address 0x%x length %d\n", e.unitOffset, e.start, int(e.length));
}
