// Reads every header of newlib and of libstdc++ (Debian's ARM packages) with
// the source browser's lexer and declaration parser, and prints the time
// beside Universal Ctags on the same files.  Run on demand:
// bench_sourcebrowser [runs]

#include "DocGenSourceBrowserCParser.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
  return std::chrono::duration<double>(Clock::now() - start).count();
}

QStringList headers(const QString &directory, bool anyName)
{
  QStringList files;
  QDirIterator it(directory, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString f = it.next();
    if (anyName || f.endsWith(QLatin1String(".h")))
      files << f;
  }
  files.sort();
  return files;
}

struct Result
{
  double seconds = 1e30;
  long objects = 0;
};

Result ours(const QStringList &files, int runs)
{
  Result best;
  // Read the files once: both sides get them from the page cache.
  QList<QString> texts;
  for (const QString &f : files) {
    QFile file(f);
    file.open(QIODevice::ReadOnly);
    texts << QString::fromUtf8(file.readAll());
  }
  for (int r = 0; r < runs; ++r) {
    const auto start = Clock::now();
    long objects = 0;
    for (int i = 0; i < files.size(); ++i) {
      SourceBrowserContainer root;
      DocGenSourceBrowserCParser parser(&root, nullptr);
      QFile file(files[i]);
      file.open(QIODevice::ReadOnly);
      parser.setText(QString::fromUtf8(file.readAll()));
      parser.parseFile(files[i], {});
      objects += root.functionsList().size() + root.variablesList().size() + root.macrosList().size() +
                 root.classesList().size() + root.structsList().size();
    }
    const double s = secondsSince(start);
    if (s < best.seconds)
      best = {s, objects};
  }
  return best;
}

double ctags(const QString &list, const QString &output, const char *language, int runs)
{
  double best = 1e30;
  const QByteArray command = QByteArray("ctags --output-format=json --fields=+nK ") +
                             (QByteArray(language) == "C" ? "--kinds-c=+p" : "--kinds-c++=+p") +
                             " --language-force=" + language + " -f " + output.toUtf8() + " -L " + list.toUtf8();
  for (int r = 0; r < runs; ++r) {
    QFile::remove(output);
    const auto start = Clock::now();
    if (system(command.constData()) != 0) {
      fprintf(stderr, "error: ctags failed\n");
      return -1;
    }
    best = qMin(best, secondsSince(start));
  }
  return best;
}

} // namespace

int main(int argc, char **argv)
{
  const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 3;
  QString libstdcxx;
  for (const QString &v : QDir(QStringLiteral("/usr/lib/arm-none-eabi/include/c++")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    libstdcxx = QStringLiteral("/usr/lib/arm-none-eabi/include/c++/") + v;
  QStringList newlib;
  for (const QString &f : headers(QStringLiteral("/usr/lib/arm-none-eabi/include"), false))
    if (!f.contains(QLatin1String("/c++/")))
      newlib << f;
  const QStringList cxx = libstdcxx.isEmpty() ? QStringList() : headers(libstdcxx, true);
  QTemporaryDir work;
  struct Set
  {
    const char *name;
    const char *language;
    QStringList files;
  } sets[] = {{"newlib", "C", newlib}, {"libstdc++", "C++", cxx}};
  printf("%-10s %6s %9s %12s %12s\n", "headers", "files", "MB", "ours (s)", "ctags (s)");
  for (const Set &set : sets) {
    qint64 bytes = 0;
    for (const QString &f : set.files)
      bytes += QFileInfo(f).size();
    const QString list = work.path() + QLatin1Char('/') + QString::fromLatin1(set.name) + QStringLiteral(".list");
    QFile out(list);
    out.open(QIODevice::WriteOnly);
    out.write(set.files.join(QLatin1Char('\n')).toUtf8() + '\n');
    out.close();
    const Result r = ours(set.files, runs);
    const double peer = ctags(list, work.path() + QStringLiteral("/tags"), set.language, runs);
    printf("%-10s %6lld %9.1f %12.3f %12.3f   (%ld objects)\n", set.name, (long long)set.files.size(),
           bytes / 1048576.0, r.seconds, peer, r.objects);
  }
  return 0;
}
