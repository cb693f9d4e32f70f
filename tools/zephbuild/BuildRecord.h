#pragma once

// The record of an unchanged build, shared by the zephbuild launcher and the
// build engine it starts.  Plain C++ and POSIX: the launcher links nothing
// else, so that answering an unchanged build costs no more than reading one
// file and looking at the files the last build consulted.
//
// A record is kept per command (arguments, working directory, environment,
// the launcher's and the engine's own files).  It holds what the engine
// printed and the status it answered, and the status of every path it
// consulted; it answers only while every one of those is exactly as it was.

#include <cstdint>
#include <string>
#include <vector>

namespace buildrecord {

// What one stat(2) or lstat(2) of a path showed: the file's identity,
// times and size, or the error that answered instead.
struct PathStatus
{
  int error = 0; // 0: present; else the errno (ENOENT for absent)
  uint32_t mode = 0;
  uint64_t device = 0, inode = 0;
  int64_t size = 0, mtimeNs = 0, ctimeNs = 0;
  bool operator==(const PathStatus &o) const
  {
    return error == o.error && mode == o.mode && device == o.device && inode == o.inode &&
           size == o.size && mtimeNs == o.mtimeNs && ctimeNs == o.ctimeNs;
  }
  bool operator!=(const PathStatus &o) const { return !(*this == o); }
};

// The status a filled stat buffer shows (struct stat or struct stat64).
template <typename Stat> PathStatus statusFromStat(const Stat &st)
{
  PathStatus s;
  s.mode = uint32_t(st.st_mode);
  s.device = uint64_t(st.st_dev);
  s.inode = uint64_t(st.st_ino);
  s.size = int64_t(st.st_size);
  s.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  s.ctimeNs = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return s;
}
// The status of a path now; follow chooses stat over lstat.
PathStatus statusOf(const char *path, bool follow);
// Only what names the file: its kind and mode, device and inode.  For the
// directories and links on the way to a path, whose times change with
// every file made beside it.
PathStatus identityOf(PathStatus status);

struct ConsultedPath
{
  std::string path;
  bool follow = true;
  bool identityOnly = false;
  PathStatus status;
  // The same look at the path now.
  PathStatus now() const;
};

// The name of one kind of look at a path (stat or lstat, whole status or
// identity only), under which it is noted once.
std::string lookKey(const ConsultedPath &p);
std::string lookKey(const std::string &path, bool follow, bool identityOnly);

// A file changed within this long before a build started may change again
// without its time changing (file times are coarse): nothing is kept that
// took such a file's status as it was.
const int64_t racyNanoseconds = 2000000000;
// The first of the paths (present, looked at for more than its identity)
// whose modification or change time lies within racyNanoseconds before
// startNs or after it; null when there is none.
const ConsultedPath *changedJustBefore(const std::vector<ConsultedPath> &paths, int64_t startNs);

// The bytes of a record's parts, in the order written: unsigned
// little-endian words and texts (a 64-bit length, then the bytes).
class Writer
{
public:
  void u8(unsigned v) { bytes.push_back(char(v & 0xff)); }
  void u32(uint32_t v);
  void u64(uint64_t v);
  void text(const std::string &s) { text(s.data(), s.size()); }
  void text(const char *data, size_t size);
  void status(const PathStatus &s);
  // The path, its kind of look and the status it showed.
  void path(const ConsultedPath &p);
  std::string bytes;
};

// Reads what Writer wrote between begin and end of the bytes; each call is
// false (reading nothing) where the bytes end first.
class Reader
{
public:
  Reader(const std::string &bytes, size_t begin, size_t end) : bytes(bytes.data()), at(begin), end(end) {}
  Reader(const char *bytes, size_t begin, size_t end) : bytes(bytes), at(begin), end(end) {}
  bool u8(unsigned &v);
  bool u32(uint32_t &v);
  bool u64(uint64_t &v) { return little(8, v); }
  bool i64(int64_t &v);
  bool text(std::string &s);
  // A text left where it is: its first byte's offset in the bytes and its size.
  bool text(size_t &from, size_t &size);
  bool status(PathStatus &s);
  // What path wrote: also false for a path that is not absolute.
  bool path(ConsultedPath &p);
  // A count of items, each at least minimum bytes long.
  bool count(uint32_t &n, size_t minimum) { return u32(n) && n <= (end - at) / minimum; }
  bool atEnd() const { return at == end; }
  // The fewest bytes that path takes.
  static const size_t smallestPath = 9 + 1 + 52;

private:
  bool little(int n, uint64_t &v);
  const char *bytes;
  size_t at, end;
};

// A file's whole bytes: the four-byte magic, the version, the body's length,
// the body and its checksum.
std::string framed(const char (&magic)[4], uint32_t version, const std::string &body);
// Where the body of a framed file lies in its bytes; false for anything but
// a whole file of this magic and version with an unchanged body.
bool unframe(const std::string &bytes, const char (&magic)[4], uint32_t version, size_t &begin, size_t &end);

// Output in the order it was written: to standard output (1) or error (2).
struct OutputChunk
{
  int fd = 1;
  std::string bytes;
};

struct Record
{
  std::string key;
  int exitStatus = 0;
  std::vector<OutputChunk> output;
  std::vector<ConsultedPath> paths;
};

// The installation directory: the parent of the directory of the running
// program (/proc/self/exe, so links and moved trees are followed).
std::string installDirectory();
std::string launcherPath(const std::string &install);
std::string enginePath(const std::string &install);

// Everything a build's answer depends on besides the consulted files:
// the arguments, the working directory, the whole environment, the user,
// the processor count, which standard streams are terminals, the host's
// names (uname), and the launcher's and the engine's own files.  Empty when it cannot be made.
std::string keyOf(int argc, char **argv, char **environment, const std::string &install);

// Where the records of a command line live: the root user directory
// (-rootuserdir, else $MORVALEN_ROOT_USER_DIR, else ~/.<company>) and
// "cache/zephbuild" under it.
std::string recordDirectory(int argc, char **argv);
// The file named by the key's hash in the directory, with the suffix.
std::string recordPath(const std::string &directory, const std::string &key, const char *suffix = ".record");

// Options that never answer from a record: they change files, list
// instead of building, or print what a record cannot hold.
bool mayAnswer(int argc, char **argv);

std::string serialize(const Record &record);
// False for anything but a whole, unchanged record of this version.
bool parse(const std::string &bytes, Record &record);

// Reads a record file that the user owns and no one else may write;
// false when there is none or it is not to be trusted.
bool readRecordFile(const std::string &path, std::string &bytes);
// The two halves of readRecordFile: the file opened under its checks
// (-1 when there is none or it is not to be trusted) with its size, and
// the whole of it read into data (the descriptor closed either way).
int openRecordFile(const std::string &path, size_t &size);
bool readRecordFile(int fd, char *data, size_t size);
// Writes through a temporary file and a rename, making the directory.
bool writeRecordFile(const std::string &path, const std::string &bytes);

// True when every consulted path still shows the recorded status.
bool unchanged(const Record &record);

// The environment variable that turns records off ("off") for a run.
extern const char *const switchVariable;
// A file the launcher appends "record" or "engine" to, naming the path it
// took (for the tests; not a user setting).
extern const char *const traceVariable;

} // namespace buildrecord
