#include "InstallUserFiles.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool decimal(const QString &text, unsigned &value)
{
  bool ok = false;
  value = text.toUInt(&ok, 10);
  return ok && !text.isEmpty();
}

} // namespace

int giveSettingsBackToInvokingUser(const QProcessEnvironment &environment)
{
  if (!environment.contains(QStringLiteral("SUDO_UID")) || !environment.contains(QStringLiteral("SUDO_GID")))
    return 0;
  unsigned uid = 0;
  unsigned gid = 0;
  if (!decimal(environment.value(QStringLiteral("SUDO_UID")), uid) ||
      !decimal(environment.value(QStringLiteral("SUDO_GID")), gid))
    return 0;
  const QByteArray home = QFile::encodeName(environment.value(QStringLiteral("HOME")));
  if (home.isEmpty())
    return 0;
  struct stat status;
  if (lstat(home.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != uid)
    return 0;
  const int homeFd = open(home.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (homeFd < 0)
    return 0;
  const int dirFd = openat(homeFd, ".qt", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  close(homeFd);
  if (dirFd < 0)
    return 0;
  int changed = 0;
  if (fstat(dirFd, &status) == 0 && status.st_uid == 0 && status.st_gid == 0 && fchown(dirFd, uid, gid) == 0)
    ++changed;
  for (const char *name : {"tarvik_associates_limitedrc", ".tarvik_associates_limitedrc.lock"}) {
    const int fd = openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
      continue;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink == 1 && fchown(fd, uid, gid) == 0)
      ++changed;
    close(fd);
  }
  close(dirFd);
  return changed;
}
