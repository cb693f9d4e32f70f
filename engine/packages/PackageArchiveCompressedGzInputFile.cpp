/*
 * Inflates a zlib stream from the file through a fixed input buffer, refilled when zlib has used
 * it up. Compressed bytes left over stay in stream_ for the next call. A read fills the whole
 * request or throws, and finishReading inflates the remainder so that zlib reaches and verifies
 * the trailing checksum.
 */
#include "PackageArchiveCompressedGzInputFile.h"

#include "HException.h"

#include <cstring>

PackageArchiveCompressedGzInputFile::PackageArchiveCompressedGzInputFile(FILE *file)
  : PackageArchiveCompressedInputFile(file), input_(size_t(bufferSize))
{
  memset(&stream_, 0, sizeof stream_);
  initDecompression();
  started_ = true;
}

PackageArchiveCompressedGzInputFile::~PackageArchiveCompressedGzInputFile()
{
  closeQuietly();
}

void PackageArchiveCompressedGzInputFile::initDecompression()
{
  // Null allocator fields select zlib's own allocators, and avail_in = 0 makes the first read
  // fetch input.
  memset(&stream_, 0, sizeof stream_);
  ended_ = false;
  if (inflateInit(&stream_) != Z_OK)
    throw HException("cannot initialise inflate");
}

void PackageArchiveCompressedGzInputFile::endDecompression()
{
  inflateEnd(&stream_);
}

void PackageArchiveCompressedGzInputFile::fillInput()
{
  const size_t count = fread(input_.data(), 1, input_.size(), file_);
  // End of file and a read error both give zero; either is fatal, as input is requested only
  // before the stream's end.
  if (count == 0)
    throw HException("error reading stream");
  stream_.next_in = input_.data();
  stream_.avail_in = uInt(count);
}

long PackageArchiveCompressedGzInputFile::readDecompressed(void *buffer, long length)
{
  if (length <= 0)
    return 0;
  if (ended_)
    throw HException("error reading stream");
  stream_.next_out = static_cast<Bytef *>(buffer);
  stream_.avail_out = uInt(length);
  while (stream_.avail_out > 0)
  {
    if (stream_.avail_in == 0)
      fillInput();
    const int result = inflate(&stream_, Z_NO_FLUSH);
    if (result == Z_STREAM_END)
    {
      ended_ = true;
      // Asking for 100 bytes with 60 left leaves avail_out at 40 and fails; ending exactly on the
      // last byte succeeds.
      if (stream_.avail_out > 0)
        throw HException("error reading stream");
    }
    else if (result != Z_OK)
      throw HException("error reading from compressed stream");
  }
  return length;
}

void PackageArchiveCompressedGzInputFile::finishReading()
{
  std::vector<unsigned char> scratch(input_.size());
  while (!ended_)
  {
    if (stream_.avail_in == 0)
      fillInput();
    // Each pass overwrites the scratch buffer, so memory stays constant however much remains.
    stream_.next_out = scratch.data();
    stream_.avail_out = uInt(scratch.size());
    const int result = inflate(&stream_, Z_NO_FLUSH);
    if (result == Z_STREAM_END)
      ended_ = true;
    else if (result != Z_OK)
      throw HException("error reading from compressed stream");
  }
}
