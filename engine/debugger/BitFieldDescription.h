#pragma once

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

// A bit field of a register, with the names of its values.
struct BitFieldDescription
{
  QString name;
  QString description;
  uint32_t start = 0;
  uint32_t size = 0;
  uint32_t start2 = 0;
  uint32_t size2 = 0;
  std::vector<std::pair<QString, uint32_t>> enumerators;
};
