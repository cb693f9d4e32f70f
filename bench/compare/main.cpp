// The line difference engine beside GNU diff (plain and --minimal) on the
// repository's own C++ sources repeated to a given number of lines, and
// the same text after random edits (insertions, deletions, replacements,
// one edit per 200 lines).  Our figure is reading both files, splitting
// them into lines and comparing; diff's is the whole process with its
// output on /dev/null.  Wall times in milliseconds (best of three), the
// deleted plus inserted line counts, and peak resident sizes.
//
// Each size is run on three inputs: "repeated" (the sources repeated, so
// every line has many equal partners and the match is found by Myers'
// method), "distinct" (each line numbered, so the stone step runs), and
// "unrelated" (the right file is the left one's lines in reverse order:
// the edit script is as long as the files, the worst case of both
// methods and of diff --minimal).
//
//   bench_compare [lines ...]      (default 50000 100000 200000 400000)

#include "TextDiff.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

QByteArray corpus()
{
  QByteArray out;
  for (const char *folder : {"/engine", "/gui"}) {
    QDirIterator it(QStringLiteral(MORVALEN_SOURCE_DIR) + QLatin1String(folder), {"*.cpp", "*.h"}, QDir::Files,
                    QDirIterator::Subdirectories);
    QStringList names;
    while (it.hasNext())
      names.append(it.next());
    names.sort();
    for (const QString &name : names) {
      QFile f(name);
      if (f.open(QIODevice::ReadOnly))
        out += f.readAll();
    }
  }
  return out;
}

std::vector<QByteArray> makeLines(const QByteArray &text, int count)
{
  std::vector<QByteArray> lines;
  const QList<QByteArray> all = text.split('\n');
  while (int(lines.size()) < count)
    for (const QByteArray &l : all) {
      if (int(lines.size()) == count)
        break;
      lines.push_back(l);
    }
  return lines;
}

QByteArray join(const std::vector<QByteArray> &lines)
{
  QByteArray out;
  for (const QByteArray &l : lines) {
    out += l;
    out += '\n';
  }
  return out;
}

struct Run {
  double ms;
  long count;
  long peakKiB;
};

// diff as a process; counts the < and > lines when asked.
Run runDiff(const QStringList &args, bool count)
{
  Run best{1e30, 0, 0};
  for (int round = 0; round < 3; ++round) {
    int pipeFd[2];
    if (pipe(pipeFd) != 0)
      return best;
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(count ? pipeFd[1] : open("/dev/null", O_WRONLY), 1);
      close(pipeFd[0]);
      std::vector<std::string> words = {"diff"};
      for (const QString &a : args)
        words.push_back(a.toStdString());
      std::vector<char *> argv;
      for (std::string &w : words)
        argv.push_back(w.data());
      argv.push_back(nullptr);
      execvp("diff", argv.data());
      _exit(127);
    }
    close(pipeFd[1]);
    long lines = 0;
    char buffer[65536];
    bool lineStart = true;
    ssize_t n;
    while ((n = read(pipeFd[0], buffer, sizeof buffer)) > 0)
      for (ssize_t i = 0; i < n; ++i) {
        if (lineStart && (buffer[i] == '<' || buffer[i] == '>'))
          ++lines;
        lineStart = buffer[i] == '\n';
      }
    close(pipeFd[0]);
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    const double ms = timer.nsecsElapsed() / 1e6;
    if (ms < best.ms)
      best = {ms, lines, usage.ru_maxrss};
  }
  return best;
}

QStringList readLines(const QString &path)
{
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return {};
  return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
}

long selfPeakKiB()
{
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

} // namespace

int main(int argc, char **argv)
{
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i)
    sizes.push_back(std::max(1, atoi(argv[i])));
  if (sizes.empty())
    sizes = {50000, 100000, 200000, 400000};
  QTemporaryDir dir;
  if (!dir.isValid()) {
    fprintf(stderr, "error: no temporary directory\n");
    return 1;
  }
  const QByteArray text = corpus();
  printf("%10s %8s %8s | %10s %10s %8s %6s | %10s %10s %8s | %10s %10s\n", "input", "lines", "MB", "ours ms", "changed", "peak MiB",
         "method", "diff ms", "changed", "peak MiB", "--minimal", "changed");
  for (const char *input : {"repeated", "distinct", "unrelated"})
  for (int size : sizes) {
    const QByteArray kind(input);
    std::vector<QByteArray> left = makeLines(text, size);
    if (kind == "distinct")
      for (size_t i = 0; i < left.size(); ++i)
        left[i] += " //" + QByteArray::number(qulonglong(i));
    std::vector<QByteArray> right = left;
    std::mt19937 random(static_cast<unsigned>(size));
    const int edits = kind == "unrelated" ? 0 : size / 200;
    if (kind == "unrelated")
      std::reverse(right.begin(), right.end());
    for (int e = 0; e < edits; ++e) {
      const size_t at = random() % right.size();
      switch (random() % 3) {
      case 0: right.insert(right.begin() + long(at), "  // edit " + QByteArray::number(e)); break;
      case 1: right.erase(right.begin() + long(at)); break;
      default: right[at] = "  value = " + QByteArray::number(e) + ";"; break;
      }
    }
    const QString a = dir.filePath(QStringLiteral("left-%1").arg(size));
    const QString b = dir.filePath(QStringLiteral("right-%1").arg(size));
    const QByteArray leftText = join(left);
    {
      QFile fa(a), fb(b);
      if (!fa.open(QIODevice::WriteOnly) || !fb.open(QIODevice::WriteOnly))
        return 1;
      fa.write(leftText);
      fb.write(join(right));
    }
    double ours = 1e30;
    long changed = 0;
    TextDiff::Method method = TextDiff::None;
    for (int round = 0; round < 3; ++round) {
      QElapsedTimer timer;
      timer.start();
      const QStringList l = readLines(a), r = readLines(b);
      TextDiff diff;
      const QList<TextDiffChange> changes = diff.compare(l, r);
      ours = std::min(ours, timer.nsecsElapsed() / 1e6);
      method = diff.lastMethod();
      changed = 0;
      for (const TextDiffChange &c : changes) {
        if (c.kind != TextDiffChange::Inserted)
          changed += c.leftLast - c.leftFirst + 1;
        if (c.kind != TextDiffChange::Deleted)
          changed += c.rightLast - c.rightFirst + 1;
      }
    }
    const long ourPeak = selfPeakKiB();
    const Run plain = runDiff({a, b}, true);
    const Run minimal = runDiff({QStringLiteral("--minimal"), a, b}, true);
    printf("%10s %8d %8.1f | %10.1f %10ld %8.1f %6s | %10.1f %10ld %8.1f | %10.1f %10ld\n", input, size,
           leftText.size() / 1048576.0, ours, changed, ourPeak / 1024.0, method == TextDiff::Myers ? "myers" : "stone",
           plain.ms, plain.count, plain.peakKiB / 1024.0, minimal.ms, minimal.count);
    fflush(stdout);
  }
  printf("(our peak is the bench process's, growing with the largest file so far)\n");
  return 0;
}
