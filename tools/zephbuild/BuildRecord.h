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
