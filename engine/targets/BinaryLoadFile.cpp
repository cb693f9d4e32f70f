#include "BinaryLoadFile.h"

#include "HException.h"
#include "StandardLoadFileSection.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

BinaryLoadFile::BinaryLoadFile(const QString &path)
{
  int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    throw HException("cannot open " + path.toStdString());
  struct stat status;
  // A section holds at most 4 GiB - 1 bytes.
  if (::fstat(fd, &status) != 0 || status.st_size < 0 || uint64_t(status.st_size) > 0xFFFFFFFFull)
  {
    ::close(fd);
    throw HException("cannot read " + path.toStdString());
  }
  uint32_t size = uint32_t(status.st_size);
  bytes = static_cast<unsigned char *>(std::malloc(size ? size : 1));
  if (!bytes)
  {
    ::close(fd);
    throw HException("cannot read " + path.toStdString());
  }
  // read may return less than asked for large files; keep reading until the
  // size from fstat is complete.
  uint64_t done = 0;
  while (done < size)
  {
    ssize_t got = ::read(fd, bytes + done, size_t(size - done));
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
    done += uint64_t(got);
  }
  ::close(fd);
  if (done != size)
  {
    std::free(bytes);
    bytes = nullptr;
    throw HException("cannot read " + path.toStdString());
  }
  byteCount = size;
}

BinaryLoadFile::~BinaryLoadFile()
{
  // The sections point into the bytes: drop them first.
  loadFileSections.clear();
  std::free(bytes);
}

bool BinaryLoadFile::hasAddresses() const
{
  return false;
}

void BinaryLoadFile::setLoadAddress(uint32_t a)
{
  if (a == address)
    return;
  discardSections();
  address = a;
}

bool BinaryLoadFile::readSections()
{
  // An image that would run past the top of the address space has no place.
  if (uint64_t(address) + byteCount > 0x100000000ull)
    return false;
  loadFileSections.append(new StandardLoadFileSection("data", address, byteCount, bytes));
  return true;
}
