/*
 * Turns written bytes into a deflate stream through one fixed buffer, which is emptied to the file
 * after each successful deflate call. The base class decides when the hooks run. Bytes reach
 * writeCompressed while started_ is set; after that either finishCompression or abandonCompression
 * frees the zlib state.
 */
#include "PackageArchiveCompressedGzOutputFile.h"

#include "HException.h"

#include <cstring>

PackageArchiveCompressedGzOutputFile::PackageArchiveCompressedGzOutputFile(FILE *file, int level)
  : PackageArchiveCompressedOutputFile(file, level), output_(size_t(bufferSize))
{
  memset(&stream_, 0, sizeof stream_);
  initCompression();
  started_ = true;
}

PackageArchiveCompressedGzOutputFile::~PackageArchiveCompressedGzOutputFile()
{
  // Must be called here: once the base destructors run, the virtual abandonCompression of this
  // class is out of reach.
  closeQuietly();
}

void PackageArchiveCompressedGzOutputFile::initCompression()
{
  memset(&stream_, 0, sizeof stream_);
  if (deflateInit(&stream_, level_) != Z_OK)
    throw HException("cannot initialise deflate");
}

void PackageArchiveCompressedGzOutputFile::writeOutput()
{
  // The buffer is handed to deflate from its start, so what is not left in avail_out was produced:
  // 16384 - 16000 gives 384 bytes.
  const size_t produced = output_.size() - stream_.avail_out;
  if (produced > 0 && fwrite(output_.data(), 1, produced, file_) != produced)
    throw HException("error writing to compressed stream");
}

long PackageArchiveCompressedGzOutputFile::writeCompressed(const void *buffer, long length)
{
  if (length <= 0)
    return 0;
  stream_.next_in = static_cast<Bytef *>(const_cast<void *>(buffer));
  stream_.avail_in = uInt(length);
  do
  {
    stream_.next_out = output_.data();
    stream_.avail_out = uInt(output_.size());
    if (deflate(&stream_, Z_NO_FLUSH) != Z_OK)
      throw HException("error compressing stream");
    writeOutput();
  } while (stream_.avail_in > 0 || stream_.avail_out == 0);
  return length;
}

void PackageArchiveCompressedGzOutputFile::finishCompression()
{
  stream_.next_in = nullptr;
  stream_.avail_in = 0;
  int result;
  do
  {
    stream_.next_out = output_.data();
    stream_.avail_out = uInt(output_.size());
    result = deflate(&stream_, Z_FINISH);
    if (result != Z_OK && result != Z_STREAM_END)
    {
      // close cleared started_ before this call, so nothing else would free the zlib state after a
      // failure.
      deflateEnd(&stream_);
      throw HException("error compressing stream");
    }
    try
    {
      writeOutput();
    }
    catch (...)
    {
      deflateEnd(&stream_);
      throw;
    }
  } while (result != Z_STREAM_END);
  deflateEnd(&stream_);
}

void PackageArchiveCompressedGzOutputFile::abandonCompression()
{
  deflateEnd(&stream_);
}
