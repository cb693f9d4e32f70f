#include "FileReplacement.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

FileReplacement::FileReplacement(const QString &path) : path(path) {}

FileReplacement::~FileReplacement()
{
  cancel();
}

bool FileReplacement::fail(int errorNumber)
{
  failed = true;
  error = QString::fromLocal8Bit(std::strerror(errorNumber));
  return false;
}

bool FileReplacement::open()
{
  cancel();
  failed = false;
  error.clear();
  const QByteArray name = QFile::encodeName(path);
  if (name.isEmpty())
    return fail(ENOENT);
  struct stat status;
  bool exists = ::stat(name.constData(), &status) == 0;
  if (!exists && errno != ENOENT)
    return fail(errno);
  if (exists && S_ISDIR(status.st_mode))
    return fail(EISDIR);
  if (exists && !S_ISREG(status.st_mode)) {
    // A device or a FIFO: write to it, never in its place.  Opening does not
    // wait for a FIFO's reader: without one, the write is refused.
    target = name;
    fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
      return fail(errno);
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
      fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return true;
  }
  // The temporary file goes beside the file the name stands for, so that a
  // symbolic link keeps pointing at the new contents.
  target = name;
  if (exists) {
    char resolved[PATH_MAX];
    if (::realpath(name.constData(), resolved))
      target = QByteArray(resolved);
  }
  const int slash = target.lastIndexOf('/');
  const QByteArray directory = slash < 0 ? QByteArray() : target.left(slash + 1);
  const QByteArray base = slash < 0 ? target : target.mid(slash + 1);
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < 100; attempt++) {
    temporary = directory + '.' + base + '.' + QByteArray::number(random() % 1000000000u, 36) + ".new";
    // 0666 and the umask give a new file the usual mode.
    fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0)
      break;
    if (errno == EACCES && exists) {
      // A writable file in a directory this user may not add to: it can only
      // be written in place.
      temporary.clear();
      fd = ::open(target.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
      return fd >= 0 || fail(errno);
    }
    if (errno != EEXIST) {
      temporary.clear();
      return fail(errno);
    }
  }
  if (fd < 0) {
    temporary.clear();
    return fail(EEXIST);
  }
  if (exists) {
    // The replacement keeps the old file's mode and, where allowed, owner.
    if (fchown(fd, status.st_uid, status.st_gid) != 0) {
      // Not the owner's to give: the file becomes the writer's, as a copy does.
    }
    fchmod(fd, status.st_mode & 0777);
  }
  return true;
}

bool FileReplacement::write(const char *data, size_t size)
{
  if (fd < 0 || failed)
    return false;
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return fail(errno);
    if (n == 0)
      return fail(ENOSPC);
    data += n;
    size -= size_t(n);
  }
  return true;
}

bool FileReplacement::commit()
{
  if (fd < 0)
    return false;
  if (!failed && !temporary.isEmpty() && ::fsync(fd) != 0)
    fail(errno);
  const int closing = ::close(fd);
  fd = -1;
  if (closing != 0 && !failed)
    fail(errno);
  if (failed) {
    cancel();
    return false;
  }
  if (!temporary.isEmpty()) {
    if (::rename(temporary.constData(), target.constData()) != 0) {
      fail(errno);
      cancel();
      return false;
    }
    temporary.clear();
  }
  return true;
}

void FileReplacement::cancel()
{
  if (fd >= 0) {
    ::close(fd);
    fd = -1;
  }
  if (!temporary.isEmpty()) {
    ::unlink(temporary.constData());
    temporary.clear();
  }
}

bool FileReplacement::replace(const QString &path, const QByteArray &contents, QString *errorText)
{
  FileReplacement file(path);
  const bool ok = file.open() && file.write(contents.constData(), size_t(contents.size())) && file.commit();
  if (!ok && errorText)
    *errorText = file.errorString();
  return ok;
}
