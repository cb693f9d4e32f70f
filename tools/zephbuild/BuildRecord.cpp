/*
 * Turns a build's record into a checksummed file and back, and tells whether the paths it lists
 * still look as they did. On the way out, keyOf gathers what identifies the command, recordPath
 * hashes that into a file name, and serialize lays the record out with Writer for writeRecordFile
 * to store. On the way in, readRecordFile and parse undo this through Reader, and unchanged
 * repeats each recorded look. Failure travels as an empty string: no install directory gives no
 * key, no key gives no path, and the file functions refuse an empty path.
 */
#include "BuildRecord.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <unistd.h>

// Files are looked at through the system calls themselves: the engine
// watches the C library's file functions to learn what a build consults,
// and its own look at the files must not count.

namespace buildrecord {

const char *const switchVariable = "MORVALEN_BUILD_RECORD";
const char *const traceVariable = "MORVALEN_BUILD_RECORD_TRACE";

namespace {

const char magic[4] = {'Z', 'B', 'R', 'C'};
// unframe refuses any other number, so a change to the layout that serialize writes needs a new
// one here, or old files would be read with the wrong fields.
const uint32_t version = 1;
const size_t largestRecord = size_t(64) << 20;

// The caller gives the starting hash, so the same bytes can yield two different values, as
// recordPath needs. The cast to unsigned char keeps bytes from 0x80 up from being sign-extended
// into the high bits.
uint64_t fnv1a(const char *data, size_t size, uint64_t hash)
{
  for (size_t i = 0; i < size; ++i) {
    hash ^= static_cast<unsigned char>(data[i]);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

uint64_t fnv1a(const std::string &bytes, uint64_t hash)
{
  return fnv1a(bytes.data(), bytes.size(), hash);
}

// Always sixteen digits, filled from the right: 255 gives fourteen zeros and then "ff".
std::string hex(uint64_t value)
{
  static const char digits[] = "0123456789abcdef";
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, value >>= 4)
    text[size_t(i)] = digits[value & 15];
  return text;
}

// "/a/b" gives "/a", "/a" gives "/", and a name without a slash gives an empty string. "/" is its
// own parent, which makeDirectories has to allow for.
std::string parentOf(const std::string &path)
{
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos)
    return std::string();
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// write may take only part of the data, so the rest is offered again until nothing is left; an
// interrupted call is simply repeated.
bool writeAll(int fd, const char *data, size_t size)
{
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

bool makeDirectories(const std::string &path)
{
  if (path.empty())
    return false;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0)
    return S_ISDIR(st.st_mode);
  const std::string parent = parentOf(path);
  // The recursion ends at a directory that exists, at the empty parent of a relative name, or at a
  // path that is its own parent.
  if (!parent.empty() && parent != path && !makeDirectories(parent))
    return false;
  // Another process may make the directory between the stat above and this call, so EEXIST counts
  // as success.
  return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

} // namespace

void Writer::u32(uint32_t v)
{
  // Lowest byte first on any machine, u8 keeping only the low eight bits: 0x01020304 is stored as
  // 04 03 02 01.
  for (int i = 0; i < 4; ++i)
    u8(v >> (8 * i));
}

void Writer::u64(uint64_t v)
{
  for (int i = 0; i < 8; ++i)
    u8(unsigned(v >> (8 * i)));
}

void Writer::text(const char *data, size_t size)
{
  u64(size);
  bytes.append(data, size);
}

// Reader::status reads these fields back in this same order and width; the two must change
// together.
void Writer::status(const PathStatus &s)
{
  u32(uint32_t(s.error));
  u32(s.mode);
  u64(s.device);
  u64(s.inode);
  u64(uint64_t(s.size));
  u64(uint64_t(s.mtimeNs));
  u64(uint64_t(s.ctimeNs));
}

void Writer::path(const ConsultedPath &p)
{
  text(p.path);
  // Bit 1 is follow and bit 2 is identityOnly, so an lstat noted for identity only is 2, and
  // Reader::path refuses anything above 3.
  u8((p.follow ? 1 : 0) | (p.identityOnly ? 2 : 0));
  status(p.status);
}

bool Reader::u8(unsigned &v)
{
  if (at >= end)
    return false;
  v = static_cast<unsigned char>(bytes[at++]);
  return true;
}

bool Reader::u32(uint32_t &v)
{
  uint64_t w = 0;
  if (!little(4, w))
    return false;
  v = uint32_t(w);
  return true;
}

bool Reader::i64(int64_t &v)
{
  uint64_t w = 0;
  if (!little(8, w))
    return false;
  v = int64_t(w);
  return true;
}

bool Reader::text(std::string &s)
{
  size_t from = 0, size = 0;
  if (!text(from, size))
    return false;
  s.assign(bytes + from, size);
  return true;
}

// The length is compared with what remains after it, not added to the offset, so a huge damaged
// length cannot overflow its way past the check.
bool Reader::text(size_t &from, size_t &size)
{
  uint64_t n = 0;
  if (!u64(n) || n > end - at)
    return false;
  from = at;
  size = size_t(n);
  at += size;
  return true;
}

bool Reader::status(PathStatus &s)
{
  uint32_t error = 0;
  if (!u32(error) || !u32(s.mode) || !u64(s.device) || !u64(s.inode) || !i64(s.size) || !i64(s.mtimeNs) ||
      !i64(s.ctimeNs))
    return false;
  s.error = int(error);
  return true;
}

bool Reader::path(ConsultedPath &p)
{
  unsigned kind = 0;
  if (!text(p.path) || p.path.empty() || p.path[0] != '/' || !u8(kind) || kind > 3 || !status(p.status))
    return false;
  p.follow = (kind & 1) != 0;
  p.identityOnly = (kind & 2) != 0;
  return true;
}

bool Reader::little(int n, uint64_t &v)
{
  // at never passes end, so this subtraction cannot wrap.
  if (end - at < size_t(n))
    return false;
  v = 0;
  for (int i = 0; i < n; ++i)
    v |= uint64_t(static_cast<unsigned char>(bytes[at + size_t(i)])) << (8 * i);
  at += size_t(n);
  return true;
}

std::string framed(const char (&magic)[4], uint32_t version, const std::string &body)
{
  Writer whole;
  whole.bytes.reserve(sizeof magic + 4 + 8 + body.size() + 8);
  whole.bytes.assign(magic, sizeof magic);
  whole.u32(version);
  whole.u64(body.size());
  whole.bytes += body;
  whole.u64(fnv1a(body, 0xcbf29ce484222325ULL));
  return whole.bytes;
}

// begin and end are set only on success; the body itself is not copied.
bool unframe(const std::string &bytes, const char (&magic)[4], uint32_t version, size_t &begin, size_t &end)
{
  const size_t head = sizeof magic + 4 + 8;
  if (bytes.size() < head + 8 || bytes.compare(0, sizeof magic, magic, sizeof magic) != 0)
    return false;
  Reader header(bytes, sizeof magic, head);
  uint32_t v = 0;
  uint64_t length = 0;
  // The length must account for the file exactly: 24 bytes surround the body, so a 100-byte file
  // must say 76. Cut files and files with extra bytes both fail. The size check above keeps the
  // subtraction from wrapping.
  if (!header.u32(v) || v != version || !header.u64(length) || length != bytes.size() - head - 8)
    return false;
  Reader tail(bytes, bytes.size() - 8, bytes.size());
  uint64_t checksum = 0;
  if (!tail.u64(checksum) || checksum != fnv1a(bytes.data() + head, size_t(length), 0xcbf29ce484222325ULL))
    return false;
  begin = head;
  end = head + size_t(length);
  return true;
}

// The two leading letters keep different looks at one path apart: a full stat of /a is "SF/a", an
// identity-only lstat is "IL/a".
std::string lookKey(const std::string &path, bool follow, bool identityOnly)
{
  std::string key;
  key.reserve(2 + path.size());
  key += identityOnly ? 'I' : 'S';
  key += follow ? 'F' : 'L';
  key += path;
  return key;
}

std::string lookKey(const ConsultedPath &p)
{
  return lookKey(p.path, p.follow, p.identityOnly);
}

const ConsultedPath *changedJustBefore(const std::vector<ConsultedPath> &paths, int64_t startNs)
{
  for (const ConsultedPath &p : paths)
    if (!p.status.error && !p.identityOnly &&
        std::max(p.status.mtimeNs, p.status.ctimeNs) >= startNs - racyNanoseconds)
      return &p;
  return nullptr;
}

PathStatus statusOf(const char *path, bool follow)

{
  struct stat st;
  if (syscall(SYS_newfstatat, AT_FDCWD, path, &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
    PathStatus s;
    // Zero would mean the file is present, so a failed look must carry some error. The other
    // fields stay zero, which lets two failures with the same errno compare equal.
    s.error = errno ? errno : EIO;
    return s;
  }
  return statusFromStat(st);
}

PathStatus identityOf(PathStatus status)
{
  status.size = status.mtimeNs = status.ctimeNs = 0;
  return status;
}

PathStatus ConsultedPath::now() const
{
  const PathStatus s = statusOf(path.c_str(), follow);
  // The look is reduced just as the recorded one was; otherwise the zeroed size and times would
  // never match.
  return identityOnly ? identityOf(s) : s;
}

std::string installDirectory()
{
  char buffer[PATH_MAX];
  const long n = syscall(SYS_readlink, "/proc/self/exe", buffer, sizeof buffer - 1);
  // readlink cuts a long answer without saying so, so a full buffer is taken as cut and refused.
  if (n <= 0 || n >= long(sizeof buffer - 1))
    return std::string();
  const std::string self(buffer, size_t(n));
  if (self.empty() || self[0] != '/')
    return std::string();
  // Drops the program's name and its directory: /opt/z/bin/zephbuild and
  // /opt/z/libexec/zephbuild-engine both give /opt/z.
  return parentOf(parentOf(self));
}

std::string launcherPath(const std::string &install)
{
  return install + "/bin/zephbuild";
}

std::string enginePath(const std::string &install)
{
  return install + "/libexec/zephbuild-engine";
}

// Lists are preceded by their count and texts by their length, so neighbouring values cannot run
// together into the key of another command. The environment goes in as it stands: the same
// variables in another order make another key.
std::string keyOf(int argc, char **argv, char **environment, const std::string &install)
{
  if (install.empty())
    return std::string();
  Writer w;
  w.text("zephbuild key 1");
  w.u32(uint32_t(argc));
  for (int i = 0; i < argc; ++i)
    w.text(argv[i] ? argv[i] : "");
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd))
    return std::string();
  w.text(cwd);
  uint32_t count = 0;
  for (char **e = environment; e && *e; ++e)
    ++count;
  w.u32(count);
  for (char **e = environment; e && *e; ++e)
    w.text(*e);
  w.u32(uint32_t(getuid()));
  w.u32(uint32_t(geteuid()));
  w.u32(uint32_t(getgid()));
  w.u32(uint32_t(getegid()));
  w.u64(uint64_t(sysconf(_SC_NPROCESSORS_ONLN)));
  for (int fd = 0; fd < 3; ++fd)
    w.u8(isatty(fd) ? 1 : 0);
  // The host macros come from here.
  struct utsname host;
  if (uname(&host) != 0)
    return std::string();
  for (const char *field : {host.sysname, host.nodename, host.release, host.version, host.machine})
    w.text(field);
  // Replacing either program changes its status and so the key, which leaves the records made
  // under the old one unmatched.
  for (const std::string &program : {launcherPath(install), enginePath(install)}) {
    const PathStatus s = statusOf(program.c_str(), true);
    if (s.error)
      return std::string();
    w.text(program);
    w.status(s);
  }
  return w.bytes;
}

std::string recordDirectory(int argc, char **argv)
{
  std::string root;
  // The last -rootuserdir wins, its value is skipped as an option, and one at the very end without
  // a value is ignored.
  for (int i = 1; i + 1 < argc; ++i)
    if (!std::strcmp(argv[i], "-rootuserdir"))
      root = argv[++i];
  if (root.empty()) {
    const char *fromEnvironment = getenv("MORVALEN_ROOT_USER_DIR");
    const char *home = getenv("HOME");
    if (fromEnvironment && *fromEnvironment)
      root = fromEnvironment;
    else if (home && *home)
      root = std::string(home) + "/.tarvik_associates_limited";
    else
      return std::string();
  }
  return root + "/cache/zephbuild";
}

std::string recordPath(const std::string &directory, const std::string &key, const char *suffix)
{
  if (directory.empty() || key.empty())
    return std::string();
  // Two hashes of the key from different starting values make a name of 32 digits; the record also
  // holds the key in full.
  return directory + "/" + hex(fnv1a(key, 0xcbf29ce484222325ULL)) +
         hex(fnv1a(key, 0x84222325cbf29ce4ULL)) + suffix;
}

bool mayAnswer(int argc, char **argv)
{
  if (argc < 2)
    return false;
  static const char *const never[] = {"-clean", "-show", "-order", "-help", "-time", "-rebuild"};
  // Arguments are compared whole and wherever they stand, so even another option's value that
  // reads "-show" prevents an answer.
  for (int i = 1; i < argc; ++i)
    for (const char *option : never)
      if (!std::strcmp(argv[i], option))
        return false;
  return true;
}

std::string serialize(const Record &record)
{
  Writer body;
  body.text(record.key);
  body.u32(uint32_t(record.exitStatus));
  body.u32(uint32_t(record.output.size()));
  for (const OutputChunk &c : record.output) {
    body.u8(unsigned(c.fd));
    body.text(c.bytes);
  }
  body.u32(uint32_t(record.paths.size()));
  for (const ConsultedPath &p : record.paths)
    body.path(p);
  return framed(magic, version, body.bytes);
}

// Fills a local record and moves it out at the end, so the caller's record is untouched on
// failure.
bool parse(const std::string &bytes, Record &record)
{
  size_t begin = 0, end = 0;
  if (!unframe(bytes, magic, version, begin, end))
    return false;
  Reader r(bytes, begin, end);
  Record out;
  uint32_t status = 0, chunks = 0, paths = 0;
  // A chunk takes at least 9 bytes, one for the descriptor and eight for the length, so with 90
  // bytes left a count above 10 is refused before the loop starts.
  if (!r.text(out.key) || !r.u32(status) || !r.count(chunks, 9))
    return false;
  out.exitStatus = int(status);
  for (uint32_t i = 0; i < chunks; ++i) {
    OutputChunk c;
    unsigned fd = 0;
    if (!r.u8(fd) || (fd != 1 && fd != 2) || !r.text(c.bytes))
      return false;
    c.fd = int(fd);
    out.output.push_back(std::move(c));
  }
  if (!r.count(paths, Reader::smallestPath))
    return false;
  for (uint32_t i = 0; i < paths; ++i) {
    ConsultedPath p;
    if (!r.path(p))
      return false;
    out.paths.push_back(std::move(p));
  }
  if (!r.atEnd())
    return false;
  record = std::move(out);
  return true;
}

int openRecordFile(const std::string &path, size_t &size)
{
  if (path.empty())
    return -1;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    return -1;
  struct stat st;
  // The checks are made on the open descriptor, so they hold for the very file that is read even
  // if the path is replaced meanwhile. The caller owns the returned descriptor; readRecordFile
  // closes it.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
      (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 && size_t(st.st_size) <= largestRecord) {
    size = size_t(st.st_size);
    return fd;
  }
  ::close(fd);
  return -1;
}

bool readRecordFile(int fd, char *data, size_t size)
{
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, data + done, size - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    done += size_t(n);
  }
  ::close(fd);
  // A file that became shorter since its size was taken ends early and counts as a failure.
  return done == size;
}

bool readRecordFile(const std::string &path, std::string &bytes)
{
  size_t size = 0;
  const int fd = openRecordFile(path, size);
  if (fd < 0)
    return false;
  bytes.resize(size);
  return readRecordFile(fd, &bytes[0], size);
}

bool writeRecordFile(const std::string &path, const std::string &bytes)
{
  if (path.empty() || !makeDirectories(parentOf(path)))
    return false;
  // The temporary file lies beside the final one, so the rename stays within one directory and
  // replaces the old record in a single step: a reader finds the old file or the new one, never
  // half of either.
  const std::string temporary = path + ".tmp" + std::to_string(long(getpid()));
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0)
    return false;
  const bool written = writeAll(fd, bytes.data(), bytes.size());
  // Closed before the results are tested, so a failed write leaves no descriptor open, and an
  // error reported only at close still discards the file.
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

// Absence is compared too: a path recorded with ENOENT matches while it is missing and fails once
// it appears. A record without paths is always unchanged.
bool unchanged(const Record &record)
{
  for (const ConsultedPath &p : record.paths)
    if (p.now() != p.status)
      return false;
  return true;
}

} // namespace buildrecord
