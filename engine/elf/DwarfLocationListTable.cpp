#include "DwarfLocationListTable.h"

#include "DwarfCompilationUnit.h"
#include "DwarfCursor.h"
#include "DwarfValueReaders.h"

DwarfLocationListTable::DwarfLocationListTable(bool big) : bigEndian(big)
{
}

bool DwarfLocationListTable::find(uint32_t listOffset, uint32_t address, const unsigned char *&expression,
                                  uint32_t &length) const
{
  if (!data || listOffset >= size)
    return false;
  try {
    DwarfCursor c(data, data + listOffset, data + size, bigEndian, ".debug_loc");
    while (!c.atEnd()) {
      const uint32_t begin = c.u32();
      const uint32_t end = c.u32();
      if (begin == 0 && end == 0)
        return false;
      const uint16_t n = c.u16();
      const unsigned char *bytes = c.skip(n);
      if (begin <= address && address < end) {
        expression = bytes;
        length = n;
        return true;
      }
    }
  } catch (const DwarfReadError &) {
  }
  return false;
}

bool DwarfLocationListTable::find5(const DwarfCompilationUnit &unit, uint32_t listOffset, uint32_t base,
                                   uint32_t address, const unsigned char *&expression, uint32_t &length) const
{
  if (!data5 || listOffset >= size5)
    return false;
  try {
    DwarfCursor c(data5, data5 + listOffset, data5 + size5, bigEndian, ".debug_loclists");
    auto addr = [&]() { return unit.addressSize == 8 ? uint32_t(c.u64()) : c.u32(); };
    while (!c.atEnd()) {
      const uint8_t kind = c.u8();
      uint32_t b = 0, e = 0;
      bool range = true;
      switch (kind) {
      case 0: return false;                                              // end_of_list
      case 1: base = indexedAddress(unit, c.uleb()); range = false; break;  // base_addressx
      case 2: b = indexedAddress(unit, c.uleb()); e = indexedAddress(unit, c.uleb()); break;
      case 3: b = indexedAddress(unit, c.uleb()); e = b + c.uleb(); break;
      case 4: b = base + c.uleb(); e = base + c.uleb(); break;           // offset_pair
      case 5: b = 0; e = 0xFFFFFFFFu; break;                             // default_location
      case 6: base = addr(); range = false; break;                       // base_address
      case 7: b = addr(); e = addr(); break;                             // start_end
      case 8: b = addr(); e = b + c.uleb(); break;                       // start_length
      default: return false;
      }
      if (!range)
        continue;
      const uint32_t n = c.uleb();
      const unsigned char *bytes = c.skip(n);
      if (b <= address && address < e) {
        expression = bytes;
        length = n;
        return true;
      }
    }
  } catch (const DwarfReadError &) {
  }
  return false;
}
