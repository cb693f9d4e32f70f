#pragma once

#include "LoadFileSectionInterface.h"

#include <string>

// A section over a block of bytes that its creator keeps alive (for example a
// pointer into an ELF image).  The section owns only its name and the
// modified copy.
class StandardLoadFileSection : public LoadFileSectionInterface
{
public:
  StandardLoadFileSection(const char *name, uint32_t address, uint32_t size, const unsigned char *data);
  ~StandardLoadFileSection() override;

  StandardLoadFileSection(const StandardLoadFileSection &) = delete;
  StandardLoadFileSection &operator=(const StandardLoadFileSection &) = delete;

  const char *name() const override;
  uint32_t address() const override;
  uint32_t size() const override;
  const unsigned char *data(bool modified = false) const override;
  unsigned char *modifiableData() override;
  void discardModifiedData() override;

  // Enlarges the data block by n bytes and returns a pointer to the first new
  // byte (uninitialised).  Only for sections whose block comes from
  // malloc/realloc and that own it (ExpandingLoadFileSection); the block grows
  // geometrically so that appending many small records stays linear.
  // Throws HException when the section would pass 4 GiB or memory runs out.
  unsigned char *grow(uint32_t n);

protected:
  std::string sectionName;
  uint32_t sectionAddress;
  uint32_t sectionSize;
  unsigned char *sectionData;      // not owned here; see grow
  unsigned char *modifiedCopy = nullptr;
  uint64_t capacity = 0;           // allocated bytes of sectionData when grown
};
