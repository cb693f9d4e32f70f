#pragma once

#include "PackageArchiveIOFileInterface.h"

#include <cstdio>

// The plain stream over an open file, which it owns and closes.
class PackageArchiveIOFile : public PackageArchiveIOFileInterface
{
public:
  explicit PackageArchiveIOFile(FILE *file);
  PackageArchiveIOFile(const PackageArchiveIOFile &) = delete;
  PackageArchiveIOFile &operator=(const PackageArchiveIOFile &) = delete;
  ~PackageArchiveIOFile() override;

  long read(void *buffer, long length) override;
  long write(const void *buffer, long length) override;
  void seek(uint64_t position) override;
  void close() override;

  FILE *file() const { return file_; }

  // Every buffer of the streams holds this many bytes.
  static constexpr long bufferSize = 16384;

protected:
  // Closes the file; false when buffered data could not be written.
  bool closeFile();

  FILE *file_;
};
