#pragma once

#include "StandardLoadFileSection.h"

// A section that starts empty and is appended to with grow; the text readers
// build their sections this way.  It owns its block and frees it.
class ExpandingLoadFileSection : public StandardLoadFileSection
{
public:
  ExpandingLoadFileSection(const char *name, uint32_t address);
  ~ExpandingLoadFileSection() override;
};
