/*
 * Wraps stdio calls around a FILE that the object owns. closeFile sets file_ to null, so a second
 * close or the destructor does nothing more. Reads and writes after that transfer 0 bytes, while
 * seek throws.
 */
#include "PackageArchiveIOFile.h"

#include "HException.h"

PackageArchiveIOFile::PackageArchiveIOFile(FILE *file) : file_(file)
{
}

PackageArchiveIOFile::~PackageArchiveIOFile()
{
  closeFile();
}

long PackageArchiveIOFile::read(void *buffer, long length)
{
  if (!file_ || length <= 0)
    return 0;
  return long(fread(buffer, 1, size_t(length), file_));
}

long PackageArchiveIOFile::write(const void *buffer, long length)
{
  if (!file_ || length <= 0)
    return 0;
  return long(fwrite(buffer, 1, size_t(length), file_));
}

void PackageArchiveIOFile::seek(uint64_t position)
{
  // A position above INT64_MAX would turn negative in off_t.
  if (!file_ || position > uint64_t(INT64_MAX) || fseeko(file_, off_t(position), SEEK_SET) != 0)
    throw HException("error reading stream");
}

void PackageArchiveIOFile::close()
{
  if (!closeFile())
    throw HException("error writing to compressed stream");
}

bool PackageArchiveIOFile::closeFile()
{
  if (!file_)
    return true;
  // The error flag has to be read before fclose, which ends the FILE.
  const bool failed = ferror(file_) != 0;
  const bool closed = fclose(file_) == 0;
  file_ = nullptr;
  return closed && !failed;
}
