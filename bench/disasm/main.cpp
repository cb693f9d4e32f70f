// Disassembly speed against arm-none-eabi-objdump, whole process against
// whole process: "symview -disassemble FILE" beside "arm-none-eabi-objdump
// -d FILE", both writing to /dev/null, on the same files: a linked C++
// program for Cortex-M4F (built with the benchmark), and from the
// toolchain's libraries a Thumb-2 libc.a, a Thumb-2 libstdc++.a and an
// ARM-state libc.a, and a small C program (about 0.4 MB, mostly newlib and
// debug information) where the start-up weighs most.  Other files may be
// named on the command line.  Each figure is the best wall time of a few
// runs, so that a busy machine disturbs it less.
//
// First the start-up alone, with the page faults each process takes: a
// C++ program that returns at once, the same linked with Qt Core, symview
// without arguments (it prints its usage before it reads anything) and
// objdump --version; then what the dynamic loader reports for symview's
// start (LD_DEBUG=statistics: its time in cycles, the objects it loads and
// the relocations it makes).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern char **environ;

namespace {

struct Timing
{
  double wall = -1; // seconds
  double cpu = -1;  // user + system seconds
  long faults = -1; // minor page faults
  int status = -1;
};

// Runs a program with its standard output (and with quiet, its standard
// error) on /dev/null, in the environment given (null: this one's).
Timing runOnce(const std::vector<std::string> &command, char **environment = nullptr, bool quiet = false)
{
  std::vector<char *> argv;
  for (const std::string &word : command)
    argv.push_back(const_cast<char *>(word.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (quiet)
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  Timing t;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environment ? environment : environ) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return t;
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  struct rusage usage;
  if (wait4(pid, &status, 0, &usage) != pid)
    return t;
  t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  t.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
          double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  t.faults = usage.ru_minflt;
  t.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return t;
}

Timing best(const std::vector<std::string> &command, int times, bool quiet = false)
{
  Timing fastest;
  for (int i = 0; i < times; ++i) {
    const Timing t = runOnce(command, nullptr, quiet);
    if (t.status != 0)
      return t;
    if (fastest.wall < 0 || t.wall < fastest.wall)
      fastest = t;
  }
  return fastest;
}

bool exists(const std::string &path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The dynamic loader's own account of a program's start: the figures of
// LD_DEBUG=statistics, which it writes to a temporary file.
void loaderStatistics(const std::string &program)
{
  char pattern[] = "/tmp/bench_disasm_ld.XXXXXX";
  const int fd = mkstemp(pattern);
  if (fd < 0)
    return;
  close(fd);
  unlink(pattern);
  std::vector<std::string> settings = {"LD_DEBUG=statistics", std::string("LD_DEBUG_OUTPUT=") + pattern};
  std::vector<char *> environment;
  for (std::string &setting : settings)
    environment.push_back(&setting[0]);
  for (char **e = environ; *e; ++e)
    if (strncmp(*e, "LD_DEBUG", 8) != 0)
      environment.push_back(*e);
  environment.push_back(nullptr);
  const Timing t = runOnce({program}, environment.data(), true);
  // The loader writes to the file's name followed by the process id.
  std::string text;
  const std::string prefix = std::string(pattern).substr(5) + ".";
  if (DIR *dir = opendir("/tmp")) {
    while (dirent *entry = readdir(dir)) {
      if (std::string(entry->d_name).compare(0, prefix.size(), prefix) != 0)
        continue;
      const std::string name = std::string("/tmp/") + entry->d_name;
      if (FILE *f = fopen(name.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
          text.append(buffer, n);
        fclose(f);
      }
      unlink(name.c_str());
    }
    closedir(dir);
  }
  if (t.status < 0 || text.empty()) {
    std::printf("  (no loader statistics)\n");
    return;
  }
  // "   1234:   total startup time in dynamic loader: 900578 cycles"
  for (const char *key : {"total startup time in dynamic loader:", "time needed for relocation:",
                          "time needed to load objects:", "number of relocations:", "number of relative relocations:",
                          "number of objects loaded:"}) {
    const size_t at = text.find(key);
    if (at == std::string::npos)
      continue;
    const size_t end = text.find('\n', at);
    std::string value = text.substr(at + strlen(key), end == std::string::npos ? std::string::npos : end - at - strlen(key));
    value.erase(0, value.find_first_not_of(' '));
    std::printf("  %-40s %s\n", key, value.c_str());
  }
}

std::string directoryOf(const std::string &path)
{
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

} // namespace

int main(int argc, char **argv)
{
  // symview is installed beside the benchmark.
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  const std::string bin = n > 0 ? directoryOf(std::string(self, size_t(n))) : std::string(".");
  const std::string symview = bin + "/symview";
  const std::string objdump = BENCH_OBJDUMP;
  if (!exists(symview)) {
    std::fprintf(stderr, "error: %s not found\n", symview.c_str());
    return 1;
  }
  if (objdump.empty()) {
    std::fprintf(stderr, "error: arm-none-eabi-objdump not found\n");
    return 1;
  }

  std::vector<std::pair<std::string, std::string>> files;
  if (argc > 1) {
    for (int i = 1; i < argc; ++i)
      files.emplace_back(argv[i], argv[i]);
  } else {
    const std::string newlib = "/usr/lib/arm-none-eabi/newlib";
    files = {
      {"C++ program, Cortex-M4F (Thumb-2)", BENCH_PROGRAM},
      {"small C program, Cortex-M4F", BENCH_SMALL},
      {"libc.a, v7E-M+FP (Thumb-2)", newlib + "/thumb/v7e-m+fp/hard/libc.a"},
      {"libstdc++.a, v7E-M+FP (Thumb-2)", newlib + "/thumb/v7e-m+fp/hard/libstdc++.a"},
      {"libc.a, v5TE (ARM state)", newlib + "/arm/v5te/hard/libc.a"},
    };
  }

  const int times = 7;
  std::printf("start-up, best of %d runs\n", times * 3);
  std::printf("%-44s %10s %10s %8s\n", "process", "wall ms", "cpu ms", "faults");
  const std::vector<std::pair<std::string, std::vector<std::string>>> starts = {
    {"C++ program returning at once", {bin + "/bench_disasm_plain"}},
    {"the same linked with Qt Core", {bin + "/bench_disasm_qt"}},
    {"symview (usage: no file read)", {symview}},
    {"objdump --version", {objdump, "--version"}},
  };
  for (const auto &start : starts) {
    const Timing t = best(start.second, times * 3, true);
    if (t.status < 0) {
      std::printf("%-44s failed\n", start.first.c_str());
      continue;
    }
    std::printf("%-44s %10.2f %10.2f %8ld\n", start.first.c_str(), t.wall * 1e3, t.cpu * 1e3, t.faults);
  }
  std::printf("symview's dynamic loader (LD_DEBUG=statistics):\n");
  loaderStatistics(symview);
  std::printf("\n");

  std::printf("whole process against whole process, output to /dev/null, best of %d runs\n", times);
  std::printf("%-36s %10s %14s %12s %8s %14s %8s %8s\n", "file", "size", "symview ms", "(cpu ms)", "faults",
              "objdump ms", "faults", "ratio");
  int failures = 0;
  for (const auto &file : files) {
    struct stat st;
    if (stat(file.second.c_str(), &st) != 0) {
      std::printf("%-36s missing: %s\n", file.first.c_str(), file.second.c_str());
      ++failures;
      continue;
    }
    const Timing ours = best({symview, "-disassemble", file.second}, times);
    const Timing theirs = best({objdump, "-d", file.second}, times);
    if (ours.status != 0 || theirs.status != 0) {
      std::printf("%-36s failed: symview %d, objdump %d\n", file.first.c_str(), ours.status, theirs.status);
      ++failures;
      continue;
    }
    std::printf("%-36s %8.1f MB %14.1f %12.1f %8ld %14.1f %8ld %7.1fx\n", file.first.c_str(),
                double(st.st_size) / 1e6, ours.wall * 1e3, ours.cpu * 1e3, ours.faults, theirs.wall * 1e3,
                theirs.faults, theirs.wall / ours.wall);
  }
  std::printf("ratio: objdump's wall time over symview's (above 1: symview is faster)\n");
  return failures ? 1 : 0;
}
