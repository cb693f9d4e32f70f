#include "StandardLoadFile.h"

StandardLoadFile::StandardLoadFile() = default;

StandardLoadFile::~StandardLoadFile() = default;

bool StandardLoadFile::hasEntryPoint() const
{
  return hasEntry;
}

void StandardLoadFile::setEntryPoint(uint32_t address)
{
  entry = address;
  hasEntry = true;
}

uint32_t StandardLoadFile::entryPoint() const
{
  return entry;
}

void StandardLoadFile::discardSections()
{
  loadFileSections.clear();
  sectionsRead = false;
}
