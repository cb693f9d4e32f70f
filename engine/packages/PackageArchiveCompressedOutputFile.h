#pragma once

#include "PackageArchiveIOFile.h"

// A compressing stream at a level; close finishes the compressed data.
class PackageArchiveCompressedOutputFile : public PackageArchiveIOFile
{
public:
  PackageArchiveCompressedOutputFile(FILE *file, int level);

  long write(const void *buffer, long length) override;
  void close() override;

  int level() const { return level_; }

protected:
  virtual long writeCompressed(const void *buffer, long length) = 0;
  virtual void initCompression() = 0;
  virtual void finishCompression() = 0;
  // Frees the compressor without finishing it (a stream that failed or is
  // deleted unfinished).
  virtual void abandonCompression() = 0;

  // Called by the concrete destructors: an unfinished stream is abandoned
  // and the file closed.
  void closeQuietly();

  int level_;
  bool started_ = false;
};
