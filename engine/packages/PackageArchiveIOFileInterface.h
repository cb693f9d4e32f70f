#pragma once

#include <cstdint>

// A byte stream of the package archive: the plain file, or a compressing or
// decompressing stream over one.  Every failure is an HException.
class PackageArchiveIOFileInterface
{
public:
  virtual ~PackageArchiveIOFileInterface();
  // The number of bytes transferred; callers compare it with the length.
  virtual long read(void *buffer, long length) = 0;
  virtual long write(const void *buffer, long length) = 0;
  // Moves to an absolute position (decompressed bytes for a compressed input).
  virtual void seek(uint64_t position) = 0;
  // Completes the stream (an output's compressed data) and closes the file;
  // a failure to do so is thrown here.  The destructor closes quietly.
  virtual void close() = 0;
};
