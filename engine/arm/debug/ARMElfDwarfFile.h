#pragma once

#include "ElfDwarfFile.h"

#include <cstdint>
#include <vector>

// An ARM program as a load file.  With a load offset the whole program is
// moved: the entry point, every symbol and address, and the downloaded
// bytes, which are patched through the program's REL relocations (link with
// -q to keep them).  Addresses at or above the relocation bound stay.
class ARMElfDwarfFile : public ElfDwarfFile
{
public:
  explicit ARMElfDwarfFile(const Path &path);
  ~ARMElfDwarfFile() override;

  void setLoadOffset(uint32_t offset) { offset_ = offset; }
  int32_t loadOffset() const override { return int32_t(offset_); }
  void setRelocationBound(uint32_t bound) { bound_ = bound; }
  uint32_t relocationBound() const { return bound_; }

  uint32_t entryPoint() const override;
  bool readSections() override;

protected:
  ElfFile *createElfFile() override;

private:
  struct SegmentCopy
  {
    uint32_t virtualAddress;
    uint32_t physicalAddress;
    std::vector<unsigned char> bytes;
  };
  void applyRelocations(std::vector<SegmentCopy> &copies) const;

  uint32_t offset_ = 0;
  uint32_t bound_ = 0;
  std::vector<SegmentCopy> segmentCopies; // the bytes behind the load sections
};
