#include "FileUtilities.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <zlib.h>

namespace
{
// Directory walks stop this deep, so a symbolic link loop cannot recurse
// without end.
const int maximumDirectoryDepth = 256;
const size_t copyBlockSize = 131072;

QByteArray encoded(const QString &path)
{
  return QFile::encodeName(path);
}

QByteArray encodedNormalised(const QString &path)
{
  return QFile::encodeName(normalisePath(path));
}

int affirmativeOf(int button0, int button1, int button2)
{
  const int buttons[3] = {button0, button1, button2};
  for (int b : buttons)
  {
    const int code = b & FileMessageButtonMask;
    if (code == FileMessageYes || code == FileMessageOk)
      return code;
  }
  return button0 & FileMessageButtonMask;
}

int defaultCriticalHook(QWidget *, const QString &caption, const QString &heading, const QString &text,
                        int button0, int button1, int button2)
{
  fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(),
          (heading.isEmpty() ? text : heading + QLatin1String(": ") + text).toLocal8Bit().constData());
  fflush(stderr);
  return affirmativeOf(button0, button1, button2);
}

mode_t currentUmask()
{
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}

bool writeAll(int fd, const char *data, size_t length)
{
  while (length > 0)
  {
    ssize_t n = write(fd, data, length);
    if (n < 0)
    {
      if (errno == EINTR)
        continue;
      return false;
    }
    data += n;
    length -= size_t(n);
  }
  return true;
}

ssize_t readSome(int fd, char *data, size_t length)
{
  for (;;)
  {
    ssize_t n = read(fd, data, length);
    if (n < 0 && errno == EINTR)
      continue;
    return n;
  }
}

bool applyTimesAndMode(const struct stat &source, const QString &to)
{
  const QByteArray target = encoded(to);
  struct timespec times[2];
  times[0] = source.st_atim;
  times[1] = source.st_mtim;
  bool ok = utimensat(AT_FDCWD, target.constData(), times, 0) == 0;
  ok = chmod(target.constData(), (source.st_mode & 07777) & ~currentUmask()) == 0 && ok;
  return ok;
}

QStringList visibleEntries(const QString &dir)
{
  return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
}

bool isSymbolicLink(const QString &path)
{
  struct stat st;
  return lstat(encoded(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool copyDirectoryAt(const QString &from, const QString &to, int depth)
{
  if (depth > maximumDirectoryDepth)
    return false;
  if (!QFileInfo(from).isDir() || !QFileInfo(to).isDir())
    return false;
  for (const QString &name : visibleEntries(from))
  {
    const QString source = from + QLatin1Char('/') + name;
    const QString target = to + QLatin1Char('/') + name;
    if (QFileInfo(source).isDir())
    {
      QFileInfo targetInfo(target);
      if (targetInfo.exists() && !targetInfo.isDir())
        return false;
      if (!targetInfo.exists() && !QDir().mkdir(target))
        return false;
      if (!copyDirectoryAt(source, target, depth + 1))
        return false;
    }
    else if (!copyFile(source, to, false))
      return false;
  }
  return true;
}

void clearDirectoryAt(const QString &dir, int depth)
{
  if (depth > maximumDirectoryDepth)
    return;
  for (const QString &name : visibleEntries(dir))
  {
    const QString entry = dir + QLatin1Char('/') + name;
    // A link to a directory is removed as a link: what it points to is not
    // ours to empty.
    if (!isSymbolicLink(entry) && QFileInfo(entry).isDir())
    {
      clearDirectoryAt(entry, depth + 1);
      removeDirectory(entry);
    }
    else
      removeFile(entry);
  }
}

qint64 directorySizeAt(const QByteArray &dir, int depth)
{
  if (depth > maximumDirectoryDepth)
    return 0;
  DIR *d = opendir(dir.constData());
  if (!d)
    return 0;
  qint64 total = 0;
  while (struct dirent *e = readdir(d))
  {
    if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, ".."))
      continue;
    const QByteArray entry = dir + '/' + e->d_name;
    struct stat st;
    if (lstat(entry.constData(), &st) != 0)
      continue;
    if (S_ISDIR(st.st_mode))
      total += directorySizeAt(entry, depth + 1);
    else if (S_ISREG(st.st_mode))
      total += qint64(st.st_size);
  }
  closedir(d);
  return total;
}

void findFilesAt(const QString &dir, const QString &extension, QStringList &result, int depth)
{
  if (depth > maximumDirectoryDepth)
    return;
  for (const QString &name : visibleEntries(dir))
  {
    const QString entry = dir + QLatin1Char('/') + name;
    QFileInfo info(entry);
    if (info.isDir())
    {
      if (!info.isSymLink())
        findFilesAt(entry, extension, result, depth + 1);
    }
    else if (info.suffix() == extension)
      result.append(info.absoluteFilePath());
  }
}

// CRC-32 (polynomial 0x04C11DB7, most significant bit first), kept running
// over blocks so a file is never held whole in memory.
uint32_t crcTable[256];
bool crcTableReady = false;

void makeCrcTable()
{
  for (uint32_t i = 0; i < 256; ++i)
  {
    uint32_t c = i << 24;
    for (int k = 0; k < 8; ++k)
      c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : (c << 1);
    crcTable[i] = c;
  }
  crcTableReady = true;
}

uint32_t crcUpdate(uint32_t crc, const unsigned char *data, size_t length)
{
  if (!crcTableReady)
    makeCrcTable();
  for (size_t i = 0; i < length; ++i)
    crc = (crc << 8) ^ crcTable[((crc >> 24) ^ data[i]) & 0xff];
  return crc;
}

bool hasWildcard(const QString &component)
{
  return component.contains(QLatin1Char('*')) || component.contains(QLatin1Char('?'));
}

QString joinPath(const QString &base, bool absolute, const QString &component)
{
  if (base.isEmpty())
    return absolute ? QLatin1Char('/') + component : component;
  if (base == QLatin1String("/"))
    return base + component;
  return base + QLatin1Char('/') + component;
}

bool isDirectoryFollowingLinks(const QByteArray &path)
{
  struct stat st;
  return stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

void expandFrom(const QString &base, bool absolute, const QStringList &components, int index,
                QList<Path> &result)
{
  QString text = base;
  for (int i = index; i < components.size(); ++i)
  {
    const QString &component = components[i];
    const bool last = i == components.size() - 1;
    if (!hasWildcard(component))
    {
      text = joinPath(text, absolute, component);
      if (last && QFileInfo::exists(text))
        result.append(Path::fromNormalised(text));
      continue;
    }
    const QString listed = text.isEmpty() ? (absolute ? QStringLiteral("/") : QStringLiteral(".")) : text;
    const QByteArray listedName = encoded(listed);
    DIR *d = opendir(listedName.constData());
    if (!d)
      return;
    std::vector<QByteArray> names;
    while (struct dirent *e = readdir(d))
    {
      if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, ".."))
        continue;
      names.push_back(QByteArray(e->d_name));
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    const QByteArray pattern = encoded(component);
    for (const QByteArray &name : names)
    {
      // A leading "." is matched only by a pattern that starts with one.
      if (fnmatch(pattern.constData(), name.constData(), FNM_PERIOD) != 0)
        continue;
      const QString entry = joinPath(text, absolute, QFile::decodeName(name));
      if (last)
        result.append(Path::fromNormalised(entry));
      else if (isDirectoryFollowingLinks(encoded(entry)))
        expandFrom(entry, absolute, components, i + 1, result);
    }
    return;
  }
}

const unsigned char compressedSignature[8] = {0x7A, 0xF4, 0x31, 0xB2, 0x01, 0x00, 0x00, 0x00};

// The status of the file that opening name for reading reaches.
bool statOfOpened(const QByteArray &name, struct stat &st)
{
  int fd = open(name.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  bool ok = fstat(fd, &st) == 0;
  close(fd);
  return ok;
}
} // namespace

int defaultFileMessageHook(QWidget *, const QString &, const QString &, const QString &, int button0,
                           int button1, int button2)
{
  // Without a user to ask, the program goes on with what it was told to do.
  return affirmativeOf(button0, button1, button2);
}

FileMessageHook messageWarningHook = defaultFileMessageHook;
FileMessageHook messageCriticalHook = defaultCriticalHook;

bool confirmFileWrite(const QString &path, int mode)
{
  if (!(mode & QIODevice::WriteOnly))
    return true;
  QFileInfo info(path);
  if (info.exists())
  {
    const int answer = messageWarningHook(
        nullptr, QStringLiteral("Warning"), QStringLiteral("File '%1' exists").arg(info.fileName()),
        QLatin1String("The file '") + path + QLatin1String("' already exists.\n\n") +
            QLatin1String("Do you want to replace it?"),
        FileMessageYes, FileMessageNo | FileMessageDefault | FileMessageEscape, FileMessageNoButton);
    if ((answer & FileMessageButtonMask) == FileMessageNo)
      return false;
  }
  const QString directory = info.path();
  if (!QFileInfo(directory).isDir())
  {
    const int answer = messageWarningHook(
        nullptr, QStringLiteral("Warning"), QStringLiteral("Directory does not exist"),
        QLatin1String("The directory '") + directory + QLatin1String("' does not exist.\n\nDo you want to create it?"),
        FileMessageYes | FileMessageDefault, FileMessageNo | FileMessageEscape, FileMessageNoButton);
    if ((answer & FileMessageButtonMask) == FileMessageNo)
      return false;
    if (!createDirectoryPath(directory))
    {
      messageCriticalHook(nullptr, QStringLiteral("Error"), QStringLiteral("Can't create directory"),
                          QLatin1String("Cannot create directory '") + directory + QLatin1String("'."),
                          FileMessageOk, FileMessageNoButton, FileMessageNoButton);
      return false;
    }
  }
  return true;
}

bool createDirectoryPath(const QDir &dir)
{
  return createDirectoryPath(dir.path());
}

bool createDirectoryPath(const QString &dir)
{
  const QString absolute = QDir::cleanPath(QDir(dir).absolutePath());
  if (QFileInfo(absolute).isDir())
    return true;
  if (absolute == QLatin1String("/") || absolute.isEmpty())
    return false;
  int slash = absolute.lastIndexOf(QLatin1Char('/'));
  QString parent = slash <= 0 ? QStringLiteral("/") : absolute.left(slash);
  if (parent != absolute && !QFileInfo(parent).isDir())
    if (!createDirectoryPath(parent))
      return false;
  if (QDir().mkdir(absolute))
    return true;
  return QFileInfo(absolute).isDir();
}

void createParentDirectories(const QString &filePath)
{
  createDirectoryPath(QFileInfo(filePath).absolutePath());
}

QDir parentDirectory(const QDir &dir)
{
  const QString absolute = dir.absolutePath();
  int slash = absolute.lastIndexOf(QLatin1Char('/'));
  return QDir(slash <= 0 ? QStringLiteral("/") : absolute.left(slash));
}

bool copyDirectory(const QString &from, const QString &to)
{
  // A copy into the directory itself or into one of its own subdirectories
  // would copy its own output again and again.
  const QString source = QFileInfo(from).canonicalFilePath();
  const QString target = QFileInfo(to).canonicalFilePath();
  if (!source.isEmpty() && !target.isEmpty() &&
      (target == source || target.startsWith(source.endsWith(QLatin1Char('/')) ? source : source + QLatin1Char('/'))))
    return false;
  return copyDirectoryAt(from, to, 0);
}

bool copyDirectoryTree(const QString &from, const QString &to)
{
  return copyDirectory(from, to);
}

bool removeDirectory(const QString &dir)
{
  return rmdir(encodedNormalised(dir).constData()) == 0;
}

bool removeEmptyDirectories(const QString &dir)
{
  QString current = QDir::cleanPath(QDir(dir).absolutePath());
  for (int i = 0; i < maximumDirectoryDepth; ++i)
  {
    QDir d(current);
    if (!d.exists())
      break;
    if (!d.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty())
      break;
    if (!removeDirectory(current))
      break;
    if (current == QLatin1String("/"))
      break;
    int slash = current.lastIndexOf(QLatin1Char('/'));
    current = slash <= 0 ? QStringLiteral("/") : current.left(slash);
  }
  return true;
}

bool removeDirectoryContents(const QString &dir)
{
  clearDirectoryAt(dir, 0);
  return true;
}

bool clearDirectory(const QString &dir)
{
  return removeDirectoryContents(dir);
}

bool removeDirectoryTree(const QString &dir)
{
  if (isSymbolicLink(normalisePath(dir)))
    return removeFile(dir);
  removeDirectoryContents(dir);
  return removeDirectory(dir);
}

bool changeDirectory(const QString &dir)
{
  return chdir(encoded(dir).constData()) == 0;
}

qint64 directorySize(const QString &dir)
{
  return directorySizeAt(encoded(dir), 0);
}

void findFilesWithExtension(const QString &dir, const QString &extension, QStringList &result)
{
  findFilesAt(dir, extension, result, 0);
}

bool removeFile(const QString &path)
{
  return unlink(encodedNormalised(path).constData()) == 0;
}

static QString inDirectory(const QString &dir, const QString &file)
{
  if (file.startsWith(QLatin1Char('/')) || dir.isEmpty())
    return file;
  return dir + QLatin1Char('/') + file;
}

bool removeFileInDirectory(const QString &dir, const QString &file)
{
  return removeFile(inDirectory(dir, file));
}

bool removeFileIn(const QString &dir, const QString &file)
{
  return removeFileInDirectory(dir, file);
}

bool renameFile(const QString &from, const QString &to, bool replace)
{
  const bool targetExists = QFileInfo::exists(to) || isSymbolicLink(to);
  if (targetExists && !(replace && removeFile(to)))
    return false;
  return rename(encoded(from).constData(), encoded(to).constData()) == 0;
}

bool moveFile(const QString &from, const QString &to, bool replace)
{
  return renameFile(from, to, replace);
}

bool copyFile(const QString &from, const QString &to, bool createDirectory)
{
  const QString source = normalisePath(from);
  struct stat sourceInfo;
  if (stat(encoded(source).constData(), &sourceInfo) != 0)
    return false;
  if (createDirectory)
    createDirectoryPath(QFileInfo(to).path());
  QString target = to;
  if (QFileInfo(to).isDir())
    target = to + QLatin1Char('/') + QFileInfo(source).fileName();
  target = normalisePath(target);
  const QByteArray targetName = encoded(target);

  // Opening the target truncates it, so a copy onto the source itself (the
  // same name, or another name for the same file) would destroy it.
  struct stat targetInfo;
  if (stat(targetName.constData(), &targetInfo) == 0 && targetInfo.st_dev == sourceInfo.st_dev &&
      targetInfo.st_ino == sourceInfo.st_ino)
    return false;

  int in = open(encoded(source).constData(), O_RDONLY | O_CLOEXEC);
  if (in < 0)
    return false;
  if (fstat(in, &sourceInfo) != 0 || S_ISDIR(sourceInfo.st_mode))
  {
    close(in);
    return false;
  }
  int out = open(targetName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out < 0)
  {
    close(in);
    return false;
  }
  std::vector<char> block(copyBlockSize);
  bool ok = true;
  for (;;)
  {
    ssize_t n = readSome(in, block.data(), block.size());
    if (n < 0 || (n > 0 && !writeAll(out, block.data(), size_t(n))))
    {
      ok = false;
      break;
    }
    if (n == 0)
      break;
  }
  close(in);
  if (close(out) != 0)
    ok = false;
  if (!ok)
    return false;
  applyTimesAndMode(sourceInfo, target);
  return true;
}

bool copyFileAttributes(const QString &from, const QString &to)
{
  struct stat st;
  if (!statOfOpened(encoded(from), st))
    return false;
  applyTimesAndMode(st, to);
  return true;
}

bool copyTimesAndMode(const QString &from, const QString &to)
{
  return copyFileAttributes(from, to);
}

bool writeFileBytes(const QString &path, long length, const void *bytes, bool readOnly, time_t time)
{
  const QByteArray name = encoded(path);
  int fd = open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0)
    return false;
  bool ok = length <= 0 || writeAll(fd, static_cast<const char *>(bytes), size_t(length));
  if (close(fd) != 0)
    ok = false;
  if (!ok)
    return false;
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = time;
  times[0].tv_nsec = times[1].tv_nsec = 0;
  utimensat(AT_FDCWD, name.constData(), times, 0);
  if (readOnly)
  {
    struct stat st;
    if (stat(name.constData(), &st) == 0)
      chmod(name.constData(), (st.st_mode & 07777) & ~S_IWUSR);
  }
  return true;
}

bool writeFileBytes(const QString &path, const QByteArray &bytes, bool readOnly, time_t time)
{
  return writeFileBytes(path, long(bytes.size()), bytes.constData(), readOnly, time);
}

bool setFileWritable(const QString &path, bool writable)
{
  const QByteArray name = encoded(path);
  struct stat st;
  // The mode of the file the name reaches, readable by this user or not
  // (a file its owner may not read is made writable as chmod(1) does it).
  if (stat(name.constData(), &st) != 0)
    return false;
  mode_t mode = st.st_mode & 07777;
  mode = writable ? (mode | S_IWUSR) : (mode & ~S_IWUSR);
  return chmod(name.constData(), mode) == 0;
}

bool setFileWritableInDirectory(const QString &dir, const QString &file, bool writable)
{
  return setFileWritable(inDirectory(dir, file), writable);
}

bool setFileWritableIn(const QString &dir, const QString &file, bool writable)
{
  return setFileWritableInDirectory(dir, file, writable);
}

time_t fileModificationTime(const QString &path)
{
  struct stat st;
  if (stat(encoded(path).constData(), &st) != 0)
    return 0;
  return st.st_mtime;
}

bool isSameFile(const QString &a, const QString &b)
{
  struct stat first, second;
  return !a.isEmpty() && !b.isEmpty() && stat(encoded(a).constData(), &first) == 0 &&
         stat(encoded(b).constData(), &second) == 0 && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool sameFileContents(const QString &a, const QString &b)
{
  QFile fa(a), fb(b);
  if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
    return false;
  if (fa.size() != fb.size())
    return false;
  char ba[1024], bb[1024];
  for (;;)
  {
    qint64 na = fa.read(ba, sizeof ba);
    qint64 nb = fb.read(bb, sizeof bb);
    if (na != nb || na < 0)
      return false;
    if (na == 0)
      return true;
    if (memcmp(ba, bb, size_t(na)) != 0)
      return false;
  }
}

static bool setLock(QFile &file, short type)
{
  int fd = file.handle();
  if (fd < 0)
    return false;
  struct flock lock;
  memset(&lock, 0, sizeof lock);
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  return fcntl(fd, F_SETLK, &lock) != -1;
}

bool lockFile(QFile &file)
{
  return setLock(file, F_WRLCK);
}

bool unlockFile(QFile &file)
{
  return setLock(file, F_UNLCK);
}

int openFile(const QString &path, int flags, int mode)
{
  return open(encoded(path).constData(), flags, mode);
}

FILE *openFileStream(const QString &path, const char *mode)
{
  return fopen(encoded(path).constData(), mode);
}

QString makeTempFileName(const QString &dir)
{
  QByteArray name = encoded(dir + QLatin1String("/tmpXXXXXX"));
  int fd = mkstemp(name.data());
  if (fd < 0)
    return QString();
  close(fd);
  return QFile::decodeName(name);
}

bool fileCrc32(const Path &path, unsigned &result)
{
  int fd = open(encoded(path.toString()).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  std::vector<unsigned char> block(copyBlockSize);
  uint32_t crc = 0xFFFFFFFFu;
  for (;;)
  {
    ssize_t n = readSome(fd, reinterpret_cast<char *>(block.data()), block.size());
    if (n < 0)
    {
      close(fd);
      return false;
    }
    if (n == 0)
      break;
    crc = crcUpdate(crc, block.data(), size_t(n));
  }
  close(fd);
  result = ~crc;
  return true;
}

QString fileMd5Hex(const Path &path)
{
  QFile file(path.toString());
  if (!file.open(QIODevice::ReadOnly))
    return QString();
  QCryptographicHash hash(QCryptographicHash::Md5);
  if (!hash.addData(&file))
    return QString();
  return QString::fromLatin1(hash.result().toHex());
}

void expandWildcards(const Path &pattern, QList<Path> &result)
{
  const QString text = pattern.toString();
  if (text.isEmpty())
    return;
  const bool absolute = text.startsWith(QLatin1Char('/'));
  const QStringList components = text.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  if (components.isEmpty())
  {
    if (QFileInfo::exists(text))
      result.append(Path::fromNormalised(text));
    return;
  }
  expandFrom(QString(), absolute, components, 0, result);
}

QStringList readTextFileLines(const QString &path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return QStringList();
  return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

void toForwardSlashes(QString &text)
{
  text.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (text.size() > 1 && text.endsWith(QLatin1Char('/')))
    text.chop(1);
}

QString portablePath(const QString &text, bool absolute)
{
  QString result = absolute ? QFileInfo(text).absoluteFilePath() : text;
  toForwardSlashes(result);
  return result;
}

QString nativePath(const QString &text)
{
  return text;
}

bool isCompressedFile(const QString &path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return false;
  const QByteArray head = file.read(8);
  return head.size() == 8 && memcmp(head.constData(), compressedSignature, 8) == 0;
}

bool compressFile(const QString &from, const QString &to)
{
  QFile in(from);
  if (!in.open(QIODevice::ReadOnly))
    return false;
  const QByteArray contents = in.readAll();
  if (in.error() != QFileDevice::NoError)
    return false;
  const QByteArray packed = qCompress(contents);
  if (packed.isEmpty() && !contents.isEmpty())
    return false;
  QFile out(to);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return false;
  bool ok = out.write(reinterpret_cast<const char *>(compressedSignature), 8) == 8 &&
            out.write(packed) == packed.size();
  out.close();
  return ok && out.error() == QFileDevice::NoError;
}

bool uncompressFile(const QString &from, const QString &to)
{
  QFile in(from);
  if (!in.open(QIODevice::ReadOnly))
    return false;
  char head[12];
  if (in.read(head, 12) != 12 || memcmp(head, compressedSignature, 8) != 0)
    return false;
  const uint64_t expected = (uint64_t(uint8_t(head[8])) << 24) | (uint64_t(uint8_t(head[9])) << 16) |
                            (uint64_t(uint8_t(head[10])) << 8) | uint64_t(uint8_t(head[11]));
  if (expected == 0)
    return false;

  // The contents are inflated block by block into a new file beside the
  // target, which replaces the target only once the whole stream checked out.
  const QString targetDir = QFileInfo(to).absolutePath();
  const QString temporary = makeTempFileName(targetDir);
  if (temporary.isEmpty())
    return false;
  int out = open(encoded(temporary).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (out < 0)
  {
    removeFile(temporary);
    return false;
  }
  z_stream stream;
  memset(&stream, 0, sizeof stream);
  if (inflateInit(&stream) != Z_OK)
  {
    close(out);
    removeFile(temporary);
    return false;
  }
  std::vector<char> input(65536), output(131072);
  uint64_t written = 0;
  bool ok = true, finished = false;
  while (ok && !finished)
  {
    qint64 n = in.read(input.data(), qint64(input.size()));
    if (n < 0)
    {
      ok = false;
      break;
    }
    if (n == 0)
      break; // the stream ended early
    stream.next_in = reinterpret_cast<Bytef *>(input.data());
    stream.avail_in = uInt(n);
    do
    {
      stream.next_out = reinterpret_cast<Bytef *>(output.data());
      stream.avail_out = uInt(output.size());
      int status = inflate(&stream, Z_NO_FLUSH);
      if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
      {
        ok = false;
        break;
      }
      const size_t produced = output.size() - stream.avail_out;
      written += produced;
      if (written > expected || (produced && !writeAll(out, output.data(), produced)))
      {
        ok = false;
        break;
      }
      if (status == Z_STREAM_END)
        finished = true;
      else if (status == Z_BUF_ERROR && produced == 0)
        break;
    } while (!finished && (stream.avail_in > 0 || stream.avail_out == 0));
  }
  inflateEnd(&stream);
  if (close(out) != 0)
    ok = false;
  ok = ok && finished && written == expected;
  if (!ok || rename(encoded(temporary).constData(), encoded(to).constData()) != 0)
  {
    removeFile(temporary);
    return false;
  }
  // mkstemp makes the file private; give it the usual mode.
  chmod(encoded(to).constData(), 0666 & ~currentUmask());
  return true;
}
