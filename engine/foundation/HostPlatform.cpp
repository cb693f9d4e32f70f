#include "HostPlatform.h"

#include "Path.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <ctime>
#include <dlfcn.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/time.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace
{
Path &executableDirectoryValue()
{
  static Path value;
  return value;
}

Path &installDirectoryValue()
{
  static Path value;
  return value;
}

int (*wheelLinesSource)() = nullptr;
}

QString executablePath()
{
  char buffer[1024];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
  if (n > 0 && n < ssize_t(sizeof buffer))
  {
    buffer[n] = 0;
    return QFile::decodeName(buffer);
  }
  if (QCoreApplication::instance())
  {
    const QStringList args = QCoreApplication::arguments();
    if (!args.isEmpty())
      return args.first();
  }
  return QString();
}

QString executableDirectory()
{
  return QFileInfo(executablePath()).absolutePath();
}

void initInstallDirectories(const char *executable, unsigned levels)
{
  QFileInfo info(QFile::decodeName(executable ? executable : ""));
  QDir dir(info.absolutePath());
  QString canonical = dir.canonicalPath();
  if (canonical.isEmpty())
    canonical = QDir::cleanPath(dir.absolutePath());
  executableDirectoryValue() = Path(canonical);
  // The directory is already free of links, so its parent by name is its
  // parent on disk; this also serves paths that are not there (yet).
  QString up = canonical;
  for (unsigned i = 0; i < levels && up != QLatin1String("/"); ++i)
  {
    const int slash = up.lastIndexOf(QLatin1Char('/'));
    up = slash <= 0 ? QStringLiteral("/") : up.left(slash);
  }
  QString install = QDir(up).canonicalPath();
  if (install.isEmpty())
    install = up;
  installDirectoryValue() = Path(install);
}

QString installDirectory()
{
  return installDirectoryValue().toString();
}

QString executableDirectoryPath()
{
  return executableDirectoryValue().toString();
}

bool isInInstallDirectory(const QString &path)
{
  // The directory must be a whole leading part of the path: a sibling whose
  // name merely begins with the directory's name is not inside it, and
  // nothing is inside an installation directory that was never set.
  const QString dir = Path(installDirectory()).toString();
  if (dir.isEmpty())
    return false;
  const QString text = Path(path).toString();
  if (!text.startsWith(dir, Qt::CaseSensitive))
    return false;
  return text.size() == dir.size() || dir.endsWith(QLatin1Char('/')) || text.at(dir.size()) == QLatin1Char('/');
}

QString homeDirectory()
{
  const char *home = getenv("HOME");
  return home ? QFile::decodeName(home) : QString();
}

QString documentsDirectory()
{
  return homeDirectory() + QLatin1String("/Documents");
}

QString desktopDirectory()
{
  return homeDirectory() + QLatin1String("/Desktop");
}

QString userDataDirectory(const QString &name)
{
  QString text = homeDirectory() + QLatin1String("/.") + name.toLower();
  text.replace(QLatin1Char(' '), QLatin1Char('_'));
  return text;
}

QString homeDotDirectory(const QString &name)
{
  return userDataDirectory(name);
}

QString tempDirectory()
{
  for (const char *name : {"TMP", "TEMP", "TMPDIR"})
  {
    const char *value = getenv(name);
    if (value)
      return QFile::decodeName(value);
  }
  return QStringLiteral("/tmp");
}

QString osDirectory() { return QStringLiteral("/"); }
QString osRootDirectory() { return QStringLiteral("/"); }
QString osApplicationDataDirectory() { return QStringLiteral("/usr/share"); }

QString hostMachineName()
{
  struct utsname u;
  if (uname(&u) != 0)
    return QLatin1String("");
  return QString::fromLocal8Bit(u.machine);
}

QString hostOperatingSystem()
{
  struct utsname u;
  if (uname(&u) != 0)
    return QStringLiteral("Unknown");
  QString text = QString::fromLocal8Bit(u.sysname) + QLatin1Char(' ') + QString::fromLocal8Bit(u.release);
  if (text.trimmed().isEmpty())
    return QStringLiteral("Unknown");
  return text;
}

QString hostArchitectureName()
{
  return QStringLiteral("x86");
}

int processorCount()
{
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? int(n) : 1;
}

bool isSuperUser()
{
  return getuid() == 0;
}

bool isRootUser()
{
  return isSuperUser();
}

bool isParentProcess(int processId)
{
  return processId == int(getppid());
}

void sleepMilliseconds(int milliseconds)
{
  if (milliseconds <= 0)
    return;
  // usleep is limited to under a second on some systems; nanosleep is not.
  struct timespec t;
  t.tv_sec = milliseconds / 1000;
  t.tv_nsec = long(milliseconds % 1000) * 1000000L;
  while (nanosleep(&t, &t) != 0 && errno == EINTR)
  {
  }
}

uint32_t millisecondClock()
{
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  return uint32_t(uint64_t(tv.tv_sec) * 1000u + uint64_t(tv.tv_usec) / 1000u);
}

int32_t millisecondClockSigned()
{
  return int32_t(millisecondClock());
}

void setEnvironmentVariable(const char *name, const char *value)
{
  if (name && value)
    setenv(name, value, 1);
}

void setHomeFromPasswordDatabase()
{
  struct passwd *entry = getpwuid(getuid());
  if (entry && entry->pw_dir && entry->pw_dir[0])
    setenv("HOME", entry->pw_dir, 1);
}

void *loadLibrary(const char *path)
{
  return dlopen(path, RTLD_LAZY);
}

void *resolveSymbol(void *handle, const char *name)
{
  return handle ? dlsym(handle, name) : nullptr;
}

void unloadLibrary(void *handle)
{
  if (handle)
    dlclose(handle);
}

const char *libraryError()
{
  return dlerror();
}

bool openUrl(const QString &)
{
  return false;
}

bool mailTo(const QString &address, const QString &subject, const QString &body)
{
  return openUrl(QLatin1String("mailto:") + address + QLatin1String("?subject=") + subject +
                 QLatin1String("&body=") + body);
}

QPoint adjustDialogPosition(const QPoint &position)
{
  return position;
}

int progressBarHook(int value, int)
{
  return value;
}

int wheelScrollLines(bool &byPage)
{
  byPage = false;
  return wheelLinesSource ? wheelLinesSource() : 3;
}

int wheelScrollLines()
{
  bool byPage;
  return wheelScrollLines(byPage);
}

void setWheelScrollLinesSource(int (*source)())
{
  wheelLinesSource = source;
}

bool systemProxy(QString &, int &)
{
  return false;
}

int systemHttpProxy(QString &, int &)
{
  return 0;
}

void driveVolumeInformation(const QString &, QString &label, int &number)
{
  label = QString();
  number = 0;
}

void volumeInformation(const QString &driveRoot, QString &label, int &kind)
{
  driveVolumeInformation(driveRoot, label, kind);
}
