#include "StepStateFile.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <cstring>
#include <dirent.h>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <pthread.h>
#include <sched.h>
#include <string_view>
#include <unistd.h>
#include <vector>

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

namespace {

StepStateFile::Stamp stampOfEncoded(const char *path)
{
  StepStateFile::Stamp stamp;
  struct stat st;
  if (::stat(path, &st) != 0)
    return stamp;
  stamp.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stamp.changed = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  stamp.size = qint64(st.st_size);
  stamp.inode = quint64(st.st_ino);
  return stamp;
}

} // namespace

StepStateFile::Stamp StepStateFile::stampOf(const QString &path)
{
  char buffer[1024];
  QByteArray spare;
  return stampOfEncoded(encodedPath(path, buffer, sizeof buffer, spare));
}

namespace {

// The first prerequisite of a make rule as the compiler writes it ("x.o:
// /p/x.c ..."), when it is a plain absolute path (no escape, no dollar);
// else empty.
QByteArrayView firstPrerequisite(const QByteArray &rule)
{
  const char *at = rule.constData();
  const char *end = at + rule.size();
  for (; at + 1 < end; ++at)
    if (*at == ':' && (at[1] == ' ' || at[1] == '\t'))
      break;
  if (at + 1 >= end)
    return QByteArrayView();
  at += 2;
  // Blanks, and line ends that a backslash continues.
  for (;;) {
    while (at < end && (*at == ' ' || *at == '\t'))
      ++at;
    if (at + 1 < end && at[0] == '\\' && at[1] == '\n')
      at += 2;
    else if (at + 2 < end && at[0] == '\\' && at[1] == '\r' && at[2] == '\n')
      at += 3;
    else
      break;
  }
  if (at >= end || *at != '/')
    return QByteArrayView();
  const char *from = at;
  while (at < end && *at != ' ' && *at != '\t' && *at != '\n' && *at != '\r') {
    if (*at == '\\' || *at == '$' || *at == '\0')
      return QByteArrayView();
    ++at;
  }
  return QByteArrayView(from, at - from);
}

} // namespace

// The stamps of a directory's files taken on a helper thread.  The thread
// touches nothing but what is here: it stats the paths in turn and hands
// each stamp over through its slot (pending, ready, or used or given up:
// a slot is used once).
struct StepStateFile::Ahead
{
  enum
  {
    Pending,
    Ready,
    Done
  };
  struct Slot
  {
    std::atomic<int> state{Pending};
    Stamp stamp;
  };
  // The paths one after another, each ended by a NUL.
  QByteArray paths;
  std::vector<qsizetype> starts;
  std::unique_ptr<Slot[]> places;
  // The order the paths are taken in, which the thread sorts first.
  std::vector<int> order;
  std::atomic<bool> forgotten{false};
  pthread_t thread;
  bool running = false;

  // The name a path's file shares with the others of its step: "f" for
  // "f.o", "f.d" and ".f.o.cmd".
  static std::pair<const char *, size_t> stemOf(const char *path)
  {
    const char *name = std::strrchr(path, '/');
    name = name ? name + 1 : path;
    if (*name == '.')
      ++name;
    const char *dot = std::strchr(name, '.');
    return {name, dot ? size_t(dot - name) : std::strlen(name)};
  }
  void run()
  {
    // The steps of a directory are mostly checked in the order of their
    // names: the files of one step together, the steps in that order.
    // Each path's stem found once, not at every comparison of the sort.
    const char *text = paths.constData();
    std::vector<std::pair<std::string_view, int>> stems(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
      const auto stem = stemOf(text + starts[i]);
      stems[i] = {std::string_view(stem.first, stem.second), int(i)};
    }
    std::sort(stems.begin(), stems.end());
    for (size_t i = 0; i < order.size(); ++i)
      order[i] = stems[i].second;
    for (const int i : order) {
      if (forgotten.load(std::memory_order_relaxed))
        return;
      Slot &slot = places[size_t(i)];
      if (slot.state.load(std::memory_order_relaxed) != Pending)
        continue;
      slot.stamp = stampOfEncoded(text + starts[size_t(i)]);
      int expected = Pending;
      slot.state.compare_exchange_strong(expected, Ready, std::memory_order_release, std::memory_order_relaxed);
    }
  }
  // The thread, on a processor other than this one's where there is one: a
  // new thread often waits for its parent's processor otherwise, until the
  // next scheduler tick, while the parent runs on.
  bool start()
  {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
      return false;
    // A small stack: the thread calls little more than stat.
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_attr_t elsewhere;
    bool placed = false;
    cpu_set_t allowed;
    const int here = sched_getcpu();
    if (here >= 0 && sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_ISSET(here, &allowed)) {
      CPU_CLR(here, &allowed);
      placed = CPU_COUNT(&allowed) > 0 && pthread_attr_init(&elsewhere) == 0;
      if (placed) {
        pthread_attr_setstacksize(&elsewhere, 256 * 1024);
        pthread_attr_setaffinity_np(&elsewhere, sizeof allowed, &allowed);
      }
    }
    // Every signal stays the build's own thread's: the thread starts with
    // all of them blocked, so that a stop request wakes the build's waits.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    // Where the placement is refused, anywhere.
    running = (placed && pthread_create(&thread, &elsewhere, &Ahead::main, this) == 0) ||
              pthread_create(&thread, &attributes, &Ahead::main, this) == 0;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (placed)
      pthread_attr_destroy(&elsewhere);
    pthread_attr_destroy(&attributes);
    return running;
  }
  static void *main(void *self)
  {
    static_cast<Ahead *>(self)->run();
    return nullptr;
  }
  void join()
  {
    if (running)
      pthread_join(thread, nullptr);
    running = false;
  }
  ~Ahead()
  {
    forgotten = true;
    join();
  }
};

void StepStateFile::takeAhead(const QString &directory, Directory &state)
{
  // A thread of its own pays for a few dozen stats.
  if (state.entries.size() < 32)
    return;
  auto ahead = std::make_shared<Ahead>();
  const QByteArray base = QFile::encodeName(directory) + '/';
  const QLatin1String record(".cmd");
  ahead->starts.reserve(size_t(state.entries.size()) * 2);
  ahead->paths.reserve(state.entries.size() * 2 * (base.size() + 24));
  auto add = [&](QStringView name) {
    QByteArray &paths = ahead->paths;
    ahead->starts.push_back(paths.size());
    paths += base;
    // Most names are plain ASCII: written as they are, without the
    // conversions of QFile::encodeName.
    const qsizetype from = paths.size();
    paths.resize(from + name.size());
    char *out = paths.data() + from;
    bool ascii = true;
    for (const QChar c : name) {
      if (c.unicode() == 0 || c.unicode() >= 0x80) {
        ascii = false;
        break;
      }
      *out++ = char(c.unicode());
    }
    if (!ascii) {
      paths.resize(from);
      paths += QFile::encodeName(name.toString());
    }
    paths += '\0';
    return int(ahead->starts.size() - 1);
  };
  const QLatin1String dependencies(".d");
  for (auto it = state.entries.begin(); it != state.entries.end(); ++it) {
    const QString &name = it.key();
    it->ahead = add(name);
    if (name.size() > 1 + record.size() && name.front() == QLatin1Char('.') && name.endsWith(record)) {
      it->outputAhead = add(QStringView(name).mid(1, name.size() - 1 - record.size()));
    } else if (name.endsWith(dependencies)) {
      const QByteArrayView first = firstPrerequisite(it->bytes);
      if (!first.isEmpty()) {
        it->prerequisiteAhead = int(ahead->starts.size());
        ahead->starts.push_back(ahead->paths.size());
        ahead->paths.append(first.data(), first.size());
        ahead->paths += '\0';
      }
    }
  }
  ahead->places.reset(new Ahead::Slot[ahead->starts.size()]);
  ahead->order.resize(ahead->starts.size());
  if (!ahead->start())
    return; // every stat is made when it is needed
  state.ahead = std::move(ahead);
}

bool StepStateFile::taken(const Directory &state, int slot, Stamp &stamp) const
{
  if (slot < 0 || !state.ahead || filesGeneration_ == 0 || state.ahead->forgotten.load(std::memory_order_relaxed))
    return false;
  Ahead::Slot &s = state.ahead->places[size_t(slot)];
  // Used once: a slot still pending is given up, its file stat'ed here.
  if (s.state.exchange(Ahead::Done, std::memory_order_acquire) != Ahead::Ready)
    return false;
  stamp = s.stamp;
  return true;
}

void StepStateFile::setFilesGeneration(quint64 generation)
{
  if (generation == filesGeneration_)
    return;
  filesGeneration_ = generation;
  for (Directory &state : directories_)
    state.ahead.reset();
}

void StepStateFile::finishTakingStamps()
{
  for (Directory &state : directories_)
    if (state.ahead)
      state.ahead->join();
}

StepStateFile::Stamp StepStateFile::stampNow(const QString &path)
{
  if (filesGeneration_ != 0) {
    QString name;
    const Directory &state = directoryOf(path, name);
    const auto found = state.entries.constFind(name);
    Stamp stamp;
    if (found != state.entries.cend() && taken(state, found->ahead, stamp))
      return stamp;
  }
  return stampOf(path);
}

bool StepStateFile::lookUpNow(const QString &path, Stamp &stamp, QByteArray &bytes)
{
  QString name;
  const Directory &state = directoryOf(path, name);
  const auto found = state.entries.constFind(name);
  const bool known = found != state.entries.cend();
  if (!known || !taken(state, found->ahead, stamp))
    stamp = stampOf(path);
  if (!known || !stamp.exists() || !(found->stamp == stamp))
    return false;
  bytes = found->bytes;
  return true;
}

const StepStateFile::Directory *StepStateFile::loadedDirectoryOf(const QString &path, QStringView &name) const
{
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  if (slash < 0)
    return nullptr;
  const QStringView directory = QStringView(path).left(slash);
  name = QStringView(path).mid(slash + 1);
  if (lastDirectory_ && directory == lastDirectoryPath_)
    return lastDirectory_;
  const auto found = directories_.constFind(directory.toString());
  return found == directories_.cend() ? nullptr : &*found;
}

bool StepStateFile::takeStampTakenAhead(const QString &path, Stamp &stamp)
{
  if (filesGeneration_ == 0)
    return false;
  QStringView name;
  const Directory *state = loadedDirectoryOf(path, name);
  if (!state || !state->ahead)
    return false;
  const auto own = state->entries.constFind(name.toString());
  if (own != state->entries.cend())
    return taken(*state, own->ahead, stamp);
  QString recordName;
  recordName.reserve(name.size() + 5);
  recordName += QLatin1Char('.');
  recordName += name;
  recordName += QLatin1String(".cmd");
  const auto record = state->entries.constFind(recordName);
  return record != state->entries.cend() && taken(*state, record->outputAhead, stamp);
}

bool StepStateFile::takePrerequisiteStamp(const QString &dependencyFile, const QString &prerequisite, Stamp &stamp)
{
  if (filesGeneration_ == 0)
    return false;
  QStringView name;
  const Directory *state = loadedDirectoryOf(dependencyFile, name);
  if (!state || !state->ahead)
    return false;
  const auto found = state->entries.constFind(name.toString());
  if (found == state->entries.cend() || found->prerequisiteAhead < 0)
    return false;
  // The path the helper looks at must be this one, byte for byte.
  char buffer[1024];
  QByteArray spare;
  const char *encoded = encodedPath(prerequisite, buffer, sizeof buffer, spare);
  const Ahead &ahead = *state->ahead;
  if (std::strcmp(encoded, ahead.paths.constData() + ahead.starts[size_t(found->prerequisiteAhead)]) != 0)
    return false;
  return taken(*state, found->prerequisiteAhead, stamp);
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
    if (filesGeneration_ != 0)
      takeAhead(directory, state);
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
