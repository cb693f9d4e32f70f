/*
 * Reads a bzip2 stream through libbz2's stdio reader, which does its own input buffering on the
 * file. A read delivers the full requested length or throws, so callers never see a short count.
 * Once the library reports the end, further reads of a positive length are refused, and
 * finishReading drains what is left so that the closing check value gets tested.
 */
#include "PackageArchiveCompressedBzInputFile.h"

#include "HException.h"

#include <algorithm>
#include <vector>

PackageArchiveCompressedBzInputFile::PackageArchiveCompressedBzInputFile(FILE *file)
  : PackageArchiveCompressedInputFile(file)
{
  initDecompression();
  started_ = true;
}

PackageArchiveCompressedBzInputFile::~PackageArchiveCompressedBzInputFile()
{
  closeQuietly();
}

void PackageArchiveCompressedBzInputFile::initDecompression()
{
  int error = BZ_OK;
  ended_ = false;
  handle_ = BZ2_bzReadOpen(&error, file_, 0, 0, nullptr, 0);
  if (error != BZ_OK || !handle_)
  {
    if (handle_)
      BZ2_bzReadClose(&error, handle_);
    handle_ = nullptr;
    throw HException("cannot initialise inflate");
  }
}

void PackageArchiveCompressedBzInputFile::endDecompression()
{
  if (!handle_)
    return;
  int error = BZ_OK;
  // Frees the library's handle but leaves file_ open.
  BZ2_bzReadClose(&error, handle_);
  handle_ = nullptr;
  if (error != BZ_OK)
    throw HException("error decompressing stream");
}

long PackageArchiveCompressedBzInputFile::readDecompressed(void *buffer, long length)
{
  if (length <= 0)
    return length;
  if (ended_ || !handle_)
    throw HException("error reading from compressed stream");
  char *out = static_cast<char *>(buffer);
  long done = 0;
  while (done < length)
  {
    int error = BZ_OK;
    // The library counts in int, so a 3 GiB request is split into passes of at most 1 GiB.
    const int want = int(std::min<long>(length - done, 1 << 30));
    const int count = BZ2_bzRead(&error, handle_, out + done, want);
    if (error < 0 || count < 0)
    {
      ended_ = true;
      throw HException("error reading from compressed stream");
    }
    done += count;
    // The end can arrive together with the last bytes, so count is added first: asking for 100
    // with 60 left gives done = 60 and throws below.
    if (error == BZ_STREAM_END)
    {
      ended_ = true;
      break;
    }
    if (count == 0)
      break;
  }
  if (done != length)
    throw HException("error reading from compressed stream");
  return length;
}

void PackageArchiveCompressedBzInputFile::finishReading()
{
  std::vector<char> scratch(static_cast<size_t>(bufferSize));
  // A read that stopped exactly on the last byte may not have seen the end yet.
  while (!ended_)
  {
    if (!handle_)
      throw HException("error reading from compressed stream");
    int error = BZ_OK;
    const int count = BZ2_bzRead(&error, handle_, scratch.data(), int(scratch.size()));
    if (error < 0 || count < 0)
      throw HException("error reading from compressed stream");
    if (error == BZ_STREAM_END)
      ended_ = true;
    else if (count == 0)
      throw HException("error reading stream");
  }
}
