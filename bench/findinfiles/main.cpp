// Find in files over a large tree beside grep -rn with the same pattern.
// Usage: bench_findinfiles [pattern [folder...]]
// Default: "operator" over the libstdc++ headers and the newlib headers.
#include "FileSearch.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>

namespace {

struct Figure {
  double seconds = 0;
  long lines = 0;
};

Figure ours(const QString &pattern, int flags, const QStringList &folders) {
  FileSearch search;
  FindParameters p;
  p.findText = pattern;
  p.flags = flags;
  search.setParameters(p);
  Figure f;
  QElapsedTimer t;
  t.start();
  for (const QString &folder : folders)
    search.searchFolder(folder, true, [&](const FileSearchResult &r) { f.lines += r.matches.size(); });
  f.seconds = t.nsecsElapsed() / 1e9;
  return f;
}

Figure grep(const QStringList &options, const QString &pattern, const QStringList &folders) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("LC_ALL", "C");
  p.setProcessEnvironment(env);
  Figure f;
  QElapsedTimer t;
  t.start();
  p.start("grep", QStringList{"-R", "-n", "-I"} + options + QStringList{"-e", pattern, "--"} + folders);
  p.waitForStarted(-1);
  p.waitForFinished(-1);
  const QByteArray out = p.readAllStandardOutput();
  f.seconds = t.nsecsElapsed() / 1e9;
  f.lines = out.count('\n');
  return f;
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  const QString pattern = args.isEmpty() ? QStringLiteral("operator") : args.takeFirst();
  QStringList folders = args;
  if (folders.isEmpty()) {
    for (const QString &f : {QStringLiteral("/usr/include/c++"), QStringLiteral("/usr/include/newlib")})
      if (QDir(f).exists()) folders << f;
  }
  std::printf("find in files, pattern \"%s\" over %s\n", qPrintable(pattern), qPrintable(folders.join(' ')));
  std::printf("%-28s %10s %10s %10s %10s\n", "search", "ours (s)", "grep (s)", "ours lines", "grep lines");
  const struct {
    const char *name;
    int flags;
    QStringList grepOptions;
  } kinds[] = {
      {"plain, match case", FindParameters::MatchCase, {"-F"}},
      {"plain, ignore case", 0, {"-F", "-i"}},
      {"plain, whole word", FindParameters::MatchCase | FindParameters::WholeWord, {"-F", "-w"}},
      {"regexp", FindParameters::RegExp | FindParameters::MatchCase, {"-P"}},
  };
  for (const auto &k : kinds) {
    // Warm the page cache once, then take the better of three runs each.
    ours(pattern, k.flags, folders);
    Figure a, b;
    a.seconds = b.seconds = 1e9;
    for (int i = 0; i < 3; ++i) {
      const Figure x = ours(pattern, k.flags, folders);
      if (x.seconds < a.seconds) a = x;
      const Figure y = grep(k.grepOptions, pattern, folders);
      if (y.seconds < b.seconds) b = y;
    }
    std::printf("%-28s %10.3f %10.3f %10ld %10ld\n", k.name, a.seconds, b.seconds, a.lines, b.lines);
  }
  return 0;
}
