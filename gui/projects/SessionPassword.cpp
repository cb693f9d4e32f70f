#include "SessionPassword.h"

#include "DESCipher.h"
#include "EnvironmentSettings.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QLatin1String prefix("key:");

// The key file's 8 bytes; false when it is missing, not a plain file of
// ours, open to others or of the wrong size.
bool readKey(const QString &path, unsigned char key[8])
{
  const QByteArray name = QFile::encodeName(path);
  const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() &&
            (st.st_mode & 077) == 0 && st.st_size == 8;
  ok = ok && ::read(fd, key, 8) == 8;
  ::close(fd);
  return ok;
}

// Makes a new key file with mode 0600 from the start (never a moment
// readable by others); false when it exists already or can't be written.
bool makeKey(const QString &path, unsigned char key[8])
{
  QDir().mkpath(QFileInfo(path).path());
  const QByteArray name = QFile::encodeName(path);
  const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0)
    return false;
  QRandomGenerator::system()->generate(key, key + 8);
  const bool ok = ::write(fd, key, 8) == 8 && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok)
    QFile::remove(path);
  return ok;
}

} // namespace

QString SessionPassword::keyFilePath()
{
  return EnvironmentSettings::tolmUserDir() + QStringLiteral("/session-key");
}

QString SessionPassword::encode(const QString &password, const QString &keyFile)
{
  unsigned char key[8];
  if (!readKey(keyFile, key) && !(!QFileInfo::exists(keyFile) && makeKey(keyFile, key)))
    return QString();
  return prefix + encryptPassword(password, key);
}

QString SessionPassword::decode(const QString &stored, const QString &keyFile)
{
  if (stored.isEmpty())
    return QString();
  if (!stored.startsWith(prefix))
    return decryptPassword(stored); // the old form, under the built-in key
  unsigned char key[8];
  if (!readKey(keyFile, key))
    return QString();
  return decryptPassword(stored.mid(prefix.size()), key);
}
