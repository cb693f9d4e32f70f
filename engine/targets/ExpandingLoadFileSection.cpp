#include "ExpandingLoadFileSection.h"

#include <cstdlib>

ExpandingLoadFileSection::ExpandingLoadFileSection(const char *name, uint32_t address)
    : StandardLoadFileSection(name, address, 0, nullptr)
{
}

ExpandingLoadFileSection::~ExpandingLoadFileSection()
{
  std::free(sectionData);
}
