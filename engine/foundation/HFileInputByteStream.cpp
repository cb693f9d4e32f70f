#include "HFileInputByteStream.h"

#include "HException.h"

#include <cstdio>
#include <string>

#include <sys/stat.h>

HFileInputByteStream::HFileInputByteStream(const char *path)
{
  std::string name = path ? path : "";
  std::FILE *file = path ? std::fopen(path, "rb") : nullptr;
  if (!file)
    throw HException("can't open file " + name);
  // Only a regular file has a size to read; a directory or a device does not.
  struct stat info;
  if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode))
  {
    std::fclose(file);
    throw HException("can't read file " + name);
  }
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0)
    size = std::ftell(file);
  if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0)
  {
    std::fclose(file);
    throw HException("can't read file " + name);
  }
  delete[] buffer;
  buffer = end = position = limit = nullptr;
  // One byte more than the size keeps an empty file's buffer a real one.
  buffer = new unsigned char[static_cast<size_t>(size) + 1];
  size_t got = size ? std::fread(buffer, 1, static_cast<size_t>(size), file) : 0;
  std::fclose(file);
  if (got != static_cast<size_t>(size))
    throw HException("can't read file " + name); // the base destructor frees the buffer
  position = buffer;
  end = limit = buffer + size;
}
