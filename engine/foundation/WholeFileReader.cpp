#include "WholeFileReader.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

WholeFileReader::Result WholeFileReader::read(const QString &path, qint64 limit, QByteArray &bytes, QString &error)
{
  bytes.clear();
  error.clear();
  const QByteArray name = QFile::encodeName(path);
  const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0)
    return Missing;
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    error = QStringLiteral("not a regular file: ") + path;
    return NotRegular;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0)
    fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  auto tooLarge = [&]() {
    bytes.clear();
    error = QStringLiteral("file too large: %1 (more than %2 bytes)").arg(path).arg(limit);
    return Refused;
  };
  if (status.st_size > limit) {
    ::close(fd);
    return tooLarge();
  }
  // The size is only a first guess: files of /proc say 0, and a file can
  // grow while it is read.  Read on to the end, up to one byte past the limit.
  qint64 done = 0;
  bool failed = false;
  try {
    bytes.resize(qsizetype(std::min<qint64>(status.st_size + 1, limit + 1)));
    for (;;) {
      if (done == bytes.size()) {
        if (done > limit)
          break;
        bytes.resize(qsizetype(std::min<qint64>(std::max<qint64>(done * 2, 4096), limit + 1)));
      }
      const ssize_t n = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
      if (n < 0 && errno == EINTR)
        continue;
      if (n < 0)
        failed = true;
      if (n <= 0)
        break;
      done += n;
    }
  } catch (const std::bad_alloc &) {
    ::close(fd);
    return tooLarge();
  }
  ::close(fd);
  if (done > limit)
    return tooLarge();
  bytes.resize(qsizetype(done));
  if (failed) {
    bytes.clear();
    error = QStringLiteral("cannot read ") + path;
    return Refused;
  }
  return Read;
}
