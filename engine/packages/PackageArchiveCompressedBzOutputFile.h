#pragma once

#include "PackageArchiveCompressedOutputFile.h"

#include <bzlib.h>

// The bzip2 compressing stream; the level is the block size in units of
// 100 000 bytes (1 to 9).
class PackageArchiveCompressedBzOutputFile : public PackageArchiveCompressedOutputFile
{
public:
  PackageArchiveCompressedBzOutputFile(FILE *file, int level);
  ~PackageArchiveCompressedBzOutputFile() override;

protected:
  long writeCompressed(const void *buffer, long length) override;
  void initCompression() override;
  void finishCompression() override;
  void abandonCompression() override;

private:
  BZFILE *handle_ = nullptr;
};
