/*
 * Counts decompressed bytes on top of a decompressor supplied by the derived class. A forward seek
 * reads and discards up to the target; a backward one returns to start_, restarts and reads
 * forward again, so its cost grows with the target position. started_ says whether there is a
 * decompression to end, and it is cleared first so that a failure does not end it twice.
 */
#include "PackageArchiveCompressedInputFile.h"

#include "HException.h"

#include <algorithm>
#include <vector>

PackageArchiveCompressedInputFile::PackageArchiveCompressedInputFile(FILE *file)
  : PackageArchiveIOFile(file), start_(ftello(file))
{
}

long PackageArchiveCompressedInputFile::read(void *buffer, long length)
{
  if (length <= 0)
    return 0;
  if (!started_)
    throw HException("error reading stream");
  const long count = readDecompressed(buffer, length);
  position_ += uint64_t(count);
  return count;
}

void PackageArchiveCompressedInputFile::seek(uint64_t target)
{
  if (target < position_)
  {
    if (started_)
    {
      started_ = false;
      endDecompression();
    }
    if (!file_ || fseeko(file_, start_, SEEK_SET) != 0)
      throw HException("error reading stream");
    position_ = 0;
    initDecompression();
    started_ = true;
  }
  if (position_ == target)
    return;
  std::vector<char> scratch(static_cast<size_t>(bufferSize));
  while (position_ < target)
  {
    // A seek from 0 to 40000 reads 16384, 16384 and 7232 bytes.
    const long count = long(std::min<uint64_t>(target - position_, uint64_t(bufferSize)));
    if (read(scratch.data(), count) != count)
      throw HException("error reading stream");
  }
}

void PackageArchiveCompressedInputFile::close()
{
  if (started_)
  {
    started_ = false;
    try
    {
      endDecompression();
    }
    catch (...)
    {
      closeFile();
      throw;
    }
  }
  closeFile();
}

void PackageArchiveCompressedInputFile::closeQuietly()
{
  try
  {
    close();
  }
  catch (const HException &)
  {
  }
}
