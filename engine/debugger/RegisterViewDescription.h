#pragma once

#include "BitFieldDescription.h"

#include <QString>

#include <cstdint>
#include <vector>

// One register of the registers window (processor or peripheral): where it lives, its size, access and
// bit fields.
struct RegisterViewDescription
{
  enum Access { ReadWrite = 0, ReadOnly = 1, WriteOnly = 2, NoAccess = 3 };

  QString name;
  uint32_t location = 0;
  uint32_t size = 0;
  int access = ReadWrite;
  QString description;
  bool isRegisterNumber = false;
  bool isFloatingPoint = false;
  std::vector<BitFieldDescription> bitFields;
};
