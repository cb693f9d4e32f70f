#pragma once

#include <QString>

#include <cstdint>

// A section of a program image as the memory-usage view lists it.
struct SectionInformation
{
  QString name;
  QString text;
  uint32_t address = 0;
  uint32_t size = 0;
  bool isData = false;
};
