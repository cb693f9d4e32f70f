#pragma once

#include "DwarfAbbreviation.h"

#include <cstdint>
#include <string>
#include <vector>

// The abbreviations at one offset of ".debug_abbrev", read once and shared
// by every unit that names that offset.
class DwarfAbbreviationTable
{
public:
  // Reads the table at offset of the section; what cannot be read ends the
  // table and is given in problem.
  DwarfAbbreviationTable(const unsigned char *section, uint32_t size, uint32_t offset, bool bigEndian);

  const DwarfAbbreviation *find(uint32_t code) const;
  const std::vector<DwarfAbbreviation> &abbreviations() const { return list; }

  std::string problem;

private:
  std::vector<DwarfAbbreviation> list;  // sorted by code
};
