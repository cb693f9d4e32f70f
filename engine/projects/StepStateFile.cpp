#include "StepStateFile.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <cstring>
#include <dirent.h>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The layout: the magic, then one entry after another, each its file name's
// length and UTF-8 bytes, the file's stamp, and the length and bytes of its
// contents; last a checksum of everything before it: 64-bit FNV-1a taken
// over little-endian 64-bit words, then over the bytes left.  Numbers are
// little-endian.
const char magic[8] = {'M', 'V', 'S', 'T', 'E', 'P', 'S', '4'};
// A state larger than this is not read (it is only a cache).
const qint64 largestState = qint64(256) << 20;

quint64 checksum(const char *data, qsizetype size)
{
  quint64 h = 14695981039346656037ull;
  qsizetype i = 0;
  // A word at a time: the states of a large project are read on every
  // build.
  for (; i + 8 <= size; i += 8) {
    // The little-endian word: one load on a little-endian host.
    const quint64 word = qFromLittleEndian<quint64>(data + i);
    h ^= word;
    h *= 1099511628211ull;
  }
  for (; i < size; ++i) {
    h ^= uchar(data[i]);
    h *= 1099511628211ull;
  }
  return h;
}

void putNumber(QByteArray &out, quint64 value, int bytes)
{
  for (int i = 0; i < bytes; ++i)
    out += char((value >> (8 * i)) & 0xff);
}

// A bounds-checked reader of the state's bytes.
struct Cursor
{
  const char *at;
  const char *end;
  bool ok = true;
  quint64 number(int bytes)
  {
    if (end - at < bytes) {
      ok = false;
      return 0;
    }
    quint64 value = 0;
    for (int i = 0; i < bytes; ++i)
      value |= quint64(uchar(at[i])) << (8 * i);
    at += bytes;
    return value;
  }
  // The next length-prefixed bytes, where they are (no copy).
  QByteArrayView bytes()
  {
    const quint64 length = number(4);
    if (!ok || quint64(end - at) < length) {
      ok = false;
      return QByteArrayView();
    }
    const QByteArrayView b(at, qsizetype(length));
    at += length;
    return b;
  }
};

bool readWhole(const QByteArray &path, QByteArray &text)
{
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= largestState;
  if (ok) {
    text.resize(qsizetype(st.st_size));
    qsizetype done = 0;
    while (done < text.size()) {
      const ssize_t got = ::read(fd, text.data() + done, size_t(text.size() - done));
      if (got < 0 && errno == EINTR)
        continue;
      if (got <= 0)
        break;
      done += got;
    }
    ok = done == text.size();
  }
  ::close(fd);
  return ok;
}

StepStateFile::Access &access()
{
  static StepStateFile::Access hook;
  return hook;
}

void withAccess(const std::function<void()> &work)
{
  if (access())
    access()(work);
  else
    work();
}

} // namespace

void StepStateFile::setAccess(Access hook)
{
  access() = std::move(hook);
}

const char *StepStateFile::encodedPath(const QString &path, char *buffer, qsizetype size, QByteArray &spare)
{
  const qsizetype length = path.size();
  if (length < size) {
    const char16_t *from = reinterpret_cast<const char16_t *>(path.constData());
    qsizetype i = 0;
    for (; i < length; ++i) {
      const char16_t c = from[i];
      if (c == 0 || c >= 0x80)
        break;
      buffer[i] = char(c);
    }
    if (i == length) {
      buffer[length] = '\0';
      return buffer;
    }
  }
  spare = QFile::encodeName(path);
  return spare.constData();
}

StepStateFile::Stamp StepStateFile::stampOf(const QString &path)
{
  Stamp stamp;
  struct stat st;
  char buffer[1024];
  QByteArray spare;
  if (::stat(encodedPath(path, buffer, sizeof buffer, spare), &st) != 0)
    return stamp;
  stamp.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stamp.changed = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  stamp.size = qint64(st.st_size);
  stamp.inode = quint64(st.st_ino);
  return stamp;
}

QString StepStateFile::fileName()
{
  return QStringLiteral(".steps.state");
}

StepStateFile::Directory &StepStateFile::directoryOf(const QString &path, QString &name)
{
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  const QStringView directoryView = QStringView(path).left(slash < 0 ? 0 : slash);
  name = path.mid(slash + 1);
  if (lastDirectory_ && directoryView == lastDirectoryPath_)
    return *lastDirectory_;
  const QString directory = directoryView.toString();
  auto found = directories_.find(directory);
  if (found == directories_.end()) {
    lastDirectory_ = nullptr;
    Directory &state = directories_[directory];
    withAccess([&] { load(directory, state); });
    found = directories_.find(directory);
  }
  lastDirectory_ = &*found;
  lastDirectoryPath_ = directory;
  return *found;
}

void StepStateFile::load(const QString &directory, Directory &into)
{
  QByteArray text;
  if (!readWhole(QFile::encodeName(directory + QLatin1Char('/') + fileName()), text) ||
      text.size() < qsizetype(sizeof magic) + 8 || std::memcmp(text.constData(), magic, sizeof magic) != 0)
    return;
  const qsizetype body = text.size() - 8;
  Cursor sum{text.constData() + body, text.constData() + text.size()};
  if (sum.number(8) != checksum(text.constData(), body))
    return;
  Cursor in{text.constData() + sizeof magic, text.constData() + body};
  QHash<QString, Entry> entries;
  while (in.ok && in.at < in.end) {
    const QString name = QString::fromUtf8(in.bytes());
    Entry e;
    e.stamp.modified = qint64(in.number(8));
    e.stamp.changed = qint64(in.number(8));
    e.stamp.size = qint64(in.number(8));
    e.stamp.inode = in.number(8);
    // The contents stay in the text read, which the directory keeps: a
    // large state is read into one block instead of one per file.
    const QByteArrayView contents = in.bytes();
    e.bytes = QByteArray::fromRawData(contents.data(), contents.size());
    if (in.ok && !name.isEmpty() && !name.contains(QLatin1Char('/')) && e.stamp.exists())
      entries.insert(name, e);
  }
  // A state cut short or otherwise damaged is no state at all.
  if (in.ok) {
    into.entries = std::move(entries);
    into.text = std::move(text);
  }
}

bool StepStateFile::lookUp(const QString &path, const Stamp &stamp, QByteArray &bytes)
{
  if (!stamp.exists())
    return false;
  QString name;
  const Directory &directory = directoryOf(path, name);
  const auto found = directory.entries.constFind(name);
  if (found == directory.entries.cend() || !(found->stamp == stamp))
    return false;
  bytes = found->bytes;
  return true;
}

void StepStateFile::remember(const QString &path, const Stamp &stamp, const QByteArray &bytes)
{
  if (!stamp.exists())
    return;
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  const qint64 nowNs = qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
  QString name;
  Directory &directory = directoryOf(path, name);
  if (std::max(stamp.modified, stamp.changed) > nowNs - racyNanoseconds) {
    // Not to be trusted yet, nor what was remembered before.
    if (directory.entries.remove(name))
      directory.changed = true;
    return;
  }
  directory.entries.insert(name, Entry{stamp, bytes});
  directory.changed = true;
}

bool StepStateFile::save()
{
  bool ok = true;
  for (auto it = directories_.begin(); it != directories_.end(); ++it)
    if (it->changed) {
      bool written = false;
      withAccess([&] { written = write(it.key(), *it); });
      ok = written && ok;
      it->changed = false;
    }
  return ok;
}

// The temporaries of builds that ended before their rename (killed, or
// the machine stopped): ".steps.state.<pid>.tmp" of a process that no
// longer runs.  Another build's, still running, is left alone.
void StepStateFile::removeAbandonedTemporaries(const QString &directory)
{
  const QByteArray prefix = QFile::encodeName(fileName()) + '.';
  DIR *dir = ::opendir(QFile::encodeName(directory).constData());
  if (!dir)
    return;
  while (const struct dirent *entry = ::readdir(dir)) {
    const char *name = entry->d_name;
    const size_t length = std::strlen(name);
    if (length <= size_t(prefix.size()) + 4 || std::strncmp(name, prefix.constData(), size_t(prefix.size())) != 0 ||
        std::strcmp(name + length - 4, ".tmp") != 0)
      continue;
    long pid = 0;
    bool digits = true;
    for (const char *p = name + prefix.size(); p < name + length - 4; ++p) {
      if (*p < '0' || *p > '9' || pid > 100000000) {
        digits = false;
        break;
      }
      pid = pid * 10 + (*p - '0');
    }
    if (!digits || pid <= 0 || pid == long(::getpid()))
      continue;
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
      ::unlinkat(::dirfd(dir), name, 0);
  }
  ::closedir(dir);
}

bool StepStateFile::write(const QString &directory, const Directory &state)
{
  const QString path = directory + QLatin1Char('/') + fileName();
  QByteArray out(magic, sizeof magic);
  qsizetype kept = 0;
  for (auto it = state.entries.cbegin(); it != state.entries.cend(); ++it) {
    // Files that are gone leave the state with them.
    if (!stampOf(directory + QLatin1Char('/') + it.key()).exists())
      continue;
    ++kept;
    const QByteArray name = it.key().toUtf8();
    putNumber(out, quint64(name.size()), 4);
    out += name;
    const Entry &e = *it;
    putNumber(out, quint64(e.stamp.modified), 8);
    putNumber(out, quint64(e.stamp.changed), 8);
    putNumber(out, quint64(e.stamp.size), 8);
    putNumber(out, e.stamp.inode, 8);
    putNumber(out, quint64(e.bytes.size()), 4);
    out += e.bytes;
  }
  putNumber(out, checksum(out.constData(), out.size()), 8);
  if (kept == 0) {
    // Nothing to remember: no state file either.
    return ::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT;
  }
  removeAbandonedTemporaries(directory);
  // Written beside, then renamed over: a reader sees the old state or the
  // new one, never a part.
  const QByteArray temporary = QFile::encodeName(path + QStringLiteral(".%1.tmp").arg(::getpid()));
  const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0)
    return false;
  qsizetype done = 0;
  bool ok = true;
  while (done < out.size()) {
    const ssize_t put = ::write(fd, out.constData() + done, size_t(out.size() - done));
    if (put < 0 && errno == EINTR)
      continue;
    if (put <= 0) {
      ok = false;
      break;
    }
    done += put;
  }
  if (::close(fd) != 0)
    ok = false;
  if (ok && ::rename(temporary.constData(), QFile::encodeName(path).constData()) == 0)
    return true;
  ::unlink(temporary.constData());
  return false;
}
