#pragma once

#include <cstdint>
#include <vector>

// The lines of a disassembly listing and the addresses of the instructions
// shown on them, looked up either way.  Fill with add, call sort once, then
// look up.
class LineAddressTable
{
public:
  LineAddressTable();

  void add(uint32_t line, uint32_t address, uint32_t length);
  void sort();
  // The line of the instruction whose bytes hold the address.
  bool lineForAddress(uint32_t address, uint32_t *line) const;
  // The first instruction shown on the line.
  bool addressForLine(uint32_t line, uint32_t *address, uint32_t *length) const;

  int count() const { return int(m_byAddress.size()); }
  void clear();

private:
  struct AddressEntry {
    uint32_t address;
    uint32_t length;
    uint32_t line;
  };
  struct LineEntry {
    uint32_t line;
    uint32_t address;
    uint32_t length;
  };

  std::vector<AddressEntry> m_byAddress;
  std::vector<LineEntry> m_byLine;
};
