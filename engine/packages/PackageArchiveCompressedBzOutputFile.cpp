#include "PackageArchiveCompressedBzOutputFile.h"

#include "HException.h"

#include <algorithm>

PackageArchiveCompressedBzOutputFile::PackageArchiveCompressedBzOutputFile(FILE *file, int level)
  : PackageArchiveCompressedOutputFile(file, level)
{
  initCompression();
  started_ = true;
}

PackageArchiveCompressedBzOutputFile::~PackageArchiveCompressedBzOutputFile()
{
  closeQuietly();
}

void PackageArchiveCompressedBzOutputFile::initCompression()
{
  int error = BZ_OK;
  handle_ = nullptr;
  if (level_ >= 1 && level_ <= 9)
    handle_ = BZ2_bzWriteOpen(&error, file_, level_, 0, 30);
  if (!handle_ || error != BZ_OK)
  {
    if (handle_)
      BZ2_bzWriteClose(&error, handle_, 1, nullptr, nullptr);
    handle_ = nullptr;
    throw HException("cannot initialise deflate");
  }
}

long PackageArchiveCompressedBzOutputFile::writeCompressed(const void *buffer, long length)
{
  if (length <= 0)
    return length;
  const char *in = static_cast<const char *>(buffer);
  long done = 0;
  while (done < length)
  {
    const int count = int(std::min<long>(length - done, 1 << 30));
    int error = BZ_OK;
    BZ2_bzWrite(&error, handle_, const_cast<char *>(in + done), count);
    if (error != BZ_OK)
      throw HException("error writing to compressed stream");
    done += count;
  }
  return length;
}

void PackageArchiveCompressedBzOutputFile::finishCompression()
{
  int error = BZ_OK;
  BZ2_bzWriteClose(&error, handle_, 0, nullptr, nullptr);
  handle_ = nullptr;
  if (error != BZ_OK)
    throw HException("error compressing stream");
}

void PackageArchiveCompressedBzOutputFile::abandonCompression()
{
  if (!handle_)
    return;
  int error = BZ_OK;
  BZ2_bzWriteClose(&error, handle_, 1, nullptr, nullptr);
  handle_ = nullptr;
}
