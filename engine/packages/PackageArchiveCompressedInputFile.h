#pragma once

#include "PackageArchiveIOFile.h"

// A decompressing stream: reads count decompressed bytes; a backward seek
// restarts the decompression at the file position where the stream began.
class PackageArchiveCompressedInputFile : public PackageArchiveIOFile
{
public:
  explicit PackageArchiveCompressedInputFile(FILE *file);

  long read(void *buffer, long length) override;
  void seek(uint64_t position) override;
  void close() override;

  uint64_t position() const { return position_; }
  // Reads on, discarding, to the end of the compressed stream, where its
  // check value is tested; "error reading stream" when the file ends first.
  virtual void finishReading() = 0;

protected:
  virtual void initDecompression() = 0;
  virtual void endDecompression() = 0;
  // Delivers exactly length (> 0) bytes or throws.
  virtual long readDecompressed(void *buffer, long length) = 0;

  // Called by the concrete destructors: ends the decompression, ignoring a
  // failure, and closes the file.
  void closeQuietly();

  off_t start_;
  uint64_t position_ = 0;
  bool started_ = false;
};
