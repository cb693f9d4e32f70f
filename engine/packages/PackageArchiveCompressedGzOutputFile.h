/*
 * Supplies the zlib half of a compressing stream: the base class holds the file, the level and the
 * started_ flag, while this one holds the deflate state and the buffer its output passes through.
 */
#pragma once

#include "PackageArchiveCompressedOutputFile.h"

#include <zlib.h>

#include <vector>

// The zlib compressing stream.
class PackageArchiveCompressedGzOutputFile : public PackageArchiveCompressedOutputFile
{
public:
  PackageArchiveCompressedGzOutputFile(FILE *file, int level);
  ~PackageArchiveCompressedGzOutputFile() override;

protected:
  long writeCompressed(const void *buffer, long length) override;
  void initCompression() override;
  void finishCompression() override;
  void abandonCompression() override;

private:
  void writeOutput();

  z_stream stream_;
  std::vector<unsigned char> output_;
};
