// Disassembly speed against arm-none-eabi-objdump, whole process against
// whole process: "symview -disassemble FILE" beside "arm-none-eabi-objdump
// -d FILE", both writing to /dev/null, on the same files: a linked C++
// program for Cortex-M4F (built with the benchmark), and from the
// toolchain's libraries a Thumb-2 libc.a, a Thumb-2 libstdc++.a and an
// ARM-state libc.a.  Other files may be named on the command line.  Each
// figure is the best wall time of a few runs, so that a busy machine
// disturbs it less.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
  int status = -1;
};

// Runs a program with its standard output on /dev/null.
Timing runOnce(const std::vector<std::string> &command)
{
  std::vector<char *> argv;
  for (const std::string &word : command)
    argv.push_back(const_cast<char *>(word.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  Timing t;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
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
  t.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return t;
}

Timing best(const std::vector<std::string> &command, int times)
{
  Timing fastest;
  for (int i = 0; i < times; ++i) {
    const Timing t = runOnce(command);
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
      {"libc.a, v7E-M+FP (Thumb-2)", newlib + "/thumb/v7e-m+fp/hard/libc.a"},
      {"libstdc++.a, v7E-M+FP (Thumb-2)", newlib + "/thumb/v7e-m+fp/hard/libstdc++.a"},
      {"libc.a, v5TE (ARM state)", newlib + "/arm/v5te/hard/libc.a"},
    };
  }

  const int times = 7;
  std::printf("whole process against whole process, output to /dev/null, best of %d runs\n", times);
  std::printf("%-36s %10s %14s %12s %14s %8s\n", "file", "size", "symview ms", "(cpu ms)", "objdump ms",
              "ratio");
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
    std::printf("%-36s %8.1f MB %14.1f %12.1f %14.1f %7.1fx\n", file.first.c_str(), double(st.st_size) / 1e6,
                ours.wall * 1e3, ours.cpu * 1e3, theirs.wall * 1e3, theirs.wall / ours.wall);
  }
  std::printf("ratio: objdump's wall time over symview's (above 1: symview is faster)\n");
  return failures ? 1 : 0;
}
