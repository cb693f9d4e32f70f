#pragma once

#include "StandardLoadFileSection.h"

// A section holding memory read back from the target.  Its data block was
// allocated by the creator with new[] and is deleted with the section.
class UploadLoadFileSection : public StandardLoadFileSection
{
public:
  UploadLoadFileSection(const char *name, uint32_t address, uint32_t size, unsigned char *data);
  ~UploadLoadFileSection() override;
};
