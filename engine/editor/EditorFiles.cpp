#include "EditorFiles.h"

#include "EnvironmentSettings.h"
#include "FileUtilities.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString errnoText() { return QString::fromLocal8Bit(strerror(errno)); }

bool writeAll(int fd, const char *data, qint64 size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size_t(qMin<qint64>(size, 1 << 20)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= n;
  }
  return true;
}

// Makes backup 1 of an existing file without moving it: a hard link, or a
// copy where the file system has none.
bool makeFirstBackup(const QString &file, const QString &backup, QString *error) {
  const QByteArray f = QFile::encodeName(file), b = QFile::encodeName(backup);
  if (::link(f.constData(), b.constData()) == 0) return true;
  QFile::remove(backup);
  if (QFile::copy(file, backup)) return true;
  *error = QStringLiteral("Can't make the backup %1").arg(backup);
  return false;
}

QSet<QString> &openHere() {
  static QSet<QString> set;
  return set;
}
} // namespace

Path backupFileName(const Path &file, int n) {
  const QString f = file.toString();
  return Path(n <= 1 ? f + QStringLiteral(".bak") : f + QStringLiteral(".bak.") + QString::number(n));
}

bool replaceFileSafely(const QString &targetIn, const QByteArray &data, int backupDepth, QString *error) {
  QString dummy;
  if (!error) error = &dummy;
  // Saving through a symbolic link replaces the file it points at.
  QString target = targetIn;
  const QFileInfo info(targetIn);
  if (info.isSymLink()) {
    const QString resolved = info.canonicalFilePath();
    if (!resolved.isEmpty()) target = resolved;
  }
  const bool exists = QFileInfo::exists(target);
  struct stat st{};
  const QByteArray targetName = QFile::encodeName(target);
  const bool haveMode = exists && ::stat(targetName.constData(), &st) == 0;

  const QFileInfo ti(target);
  QByteArray pattern = QFile::encodeName(ti.absolutePath() + QStringLiteral("/.") + ti.fileName() + QStringLiteral(".XXXXXX"));
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    *error = QStringLiteral("Can't open %1 for writing").arg(targetIn) + QStringLiteral(": ") + errnoText();
    return false;
  }
  const QString temp = QFile::decodeName(pattern);
  bool ok = writeAll(fd, data.constData(), data.size());
  if (!ok) *error = QStringLiteral("Can't write %1: %2").arg(targetIn, errnoText());
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    *error = QStringLiteral("Can't write %1: %2").arg(targetIn, errnoText());
  }
  if (ok) {
    const mode_t mode = haveMode ? (st.st_mode & 07777) : mode_t(0666 & ~[] {
      const mode_t m = ::umask(0);
      ::umask(m);
      return m;
    }());
    ::fchmod(fd, mode);
    if (haveMode && ::fchown(fd, st.st_uid, st.st_gid) != 0) {
      // Keeping the group and owner is best effort.
    }
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    *error = QStringLiteral("Can't write %1: %2").arg(targetIn, errnoText());
  }
  if (ok && exists && backupDepth > 0) {
    const Path tp(target);
    QFile::remove(backupFileName(tp, backupDepth).toString());
    for (int n = backupDepth - 1; n >= 1; --n) {
      const QString from = backupFileName(tp, n).toString();
      if (QFileInfo::exists(from)) QFile::rename(from, backupFileName(tp, n + 1).toString());
    }
    ok = makeFirstBackup(target, backupFileName(tp, 1).toString(), error);
  }
  if (ok && ::rename(QFile::encodeName(temp).constData(), targetName.constData()) != 0) {
    ok = false;
    *error = QStringLiteral("Can't replace %1: %2").arg(targetIn, errnoText());
  }
  if (!ok) QFile::remove(temp);
  return ok;
}

QString recoveryRootDirectory() { return EnvironmentSettings::tolmUserDir() + QStringLiteral("/backups"); }

QString recoveryFileName(const Path &file) { return recoveryFileName(file, EnvironmentSettings::tolmUserDir()); }

QString recoveryFileName(const Path &file, const QString &userDir) {
  const QString p = file.toString();
  const int slash = int(p.lastIndexOf(QLatin1Char('/')));
  const QString name = p.mid(slash + 1);
  QString dir = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : p.left(slash);
  dir = QDir::cleanPath(dir);
  const QString root = userDir + QStringLiteral("/backups");
  if (QDir::isRelativePath(dir)) return root + QStringLiteral("/unsaved/") + name;
  const QByteArray hash = QCryptographicHash::hash(dir.toUtf8(), QCryptographicHash::Md5).toHex();
  return root + QLatin1Char('/') + QString::fromLatin1(hash) + QLatin1Char('/') + name;
}

bool lockRecoveryFile(int fd) {
  struct flock fl{};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;
  return ::fcntl(fd, F_SETLK, &fl) == 0;
}

bool recoveryFileLockedElsewhere(const QString &path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock fl{};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  const bool locked = ::fcntl(fd, F_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
  // Closing a descriptor drops this process's locks on the file; callers
  // never ask about files this process holds (recoveryFileOpenHere).
  ::close(fd);
  return locked;
}

void registerOpenRecoveryFile(const QString &path, bool open) {
  if (open) openHere().insert(path);
  else openHere().remove(path);
}

bool recoveryFileOpenHere(const QString &path) { return openHere().contains(path); }

void cleanUpRecoveryFiles(int keepDays) { cleanUpRecoveryFiles(keepDays, EnvironmentSettings::tolmUserDir()); }

void cleanUpRecoveryFiles(int keepDays, const QString &userDir) {
  if (keepDays <= 0) return;
  const QString root = userDir + QStringLiteral("/backups");
  const QDate today = QDate::currentDate();
  const QFileInfoList dirs = QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QFileInfo &d : dirs) {
    bool deleted = false;
    const QFileInfoList files = QDir(d.filePath()).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo &f : files) {
      if (f.lastModified().date().daysTo(today) <= keepDays) continue;
      const QString p = f.filePath();
      if (recoveryFileOpenHere(p) || recoveryFileLockedElsewhere(p)) continue;
      if (QFile::remove(p)) deleted = true;
    }
    if (deleted) removeEmptyDirectories(d.filePath());
  }
}
