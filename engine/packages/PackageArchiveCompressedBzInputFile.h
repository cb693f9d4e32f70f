/*
 * Plugs libbz2 into the compressed input base class by overriding its start, read, finish and end
 * steps.
 */
#pragma once

#include "PackageArchiveCompressedInputFile.h"

#include <bzlib.h>

// The bzip2 decompressing stream.
class PackageArchiveCompressedBzInputFile : public PackageArchiveCompressedInputFile
{
public:
  explicit PackageArchiveCompressedBzInputFile(FILE *file);
  ~PackageArchiveCompressedBzInputFile() override;

  void finishReading() override;

protected:
  void initDecompression() override;
  void endDecompression() override;
  long readDecompressed(void *buffer, long length) override;

private:
  BZFILE *handle_ = nullptr;
  // Set once the stream's end is reported or readDecompressed fails.
  bool ended_ = false;
};
