// The engine program defines the C library's file and process functions
// itself: a program's own definitions come before every shared
// library's, so each call from the engine, Qt or the C++ library lands here
// first, is noted, and goes on to the C library's function.
#undef _FORTIFY_SOURCE
#include "BuildRecorder.h"

#include "BuildRecord.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ext/stdio_sync_filebuf.h>
#include <iostream>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <dirent.h>
#include <link.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>
#include <utime.h>

extern char **environ;

namespace {

const size_t largestOutput = size_t(16) << 20;

struct State
{
  std::mutex lock;
  pid_t pid = getpid();
  std::string cwd;
  std::vector<buildrecord::ConsultedPath> paths;
  std::unordered_map<std::string, size_t> index;
  const char *taint = nullptr;
  std::vector<buildrecord::OutputChunk> output;
  size_t outputBytes = 0;
  bool capturing = false;
  bool started = false;
  std::string key, recordPath, reason = "not started";
  // What the collecting thread looked at, kept apart from the record.
  std::vector<buildrecord::ConsultedPath> inputs;
  std::unordered_map<std::string, size_t> inputIndex;
  const char *inputsUnsure = nullptr;
  // The system files were looked at once already (for the inputs, and for
  // the record while it was being kept).
  bool systemFilesNoted = false;
  int64_t startNs = 0;
  State()
  {
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer))
      cwd = buffer;
    else
      taint = "no working directory";
  }
};

// Watching from the first call, before main; finish ends it.
std::atomic<bool> watching{true};
thread_local bool inside = false;
// The thread whose looks are noted as inputs of the planning as well.
thread_local bool collecting = false;

State &state()
{
  static State *s = new State;
  return *s;
}

struct Inside
{
  bool was = inside;
  Inside() { inside = true; }
  ~Inside() { inside = was; }
};

// Only the engine's own process notes anything: a child between fork and
// exec runs the same code.
bool ours()
{
  return (collecting || watching.load(std::memory_order_relaxed)) && !inside && getpid() == state().pid;
}

template <typename F> F next(const char *name)
{
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
#define REAL(name) static const auto real = next<decltype(&::name)>(#name)

// A build that can no longer be recorded has nothing more to note: the
// rest of it runs with no look of its own.
void stopWatching()
{
  watching.store(false, std::memory_order_relaxed);
}

// What the collecting thread did that its inputs cannot show: everything
// but a change it made itself.
bool unsettlesInputs(const char *why)
{
  static const char *const changes[] = {"wrote", "made a directory", "made a temporary", "removed",
                                        "renamed", "linked a file", "changed a file", "truncated",
                                        "set a file time", "reopened a stream"};
  for (const char *change : changes)
    if (!std::strncmp(why, change, std::strlen(change)))
      return false;
  return true;
}

void markTainted(const char *why)
{
  State &s = state();
  std::lock_guard<std::mutex> hold(s.lock);
  if (collecting && !s.inputsUnsure && unsettlesInputs(why))
    s.inputsUnsure = why;
  if (!s.taint)
    s.taint = why;
  stopWatching();
}

bool ignoredSpecial(const std::string &path, const char *&why)
{
  if (path.compare(0, 6, "/proc/") == 0) {
    if (path == "/proc/self/exe")
      return true; // the engine's own file is part of the key
    why = "read the process file system";
    return false;
  }
  if (path.compare(0, 5, "/sys/") == 0) {
    // The processor count is part of the key.
    if (path == "/sys/devices/system/cpu/online" || path == "/sys/devices/system/cpu/possible")
      return true;
    why = "read the system file system";
    return false;
  }
  if (path.compare(0, 5, "/dev/") == 0) {
    why = "opened a device";
    return false;
  }
  return false;
}

// seen, when given, is the status the engine's own look just answered (a
// stat of the path): it is what the build saw, so it is kept as it is,
// with no second look.
void note(std::string full, bool follow, bool identityOnly, const buildrecord::PathStatus *seen)
{
  const char *why = nullptr;
  if (ignoredSpecial(full, why))
    return;
  if (why) {
    markTainted(why);
    return;
  }
  // The status before the look: a change after it shows in the record.
  buildrecord::ConsultedPath consulted{std::move(full), follow, identityOnly, {}};
  consulted.status = seen ? (identityOnly ? buildrecord::identityOf(*seen) : *seen) : consulted.now();
  State &s = state();
  std::lock_guard<std::mutex> hold(s.lock);
  std::string key = buildrecord::lookKey(consulted);
  if (collecting) {
    auto at = s.inputIndex.find(key);
    if (at == s.inputIndex.end()) {
      s.inputIndex.emplace(key, s.inputs.size());
      s.inputs.push_back(consulted);
    } else if (s.inputs[at->second].status != consulted.status && !s.inputsUnsure) {
      s.inputsUnsure = "a file changed while it was read";
    }
  }
  if (s.taint || !watching.load(std::memory_order_relaxed))
    return;
  auto at = s.index.find(key);
  if (at == s.index.end()) {
    s.index.emplace(std::move(key), s.paths.size());
    s.paths.push_back(std::move(consulted));
  } else if (s.paths[at->second].status != consulted.status) {
    s.taint = "a file changed during the build";
    stopWatching();
  }
}

std::string descriptorPath(int fd)
{
  char link[64], buffer[PATH_MAX];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const long n = syscall(SYS_readlink, link, buffer, sizeof buffer - 1);
  if (n <= 0 || buffer[0] != '/')
    return std::string();
  return std::string(buffer, size_t(n));
}

// A path looked at, relative to a directory descriptor or the working
// directory; follow tells stat from lstat.
void consult(int dirfd, const char *path, bool follow, bool identityOnly = false,
             const buildrecord::PathStatus *seen = nullptr)
{
  if (!path || !ours())
    return;
  Inside guard;
  if (state().taint && !collecting)
    return;
  std::string full;
  if (path[0] == '/') {
    full = path;
  } else if (!*path) {
    return; // an open file's own status: the open was noted
  } else {
    const std::string base = dirfd == AT_FDCWD ? state().cwd : descriptorPath(dirfd);
    if (base.empty()) {
      markTainted("a path relative to an unknown directory");
      return;
    }
    full = base + "/" + path;
  }
  note(std::move(full), follow, identityOnly, seen);
}

// The status a stat-like call answered (result and errno as it left them;
// the buffer is read only when the call filled it).
template <typename Stat> buildrecord::PathStatus statusAnswered(int result, int error, const Stat *filled)
{
  if (result != 0) {
    buildrecord::PathStatus s;
    s.error = error ? error : EIO;
    return s;
  }
  return buildrecord::statusFromStat(*filled);
}

void consultPath(const char *path, bool follow = true)
{
  consult(AT_FDCWD, path, follow);
}

// realpath's answer depends on every link on the way.
void consultComponents(const char *path)
{
  if (!path || !ours())
    return;
  std::string full = path[0] == '/' ? std::string(path) : state().cwd + "/" + path;
  for (size_t at = full.find('/', 1); at != std::string::npos; at = full.find('/', at + 1))
    consult(AT_FDCWD, full.substr(0, at).c_str(), false, true);
  consult(AT_FDCWD, full.c_str(), false, true);
  consult(AT_FDCWD, full.c_str(), true, true);
}

void taintHere(const char *why)
{
  if (!ours())
    return;
  Inside guard;
  markTainted(why);
}

bool writes(int flags)
{
  return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND)) != 0 ||
         (flags & O_TMPFILE) == O_TMPFILE;
}

void consultOpen(int dirfd, const char *path, int flags)
{
  if (writes(flags))
    taintHere("wrote a file");
  else
    consult(dirfd, path, (flags & O_NOFOLLOW) == 0);
}

bool writesStream(const char *mode)
{
  return mode && (std::strchr(mode, 'w') || std::strchr(mode, 'a') || std::strchr(mode, '+'));
}

int modeOf(int flags, va_list args)
{
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, int) : 0;
}

// Output to standard output and error, in the order written.
void keepOutput(int fd, const void *data, ssize_t size)
{
  if ((fd != 1 && fd != 2) || size <= 0 || !ours())
    return;
  State &s = state();
  std::lock_guard<std::mutex> hold(s.lock);
  if (!s.capturing)
    return;
  s.outputBytes += size_t(size);
  if (s.outputBytes > largestOutput) {
    s.taint = s.taint ? s.taint : "too much output";
    stopWatching();
    return;
  }
  if (s.output.empty() || s.output.back().fd != fd)
    s.output.push_back({fd, std::string()});
  s.output.back().bytes.append(static_cast<const char *>(data), size_t(size));
}

ssize_t realWrite(int fd, const void *data, size_t size)
{
  REAL(write);
  return real(fd, data, size);
}

ssize_t streamWrite(void *cookie, const char *data, size_t size)
{
  const int fd = int(reinterpret_cast<intptr_t>(cookie));
  size_t done = 0;
  while (done < size) {
    const ssize_t n = realWrite(fd, data + done, size - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    done += size_t(n);
  }
  keepOutput(fd, data, ssize_t(done));
  return done > 0 || size == 0 ? ssize_t(done) : -1;
}

int addLibrary(struct dl_phdr_info *info, size_t, void *data)
{
  if (info->dlpi_name && info->dlpi_name[0] == '/')
    static_cast<std::vector<std::string> *>(data)->push_back(info->dlpi_name);
  return 0;
}

// What the dynamic loader and the C library read on their own, past the
// functions watched here: the loaded libraries, the loader's cache, the
// time zone and the locale data.  A change to any of them (an upgrade)
// sends the next build to the engine.
std::vector<std::string> systemFiles()
{
  std::vector<std::string> files = {"/etc/ld.so.cache", "/etc/ld.so.preload", "/etc/localtime",
                                    "/usr/share/zoneinfo", "/usr/lib/locale",
                                    "/usr/lib/locale/locale-archive", "/usr/share/locale/locale.alias"};
  dl_iterate_phdr(&addLibrary, &files);
  for (size_t i = 0, n = files.size(); i < n; ++i) {
    const std::string &library = files[i];
    if (library.find("/libc.so") != std::string::npos)
      files.push_back(library.substr(0, library.find_last_of('/')) + "/gconv/gconv-modules.cache");
  }
  if (const char *zone = getenv("TZ")) {
    const std::string name = zone[0] == ':' ? zone + 1 : zone;
    if (!name.empty())
      files.push_back(name[0] == '/' ? name : "/usr/share/zoneinfo/" + name);
  }
  for (const char *variable : {"LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LC_COLLATE", "LC_NUMERIC",
                               "LC_TIME", "LC_MONETARY", "LANG", "LANGUAGE"}) {
    const char *value = getenv(variable);
    if (!value || !*value || std::strchr(value, '/'))
      continue;
    std::string name = value;
    files.push_back("/usr/lib/locale/" + name);
    files.push_back("/usr/lib/locale/" + name + "/LC_MESSAGES");
    const size_t dot = name.find('.');
    if (dot != std::string::npos) {
      // The C library also looks under the normalised code set: C.UTF-8 as C.utf8.
      std::string codeset;
      for (char c : name.substr(dot + 1))
        if (std::isalnum(static_cast<unsigned char>(c)))
          codeset += char(std::tolower(static_cast<unsigned char>(c)));
      const std::string normalised = name.substr(0, dot) + "." + codeset;
      files.push_back("/usr/lib/locale/" + normalised);
      files.push_back("/usr/lib/locale/" + normalised + "/LC_MESSAGES");
    }
  }
  return files;
}

// System calls made past the C library's functions that look at or change
// files or start processes.  (The engine's own looks at the files, made
// while inside, pass.)
bool fileSystemCall(long number)
{
  static const long numbers[] = {
      SYS_open, SYS_openat, SYS_stat, SYS_lstat, SYS_newfstatat, SYS_statx, SYS_access, SYS_faccessat,
#ifdef SYS_faccessat2
      SYS_faccessat2,
#endif
#ifdef SYS_openat2
      SYS_openat2,
#endif
#ifdef SYS_clone3
      SYS_clone3,
#endif
      SYS_readlink, SYS_readlinkat, SYS_getdents, SYS_getdents64, SYS_execve, SYS_execveat, SYS_fork,
      SYS_vfork, SYS_clone, SYS_rename, SYS_renameat, SYS_renameat2, SYS_unlink, SYS_unlinkat, SYS_mkdir,
      SYS_mkdirat, SYS_rmdir, SYS_chdir, SYS_fchdir, SYS_truncate, SYS_creat, SYS_link, SYS_linkat,
      SYS_symlink, SYS_symlinkat, SYS_chmod, SYS_fchmodat, SYS_utimensat, SYS_name_to_handle_at,
      SYS_open_by_handle_at, SYS_statfs, SYS_fstatfs, SYS_inotify_add_watch, SYS_fanotify_mark};
  for (long n : numbers)
    if (n == number)
      return true;
  return false;
}

} // namespace

// ---- looking at files
extern "C" {

// A function that looks first, then calls the C library's.
#define WATCHED(ret, name, params, args, look)                                                     \
  ret name params                                                                                  \
  {                                                                                                \
    look;                                                                                          \
    REAL(name);                                                                                    \
    return real args;                                                                              \
  }
// open and its kin, whose mode comes only with O_CREAT or O_TMPFILE.
#define OPENING(name, params, args, dirfd)                                                         \
  int name params                                                                                  \
  {                                                                                                \
    va_list list;                                                                                  \
    va_start(list, flags);                                                                         \
    const int mode = modeOf(flags, list);                                                          \
    va_end(list);                                                                                  \
    consultOpen(dirfd, path, flags);                                                               \
    REAL(name);                                                                                    \
    return real args;                                                                              \
  }
#define FORTIFIED(name, params, args, dirfd)                                                       \
  int name params                                                                                  \
  {                                                                                                \
    consultOpen(dirfd, path, flags);                                                               \
    static const auto real = next<int (*) params>(#name);                                          \
    return real args;                                                                              \
  }
#define STREAM(name)                                                                               \
  FILE *name(const char *path, const char *mode)                                                   \
  {                                                                                                \
    if (writesStream(mode))                                                                        \
      taintHere("wrote a file");                                                                   \
    else                                                                                           \
      consultPath(path);                                                                           \
    REAL(name);                                                                                    \
    return real(path, mode);                                                                       \
  }

OPENING(open, (const char *path, int flags, ...), (path, flags, mode), AT_FDCWD)
OPENING(open64, (const char *path, int flags, ...), (path, flags, mode), AT_FDCWD)
OPENING(openat, (int dirfd, const char *path, int flags, ...), (dirfd, path, flags, mode), dirfd)
OPENING(openat64, (int dirfd, const char *path, int flags, ...), (dirfd, path, flags, mode), dirfd)
FORTIFIED(__open_2, (const char *path, int flags), (path, flags), AT_FDCWD)
FORTIFIED(__open64_2, (const char *path, int flags), (path, flags), AT_FDCWD)
FORTIFIED(__openat_2, (int dirfd, const char *path, int flags), (dirfd, path, flags), dirfd)
FORTIFIED(__openat64_2, (int dirfd, const char *path, int flags), (dirfd, path, flags), dirfd)
STREAM(fopen)
STREAM(fopen64)

// The stat family looks first and notes what it saw: the engine's own
// answer is the path's status, and no second look is made.
#define STATTING(name, params, args, dirfd, follow)                                                \
  int name params                                                                                  \
  {                                                                                                \
    REAL(name);                                                                                    \
    const int result = real args;                                                                  \
    const int error = errno;                                                                       \
    const buildrecord::PathStatus seen = statusAnswered(result, error, b);                         \
    consult(dirfd, p, follow, false, &seen);                                                       \
    errno = error;                                                                                 \
    return result;                                                                                 \
  }

STATTING(stat, (const char *p, struct stat *b), (p, b), AT_FDCWD, true)
STATTING(stat64, (const char *p, struct stat64 *b), (p, b), AT_FDCWD, true)
STATTING(lstat, (const char *p, struct stat *b), (p, b), AT_FDCWD, false)
STATTING(lstat64, (const char *p, struct stat64 *b), (p, b), AT_FDCWD, false)
STATTING(fstatat, (int d, const char *p, struct stat *b, int f), (d, p, b, f), d,
         (f & AT_SYMLINK_NOFOLLOW) == 0)
STATTING(fstatat64, (int d, const char *p, struct stat64 *b, int f), (d, p, b, f), d,
         (f & AT_SYMLINK_NOFOLLOW) == 0)
WATCHED(int, statx, (int d, const char *p, int f, unsigned int m, struct statx *b), (d, p, f, m, b),
        consult(d, p, (f & AT_SYMLINK_NOFOLLOW) == 0))
WATCHED(int, access, (const char *p, int m), (p, m), consultPath(p))
WATCHED(int, euidaccess, (const char *p, int m), (p, m), consultPath(p))
WATCHED(int, eaccess, (const char *p, int m), (p, m), consultPath(p))
WATCHED(int, faccessat, (int d, const char *p, int m, int f), (d, p, m, f),
        consult(d, p, (f & AT_SYMLINK_NOFOLLOW) == 0))
WATCHED(DIR *, opendir, (const char *p), (p), consultPath(p))
WATCHED(ssize_t, readlink, (const char *p, char *b, size_t n), (p, b, n), consultPath(p, false))
WATCHED(ssize_t, readlinkat, (int d, const char *p, char *b, size_t n), (d, p, b, n), consult(d, p, false))
WATCHED(char *, realpath, (const char *p, char *r), (p, r), consultComponents(p))
WATCHED(char *, canonicalize_file_name, (const char *p), (p), consultComponents(p))

// ---- what a record cannot hold: changes to files, other programs, the
// user database, libraries loaded on the way.  (The clock reaches a build's
// answer only through the date and time macros, which count their reads.)
#define TAINTING(ret, name, params, args, why) WATCHED(ret, name, params, args, taintHere(why))

TAINTING(int, creat, (const char *p, mode_t m), (p, m), "wrote a file")
TAINTING(int, creat64, (const char *p, mode_t m), (p, m), "wrote a file")
TAINTING(FILE *, freopen, (const char *p, const char *m, FILE *f), (p, m, f), "reopened a stream")
TAINTING(FILE *, freopen64, (const char *p, const char *m, FILE *f), (p, m, f), "reopened a stream")
TAINTING(int, chdir, (const char *p), (p), "changed directory")
TAINTING(int, fchdir, (int fd), (fd), "changed directory")
TAINTING(int, mkdir, (const char *p, mode_t m), (p, m), "made a directory")
TAINTING(int, mkdirat, (int d, const char *p, mode_t m), (d, p, m), "made a directory")
TAINTING(int, rmdir, (const char *p), (p), "removed a directory")
TAINTING(int, unlink, (const char *p), (p), "removed a file")
TAINTING(int, unlinkat, (int d, const char *p, int f), (d, p, f), "removed a file")
TAINTING(int, remove, (const char *p), (p), "removed a file")
TAINTING(int, rename, (const char *a, const char *b), (a, b), "renamed a file")
TAINTING(int, renameat, (int d, const char *a, int e, const char *b), (d, a, e, b), "renamed a file")
TAINTING(int, renameat2, (int d, const char *a, int e, const char *b, unsigned f), (d, a, e, b, f),
         "renamed a file")
TAINTING(int, link, (const char *a, const char *b), (a, b), "linked a file")
TAINTING(int, linkat, (int d, const char *a, int e, const char *b, int f), (d, a, e, b, f),
         "linked a file")
TAINTING(int, symlink, (const char *a, const char *b), (a, b), "linked a file")
TAINTING(int, symlinkat, (const char *a, int d, const char *b), (a, d, b), "linked a file")
TAINTING(int, chmod, (const char *p, mode_t m), (p, m), "changed a file mode")
TAINTING(int, fchmodat, (int d, const char *p, mode_t m, int f), (d, p, m, f), "changed a file mode")
TAINTING(int, chown, (const char *p, uid_t u, gid_t g), (p, u, g), "changed a file owner")
TAINTING(int, lchown, (const char *p, uid_t u, gid_t g), (p, u, g), "changed a file owner")
TAINTING(int, truncate, (const char *p, off_t n), (p, n), "truncated a file")
TAINTING(int, truncate64, (const char *p, off64_t n), (p, n), "truncated a file")
TAINTING(int, utime, (const char *p, const struct utimbuf *t), (p, t), "set a file time")
TAINTING(int, utimes, (const char *p, const struct timeval t[2]), (p, t), "set a file time")
TAINTING(int, utimensat, (int d, const char *p, const struct timespec t[2], int f), (d, p, t, f),
         "set a file time")
TAINTING(int, mkstemp, (char *t), (t), "made a temporary file")
TAINTING(int, mkstemp64, (char *t), (t), "made a temporary file")
TAINTING(int, mkostemp, (char *t, int f), (t, f), "made a temporary file")
TAINTING(char *, mkdtemp, (char *t), (t), "made a temporary directory")
TAINTING(FILE *, tmpfile, (void), (), "made a temporary file")
TAINTING(pid_t, fork, (void), (), "started a process")
TAINTING(int, execve, (const char *p, char *const a[], char *const e[]), (p, a, e), "ran a program")
TAINTING(int, execv, (const char *p, char *const a[]), (p, a), "ran a program")
TAINTING(int, execvp, (const char *p, char *const a[]), (p, a), "ran a program")
TAINTING(int, execvpe, (const char *p, char *const a[], char *const e[]), (p, a, e), "ran a program")
TAINTING(int, posix_spawn,
         (pid_t * pid, const char *p, const posix_spawn_file_actions_t *f, const posix_spawnattr_t *a,
          char *const v[], char *const e[]),
         (pid, p, f, a, v, e), "started a process")
TAINTING(int, posix_spawnp,
         (pid_t * pid, const char *p, const posix_spawn_file_actions_t *f, const posix_spawnattr_t *a,
          char *const v[], char *const e[]),
         (pid, p, f, a, v, e), "started a process")
TAINTING(int, system, (const char *c), (c), "ran a program")
TAINTING(FILE *, popen, (const char *c, const char *m), (c, m), "ran a program")
TAINTING(void *, dlopen, (const char *p, int f), (p, f), "loaded a library")
TAINTING(struct passwd *, getpwuid, (uid_t u), (u), "read the user database")
TAINTING(struct passwd *, getpwnam, (const char *n), (n), "read the user database")
TAINTING(int, getpwuid_r, (uid_t u, struct passwd *p, char *b, size_t n, struct passwd **r),
         (u, p, b, n, r), "read the user database")
TAINTING(int, getpwnam_r, (const char *u, struct passwd *p, char *b, size_t n, struct passwd **r),
         (u, p, b, n, r), "read the user database")
TAINTING(int, statvfs, (const char *p, struct statvfs *b), (p, b), "asked for file system space")
TAINTING(int, statvfs64, (const char *p, struct statvfs64 *b), (p, b), "asked for file system space")
TAINTING(int, statfs, (const char *p, struct statfs *b), (p, b), "asked for file system space")
TAINTING(int, statfs64, (const char *p, struct statfs64 *b), (p, b), "asked for file system space")

// The number of arguments is the call's own: like the C library's syscall,
// pass on six words whatever the caller gave, so the words past the ones
// given are read unchecked.
__attribute__((no_sanitize("address"))) long syscall(long number, ...)
{
  va_list list;
  va_start(list, number);
  long a[6];
  for (long &argument : a)
    argument = va_arg(list, long);
  va_end(list);
  if (fileSystemCall(number))
    taintHere("made a file system call directly");
  static const auto real = next<long (*)(long, ...)>("syscall");
  return real(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}

// ---- standard output and error written past the C library's streams
ssize_t write(int fd, const void *data, size_t size)
{
  const ssize_t n = realWrite(fd, data, size);
  keepOutput(fd, data, n);
  return n;
}

ssize_t writev(int fd, const struct iovec *parts, int count)
{
  REAL(writev);
  const ssize_t n = real(fd, parts, count);
  if ((fd == 1 || fd == 2) && n > 0) {
    ssize_t left = n;
    for (int i = 0; i < count && left > 0; ++i) {
      const ssize_t piece = std::min<ssize_t>(left, ssize_t(parts[i].iov_len));
      keepOutput(fd, parts[i].iov_base, piece);
      left -= piece;
    }
  }
  return n;
}

} // extern "C"

namespace BuildRecorder {

void start(int argc, char **argv)
{
  collecting = true;
  Inside guard;
  State &s = state();
  struct timespec now = {0, 0};
  syscall(SYS_clock_gettime, CLOCK_REALTIME, &now);
  s.startNs = int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
  const char *setting = getenv(buildrecord::switchVariable);
  // With records off there is no key to make either.
  const bool off = setting && !std::strcmp(setting, "off");
  if (!off) {
    const std::string install = buildrecord::installDirectory();
    s.key = buildrecord::keyOf(argc, argv, environ, install);
    s.recordPath = buildrecord::recordPath(buildrecord::recordDirectory(argc, argv), s.key);
  }
  if (off || s.recordPath.empty()) {
    s.reason = "records are off or have no place";
    watching = false;
    return;
  }
  // Standard output and error through streams that keep what they write,
  // buffered as the C library buffers its own.
  cookie_io_functions_t functions = {nullptr, &streamWrite, nullptr, nullptr};
  FILE *out = fopencookie(reinterpret_cast<void *>(intptr_t(1)), "w", functions);
  FILE *err = fopencookie(reinterpret_cast<void *>(intptr_t(2)), "w", functions);
  if (!out || !err) {
    s.reason = "no streams";
    watching = false;
    return;
  }
  // (The C library's own buffer is the file's block size when below
  // BUFSIZ, and lines on a terminal.)
  struct stat st;
  const size_t block = fstat(1, &st) == 0 && st.st_blksize > 0 && st.st_blksize < BUFSIZ
                           ? size_t(st.st_blksize)
                           : size_t(BUFSIZ);
  setvbuf(out, nullptr, isatty(1) ? _IOLBF : _IOFBF, block);
  setvbuf(err, nullptr, _IONBF, 0);
  std::fflush(stdout);
  std::fflush(stderr);
  stdout = out;
  stderr = err;
  std::cout.rdbuf(new __gnu_cxx::stdio_sync_filebuf<char>(out));
  auto *errors = new __gnu_cxx::stdio_sync_filebuf<char>(err);
  std::cerr.rdbuf(errors);
  std::clog.rdbuf(errors);
  std::lock_guard<std::mutex> hold(s.lock);
  s.capturing = true;
  s.started = true;
}

void finish(const char *notRecordable, int exitStatus)
{
  // The inputs of the planning end where the build does: what finish looks
  // at and removes is its own.
  collecting = false;
  std::cout.flush();
  std::cerr.flush();
  std::fflush(stdout);
  std::fflush(stderr);
  State &s = state();
  if (!s.started)
    return;
  if (!s.systemFilesNoted)
    for (const std::string &file : systemFiles())
      consultPath(file.c_str());
  std::unique_lock<std::mutex> hold(s.lock);
  watching = false;
  s.capturing = false;
  std::string why;
  if (notRecordable)
    why = notRecordable;
  else if (s.taint)
    why = s.taint;
  else if (const buildrecord::ConsultedPath *racy = buildrecord::changedJustBefore(s.paths, s.startNs))
    why = "changed just before the build: " + racy->path;
  if (why.empty()) {
    buildrecord::Record record;
    record.key = s.key;
    record.exitStatus = exitStatus;
    record.output = s.output;
    record.paths = s.paths;
    if (!buildrecord::writeRecordFile(s.recordPath, buildrecord::serialize(record)))
      why = "the record could not be written";
  }
  if (!why.empty())
    ::unlink(s.recordPath.c_str());
  s.reason = why;
}

int64_t startTime() { return state().startNs; }

std::string reason()
{
  State &s = state();
  std::lock_guard<std::mutex> hold(s.lock);
  return s.reason;
}

void collectInputs(bool on)
{
  collecting = on;
}

void collectSystemFiles()
{
  const bool was = collecting;
  collecting = true;
  for (const std::string &file : systemFiles())
    consultPath(file.c_str());
  collecting = was;
  state().systemFilesNoted = true;
}

std::vector<buildrecord::ConsultedPath> inputs(const char *&unsure)
{
  State &s = state();
  std::lock_guard<std::mutex> hold(s.lock);
  unsure = s.inputsUnsure;
  return s.inputs;
}

void unwatched(const std::function<void()> &work)
{
  Inside guard;
  work();
}

} // namespace BuildRecorder
