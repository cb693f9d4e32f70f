#pragma once

#include "PackageArchiveCompressedInputFile.h"

#include <zlib.h>

#include <vector>

// The zlib decompressing stream.
class PackageArchiveCompressedGzInputFile : public PackageArchiveCompressedInputFile
{
public:
  explicit PackageArchiveCompressedGzInputFile(FILE *file);
  ~PackageArchiveCompressedGzInputFile() override;

  void finishReading() override;

protected:
  void initDecompression() override;
  void endDecompression() override;
  long readDecompressed(void *buffer, long length) override;

private:
  // The next block of compressed bytes from the file.
  void fillInput();

  z_stream stream_;
  std::vector<unsigned char> input_;
  bool ended_ = false;
};
