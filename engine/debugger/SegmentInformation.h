#pragma once

#include <QString>

#include <cstdint>

// A memory segment the linker reserved for a program, with how much of it the
// program uses.
struct SegmentInformation
{
  QString name;
  QString text;
  uint32_t start = 0;
  uint32_t size = 0;
  uint32_t used = 0;
};
