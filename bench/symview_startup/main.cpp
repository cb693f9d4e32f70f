// symview's start-up against arm-none-eabi-objdump on small files, whole
// process against whole process, both writing to /dev/null.
//
// First what comes before main's work: the wall time, CPU time and minor
// page faults of a C++ program that returns at once, of the same linked
// with Qt Core, of symview printing its usage (it reads no file), and of
// objdump --version; then what the dynamic loader reports for each
// (LD_DEBUG=statistics,files,libs: its cycles, relocations, the shared
// objects it maps and the initialisers it calls).  Then the small files:
// "symview -symbols" beside "objdump -t" and "symview -disassemble" beside
// "objdump -d" on a Cortex-M3 program of a few hundred bytes and a small C
// program with newlib and debug information (about 0.4 MB), both built
// with the benchmark, or on the files named.  Each figure is the best wall
// time of a number of runs, so that a busy machine disturbs it less; the
// ratio is objdump's time over symview's (the goal for small files: 10).
// Beside each row: the time the goal asks for (a tenth of objdump's), the
// floor (a process that only loads Qt Core, as symview does, and so the
// best ratio symview could reach there), how far symview is from the goal
// and whether the goal is reachable at all.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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

// Runs a program with its standard output and standard error on /dev/null
// (or its standard error into errorFile), in the environment given (null:
// this one's).
Timing runOnce(const std::vector<std::string> &command, char **environment = nullptr, const char *errorFile = nullptr)
{
  std::vector<char *> argv;
  for (const std::string &word : command)
    argv.push_back(const_cast<char *>(word.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errorFile ? errorFile : "/dev/null", O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  Timing t;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environment ? environment : environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0)
    return t;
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

// The best of runs: the commands take turns, so that a change in the
// machine's load weighs on each alike.  A command that fails gives its
// status at once.
std::vector<Timing> bestOfEach(const std::vector<std::vector<std::string>> &commands, int runs)
{
  std::vector<Timing> fastest(commands.size());
  for (int i = 0; i < runs; ++i) {
    for (size_t c = 0; c < commands.size(); ++c) {
      const Timing t = runOnce(commands[c]);
      Timing &best = fastest[c];
      if (t.status != 0) {
        best = t;
        return fastest;
      }
      if (best.wall < 0 || t.wall < best.wall)
        best = t;
    }
  }
  return fastest;
}

Timing best(const std::vector<std::string> &command, int runs)
{
  Timing fastest;
  for (int i = 0; i < runs; ++i) {
    const Timing t = runOnce(command);
    if (t.status != 0 && t.status != 1)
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

// The value after key in the loader's statistics ("...: 900578 cycles").
std::string statistic(const std::string &text, const char *key)
{
  const size_t at = text.find(key);
  if (at == std::string::npos)
    return "-";
  const size_t end = text.find('\n', at);
  std::string value = text.substr(at + strlen(key), end == std::string::npos ? std::string::npos : end - at - strlen(key));
  value.erase(0, value.find_first_not_of(' '));
  return value;
}

size_t count(const std::string &text, const char *what)
{
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

// The dynamic loader's own account of a program's start.
void loaderReport(const char *name, const std::vector<std::string> &command)
{
  char pattern[] = "/tmp/bench_symview_startup.XXXXXX";
  const int fd = mkstemp(pattern);
  if (fd < 0)
    return;
  close(fd);
  std::vector<std::string> settings = {"LD_DEBUG=statistics,files,libs"};
  std::vector<char *> environment;
  for (std::string &setting : settings)
    environment.push_back(&setting[0]);
  for (char **e = environ; *e; ++e)
    if (strncmp(*e, "LD_DEBUG", 8) != 0)
      environment.push_back(*e);
  environment.push_back(nullptr);
  const Timing t = runOnce(command, environment.data(), pattern);
  std::string text;
  if (FILE *f = fopen(pattern, "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
      text.append(buffer, n);
    fclose(f);
  }
  unlink(pattern);
  if (t.status < 0 || text.empty()) {
    std::printf("%-34s (no loader report)\n", name);
    return;
  }
  // Objects mapped: one "file=... [0];  generating link map" line each;
  // initialisers: "calling init:" lines.
  std::printf("%-34s %14s %8zu %8zu %12s %12s\n", name,
              statistic(text, "total startup time in dynamic loader:").c_str(), count(text, "generating link map"),
              count(text, "calling init:"), statistic(text, "number of relocations:").c_str(),
              statistic(text, "number of relative relocations:").c_str());
}

} // namespace

int main(int argc, char **argv)
{
  // symview and the floor programs are installed beside the benchmark.
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  const std::string bin = n > 0 ? directoryOf(std::string(self, size_t(n))) : std::string(".");
  const std::string symview = bin + "/symview";
  const std::string objdump = BENCH_OBJDUMP;
  const std::string plain = bin + "/bench_disasm_plain";
  const std::string qt = bin + "/bench_disasm_qt";
  for (const std::string &program : {symview, plain, qt})
    if (!exists(program)) {
      std::fprintf(stderr, "error: %s not found\n", program.c_str());
      return 1;
    }
  if (objdump.empty() || !exists(objdump)) {
    std::fprintf(stderr, "error: arm-none-eabi-objdump not found\n");
    return 1;
  }
  std::vector<std::pair<std::string, std::string>> files;
  if (argc > 1) {
    for (int i = 1; i < argc; ++i)
      files.emplace_back(argv[i], argv[i]);
  } else {
    files = {{"tiny Cortex-M3 program", BENCH_TINY}, {"small C program, Cortex-M4F", BENCH_SMALL}};
  }

  const int runs = 31;
  std::printf("before main's work, best of %d runs\n", runs);
  std::printf("%-34s %10s %10s %8s\n", "process", "wall ms", "cpu ms", "faults");
  const std::vector<std::pair<const char *, std::vector<std::string>>> starts = {
    {"C++ program returning at once", {plain}},
    {"the same linked with Qt Core", {qt}},
    {"symview (usage: no file read)", {symview}},
    {"objdump --version", {objdump, "--version"}},
  };
  std::vector<Timing> floors;
  for (const auto &start : starts) {
    const Timing t = best(start.second, runs);
    floors.push_back(t);
    if (t.wall < 0)
      std::printf("%-34s failed\n", start.first);
    else
      std::printf("%-34s %10.2f %10.2f %8ld\n", start.first, t.wall * 1e3, t.cpu * 1e3, t.faults);
  }
  if (floors[0].wall > 0 && floors[1].wall > 0 && floors[2].wall > 0)
    std::printf("Qt Core and what it loads: %.2f ms, %ld faults; symview beyond that: %.2f ms, %ld faults\n",
                (floors[1].wall - floors[0].wall) * 1e3, floors[1].faults - floors[0].faults,
                (floors[2].wall - floors[1].wall) * 1e3, floors[2].faults - floors[1].faults);
  std::printf("\ndynamic loader (LD_DEBUG)\n");
  std::printf("%-34s %14s %8s %8s %12s %12s\n", "process", "cycles", "objects", "inits", "relocations", "relative");
  for (const auto &start : starts)
    loaderReport(start.first, start.second);

  std::printf("\nsmall files, whole process against whole process, output to /dev/null, best of %d runs\n", runs);
  std::printf("%-28s %9s  %-20s %10s %7s %10s %7s %7s %8s %8s %7s %9s  %s\n", "file", "size", "symview / objdump",
              "symview ms", "faults", "objdump ms", "faults", "ratio", "goal ms", "floor ms", "best", "to goal",
              "goal");
  int failures = 0;
  std::vector<std::string> budgets;
  for (const auto &file : files) {
    struct stat st;
    if (file.second.empty() || stat(file.second.c_str(), &st) != 0) {
      std::printf("%-28s missing: %s\n", file.first.c_str(), file.second.c_str());
      ++failures;
      continue;
    }
    const struct
    {
      const char *what, *ours, *theirs;
    } pairs[] = {{"-symbols / -t", "-symbols", "-t"}, {"-disassemble / -d", "-disassemble", "-d"}};
    for (const auto &pair : pairs) {
      // The floor is measured in turn with the two, under the same load.
      const std::vector<Timing> t =
        bestOfEach({{symview, pair.ours, file.second}, {objdump, pair.theirs, file.second}, {qt}}, runs);
      const Timing &ours = t[0], &theirs = t[1];
      const double qtFloor = t[2].status == 0 ? t[2].wall : -1;
      if (ours.status != 0 || theirs.status != 0) {
        std::printf("%-28s %-22s failed: symview %d, objdump %d\n", file.first.c_str(), pair.what, ours.status,
                    theirs.status);
        ++failures;
        continue;
      }
      // The goal: a tenth of objdump's time.  The best symview could do is
      // the floor, a process that does nothing but load Qt Core.
      const double goal = theirs.wall / 10;
      const bool reachable = qtFloor > 0 && goal > qtFloor;
      char best[16] = "-";
      if (qtFloor > 0)
        std::snprintf(best, sizeof best, "%.2fx", theirs.wall / qtFloor);
      std::printf("%-28s %7.1f KB  %-20s %10.2f %7ld %10.2f %7ld %6.2fx %8.2f %8.2f %7s %+8.2f  %s\n",
                  file.first.c_str(), double(st.st_size) / 1e3, pair.what, ours.wall * 1e3, ours.faults,
                  theirs.wall * 1e3, theirs.faults, theirs.wall / ours.wall, goal * 1e3, qtFloor * 1e3, best,
                  (ours.wall - goal) * 1e3, ours.wall <= goal ? "met" : reachable ? "reachable" : "below the floor");
      char budget[400];
      if (qtFloor > 0)
        std::snprintf(budget, sizeof budget,
                      "%s, %s: 10x objdump is %.2f ms for the whole process; symview takes %.2f ms, %.2f ms of it "
                      "beyond loading Qt Core; %s",
                      file.first.c_str(), pair.what, goal * 1e3, ours.wall * 1e3, (ours.wall - qtFloor) * 1e3,
                      ours.wall <= goal ? "the goal is met"
                      : reachable       ? "the goal is reachable: it leaves symview's own work the time between "
                                          "the floor and the goal"
                                        : "the goal is below the floor: no program that loads Qt Core can meet it");
      else
        std::snprintf(budget, sizeof budget, "%s, %s: 10x objdump is %.2f ms for the whole process",
                      file.first.c_str(), pair.what, goal * 1e3);
      budgets.emplace_back(budget);
    }
  }
  std::printf("ratio: objdump's wall time over symview's (above 1: symview is faster; the goal is 10)\n");
  std::printf("goal: a tenth of objdump's time; floor: a process that only loads Qt Core; best: objdump's time over\n"
              "the floor, the most a program on Qt Core can reach; to goal: symview's time less the goal\n");
  for (const std::string &budget : budgets)
    std::printf("  %s\n", budget.c_str());
  if (floors[1].wall > 0)
    std::printf("  a program that only loads Qt Core takes %.2f ms, a plain C++ program %.2f ms\n", floors[1].wall * 1e3,
                floors[0].wall * 1e3);
  return failures ? 1 : 0;
}
