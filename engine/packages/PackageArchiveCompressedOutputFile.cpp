/*
 * Lets bytes through to the derived compressor while started_ is set. Closing clears started_
 * first, so the compressor is released once. The file is closed even when finishing the compressed
 * data throws.
 */
#include "PackageArchiveCompressedOutputFile.h"

#include "HException.h"

PackageArchiveCompressedOutputFile::PackageArchiveCompressedOutputFile(FILE *file, int level)
  : PackageArchiveIOFile(file), level_(level)
{
}

long PackageArchiveCompressedOutputFile::write(const void *buffer, long length)
{
  if (length <= 0)
    return 0;
  if (!started_)
    throw HException("error writing to compressed stream");
  return writeCompressed(buffer, length);
}

void PackageArchiveCompressedOutputFile::close()
{
  if (started_)
  {
    started_ = false;
    try
    {
      finishCompression();
    }
    catch (...)
    {
      closeFile();
      throw;
    }
  }
  PackageArchiveIOFile::close();
}

void PackageArchiveCompressedOutputFile::closeQuietly()
{
  if (started_)
  {
    started_ = false;
    abandonCompression();
  }
  closeFile();
}
