#pragma once

#include "LineAddressTable.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// One cached disassembly listing: its text lines and the instruction each
// display line (counted from 1) shows.
struct DisassemblyBlock
{
  QString mode;
  uint32_t start = 0;
  uint32_t end = 0;
  QStringList lines;
  LineAddressTable lineMap;

  bool holds(uint32_t address) const { return start <= address && address <= end; }
};
