// Generates a tree of about 100 MB (source-like text, already-compressed
// files, a few large files) and prints the create and extract times, the
// archive sizes and the peak memory of boxtool beside tar with gzip at the
// same zlib level and with bzip2 at level 9.  boxtool compresses bzip2
// blocks on up to four threads; tar's bzip2 runs on one beside tar.
//
//   bench_archive [work directory]     (default: a new directory in /tmp)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
struct Measure
{
  double seconds = 0;
  long peakKiB = 0;
  int status = 0;
};

// Runs the command (argv) in a helper process that reports the peak
// resident size of everything it waited for: tar's compressor included.
Measure run(const std::vector<std::string> &command, const std::string &directory)
{
  int pipefd[2];
  if (pipe(pipefd) != 0)
    exit(2);
  const auto start = std::chrono::steady_clock::now();
  const pid_t helper = fork();
  if (helper == 0)
  {
    close(pipefd[0]);
    const pid_t child = fork();
    if (child == 0)
    {
      if (chdir(directory.c_str()) != 0)
        _exit(127);
      std::vector<char *> argv;
      for (const std::string &word : command)
        argv.push_back(const_cast<char *>(word.c_str()));
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    struct rusage usage;
    getrusage(RUSAGE_CHILDREN, &usage);
    long result[2] = {usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : 128};
    if (write(pipefd[1], result, sizeof result) != sizeof result)
      _exit(1);
    _exit(0);
  }
  close(pipefd[1]);
  long result[2] = {0, 1};
  if (read(pipefd[0], result, sizeof result) != sizeof result)
    result[1] = 1;
  close(pipefd[0]);
  waitpid(helper, nullptr, 0);
  Measure m;
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  m.peakKiB = result[0];
  m.status = int(result[1]);
  if (m.status != 0)
  {
    fprintf(stderr, "command failed (%d):", m.status);
    for (const std::string &word : command)
      fprintf(stderr, " %s", word.c_str());
    fprintf(stderr, "\n");
    exit(1);
  }
  return m;
}

void writeFile(const std::string &path, const std::string &bytes)
{
  FILE *file = fopen(path.c_str(), "wb");
  if (!file || fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || fclose(file) != 0)
  {
    fprintf(stderr, "cannot write %s\n", path.c_str());
    exit(1);
  }
}

std::string sourceText(std::mt19937 &generator, size_t size)
{
  static const char *const words[] = {"int", "unsigned", "return", "if", "else", "for", "while", "static",
                                      "const", "struct", "uint32_t", "buffer", "length", "register", "volatile",
                                      "(", ")", "{", "}", ";", "=", "+", "0x40021000", "i", "n", "count", "//",
                                      "void", "char", "*", "->", "GPIOA", "RCC", "NVIC_EnableIRQ", "case", "break"};
  std::string text;
  text.reserve(size + 64);
  int column = 0;
  while (text.size() < size)
  {
    const char *word = words[generator() % (sizeof words / sizeof *words)];
    text += word;
    column += int(strlen(word)) + 1;
    if (column > 60 + int(generator() % 20))
    {
      text += ";\n";
      for (int indent = int(generator() % 4); indent > 0; --indent)
        text += "  ";
      column = 0;
    }
    else
      text += ' ';
  }
  return text;
}

std::string randomBytes(std::mt19937 &generator, size_t size)
{
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; i += 4)
  {
    const uint32_t value = generator();
    memcpy(&bytes[i], &value, std::min<size_t>(4, size - i));
  }
  return bytes;
}

long long treeSize(const std::string &tree)
{
  long long total = 0;
  FILE *du = popen(("du -sb '" + tree + "' | cut -f1").c_str(), "r");
  if (du && fscanf(du, "%lld", &total) != 1)
    total = 0;
  if (du)
    pclose(du);
  return total;
}

long long fileSize(const std::string &path)
{
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? (long long)info.st_size : 0;
}

std::string selfDirectory()
{
  char buffer[4096];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0)
    return ".";
  buffer[n] = 0;
  std::string path(buffer);
  return path.substr(0, path.rfind('/'));
}
} // namespace

int main(int argc, char **argv)
{
  std::string work;
  const bool ownDirectory = argc <= 1;
  if (argc > 1)
  {
    work = argv[1];
    mkdir(work.c_str(), 0755);
  }
  else
  {
    char pattern[] = "/tmp/bench_archive_XXXXXX";
    if (!mkdtemp(pattern))
      return 1;
    work = pattern;
  }
  const std::string boxtool = selfDirectory() + "/boxtool";
  const std::string tree = "tree";
  const std::string root = work + "/" + tree;
  mkdir(root.c_str(), 0755);

  std::mt19937 generator(12345);
  // Source-like text: 60 directories of 50 files of 4 to 36 KB.
  for (int d = 0; d < 60; ++d)
  {
    const std::string dir = root + "/src" + std::to_string(d);
    mkdir(dir.c_str(), 0755);
    for (int f = 0; f < 50; ++f)
      writeFile(dir + "/file" + std::to_string(f) + ".c", sourceText(generator, 4096 + generator() % 32768));
  }
  // Already-compressed data: 20 files of 1 MB.
  const std::string packed = root + "/packed";
  mkdir(packed.c_str(), 0755);
  for (int f = 0; f < 20; ++f)
    writeFile(packed + "/blob" + std::to_string(f) + ".gz", randomBytes(generator, 1 << 20));
  // A few large files.
  writeFile(root + "/large_listing.txt", sourceText(generator, 12 << 20));
  writeFile(root + "/large_image.bin", randomBytes(generator, 6 << 20));
  writeFile(root + "/large_log.txt", sourceText(generator, 8 << 20));
  printf("tree: %.1f MB in %s\n\n", treeSize(root) / 1e6, root.c_str());

  struct Row
  {
    const char *what;
    std::vector<std::string> create;
    std::string archive;
    std::vector<std::string> extract;
    std::string out;
  };
  const Row rows[] = {
    {"boxtool (zlib 6)", {boxtool, "-c", "-compress", "6", "a.kqq", tree}, "a.kqq", {boxtool, "-x", "a.kqq", "outA"},
     "outA"},
    {"tar -czf/-xzf (gzip 6)", {"tar", "-I", "gzip -6", "-cf", "t.tgz", tree}, "t.tgz",
     {"sh", "-c", "mkdir -p outT && tar -xzf t.tgz -C outT"}, "outT"},
    {"boxtool -bzip2 -compress 9", {boxtool, "-c", "-bzip2", "-compress", "9", "b.kqq", tree}, "b.kqq",
     {boxtool, "-x", "b.kqq", "outB"}, "outB"},
    {"tar -cjf/-xjf (bzip2 9)", {"tar", "-cjf", "t.tbz", tree}, "t.tbz",
     {"sh", "-c", "mkdir -p outJ && tar -xjf t.tbz -C outJ"}, "outJ"},
  };
  printf("%-28s %10s %10s %12s %10s %10s\n", "", "create s", "peak MB", "size MB", "extract s", "peak MB");
  Measure creates[4], extracts[4];
  int index = 0;
  for (const Row &row : rows)
  {
    const Measure create = creates[index] = run(row.create, work);
    const Measure extract = extracts[index++] = run(row.extract, work);
    printf("%-28s %10.2f %10.1f %12.2f %10.2f %10.1f\n", row.what, create.seconds, create.peakKiB / 1024.0,
           fileSize(work + "/" + row.archive) / 1e6, extract.seconds, extract.peakKiB / 1024.0);
    fflush(stdout);
    // Every extraction must give back the tree (run stops on a difference).
    run({"diff", "-r", "-q", tree, row.out + "/" + tree}, work);
  }
  // Ours beside tar's, as a ratio of the times (below 1: boxtool is faster).
  printf("\n");
  const char *const pairs[] = {"gzip 6 ", "bzip2 9"};
  for (int pair = 0; pair < 2; ++pair)
  {
    const int ours = 2 * pair, theirs = 2 * pair + 1;
    printf("%s  create: boxtool %6.2f s, tar %6.2f s (%.2fx)   extract: boxtool %6.2f s, tar %6.2f s (%.2fx)\n",
           pairs[pair], creates[ours].seconds, creates[theirs].seconds,
           creates[ours].seconds / creates[theirs].seconds, extracts[ours].seconds, extracts[theirs].seconds,
           extracts[ours].seconds / extracts[theirs].seconds);
  }
  // Only a directory the benchmark made itself is removed.
  if (ownDirectory)
    run({"rm", "-rf", work}, "/");
  else
    run({"rm", "-rf", tree, "outA", "outT", "outB", "outJ", "a.kqq", "b.kqq", "t.tgz", "t.tbz"}, work);
  return 0;
}
