#include "LineAddressTable.h"

#include <algorithm>

namespace {
// Capacity grows by fixed steps, not by doubling.
const size_t AddressStep = 1024;
const size_t LineStep = 100;
}  // namespace

LineAddressTable::LineAddressTable() = default;

void LineAddressTable::add(uint32_t line, uint32_t address, uint32_t length)
{
  if (m_byAddress.size() == m_byAddress.capacity())
    m_byAddress.reserve(m_byAddress.capacity() + AddressStep);
  if (m_byLine.size() == m_byLine.capacity())
    m_byLine.reserve(m_byLine.capacity() + LineStep);
  m_byAddress.push_back(AddressEntry{address, length, line});
  m_byLine.push_back(LineEntry{line, address, length});
}

void LineAddressTable::sort()
{
  std::sort(m_byAddress.begin(), m_byAddress.end(),
            [](const AddressEntry &a, const AddressEntry &b) { return a.address < b.address; });
  std::sort(m_byLine.begin(), m_byLine.end(),
            [](const LineEntry &a, const LineEntry &b) { return a.line < b.line; });
}

bool LineAddressTable::lineForAddress(uint32_t address, uint32_t *line) const
{
  // The last entry whose address is not above the given one.
  auto it = std::upper_bound(m_byAddress.begin(), m_byAddress.end(), address,
                             [](uint32_t a, const AddressEntry &e) { return a < e.address; });
  if (it == m_byAddress.begin())
    return false;
  --it;
  if (uint64_t(address) >= uint64_t(it->address) + it->length)
    return false;
  if (line)
    *line = it->line;
  return true;
}

bool LineAddressTable::addressForLine(uint32_t line, uint32_t *address, uint32_t *length) const
{
  auto it = std::lower_bound(m_byLine.begin(), m_byLine.end(), line,
                             [](const LineEntry &e, uint32_t l) { return e.line < l; });
  if (it == m_byLine.end() || it->line != line)
    return false;
  if (address)
    *address = it->address;
  if (length)
    *length = it->length;
  return true;
}

void LineAddressTable::clear()
{
  m_byAddress.clear();
  m_byLine.clear();
}
