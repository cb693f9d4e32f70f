// bench_forth: times the Pellisk interpreter against gforth on the same
// Forth files (recursive calls, a sieve, nested DO loops, loops with
// literals and logic words in their bodies) and checks that both print the
// same result.  The figures are processor time, the best of the repeats,
// so that other work on the machine counts as little as it can.
#include "ForthInterpreter.h"
#include "PelliskMessageInterface.h"

#include <QDir>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <sys/time.h>

namespace {

// Processor time, user and system together: the kernel may count a tick
// of either as the other.
double cpuMilliseconds(int who)
{
  rusage usage{};
  getrusage(who, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

class Collect : public PelliskMessageInterface
{
public:
  void printOutput(const QString &text) override { output += text; }
  void printError(const QString &text) override { output += QStringLiteral("error: ") + text + QLatin1Char('\n'); }
  void printMessage(const MessageLocation &, const QString &text) override { output += text + QLatin1Char('\n'); }
  QString output;
};

// One run of the file through a fresh interpreter: milliseconds, output.
double oursMilliseconds(const QString &file, QString &output)
{
  const double before = cpuMilliseconds(RUSAGE_SELF);
  Collect messages;
  ForthInterpreter forth;
  forth.messages = &messages;
  forth.registerWords();
  ForthInterpreter::FileResult r = forth.openFile(file, "r");
  if (r.ior != 0) {
    output = QStringLiteral("(cannot open)");
    return 0;
  }
  try {
    forth.includeFile(r.id);
  } catch (const ForthException &e) {
    messages.printError(e.errorText());
  }
  output = messages.output.trimmed();
  return cpuMilliseconds(RUSAGE_SELF) - before;
}

// One run of gforth on the file (its start-up included): milliseconds.
double gforthMilliseconds(const QString &gforth, const QStringList &arguments, QString &output)
{
  const double before = cpuMilliseconds(RUSAGE_CHILDREN);
  QProcess p;
  p.start(gforth, arguments);
  const bool ok = p.waitForFinished(300000) && p.exitCode() == 0;
  const double ms = cpuMilliseconds(RUSAGE_CHILDREN) - before;
  output = ok ? QString::fromLatin1(p.readAllStandardOutput()).trimmed() : QStringLiteral("(failed)");
  return ms;
}

} // namespace

int main(int argc, char **argv)
{
  int repeats = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5;
  repeats = std::max(repeats, 1);
  const QString gforth = QStringLiteral(FORTH_BENCH_GFORTH);
  const QDir dir(QStringLiteral(FORTH_BENCH_PROGRAMS));
  // gforth's own start-up, taken off its figures.
  QString ignored;
  double startup = 1e300;
  if (!gforth.isEmpty())
    for (int i = 0; i < repeats; ++i)
      startup = std::min(startup, gforthMilliseconds(gforth, {QStringLiteral("-e"), QStringLiteral("bye")}, ignored));
  std::printf("%-10s %12s %12s %8s  %s\n", "program", "pellisk ms", "gforth ms", "ratio", "results");
  int worse = 0;
  for (const QString &name : dir.entryList({QStringLiteral("*.fs")}, QDir::Files, QDir::Name)) {
    const QString file = dir.filePath(name);
    QString ours, theirs = QStringLiteral("(no gforth)");
    double best = 1e300, reference = 1e300;
    // Turn about, so that both meet the same load on the machine.
    for (int i = 0; i < repeats; ++i) {
      best = std::min(best, oursMilliseconds(file, ours));
      if (!gforth.isEmpty())
        reference = std::min(reference, gforthMilliseconds(gforth, {file, QStringLiteral("-e"), QStringLiteral("bye")}, theirs) - startup);
    }
    const double ratio = reference > 0 && reference < 1e300 ? best / reference : 0;
    const bool same = ours == theirs;
    if (ratio > 2 || !same)
      ++worse;
    std::printf("%-10s %12.1f %12.1f %7.1fx  %s%s%s\n", qPrintable(name), best, reference, ratio, qPrintable(ours),
                same ? " (same)" : " / gforth: ", same ? "" : qPrintable(theirs));
  }
  std::printf("gforth start-up %.1f ms (not counted); goal: within 2x of gforth\n", startup);
  return worse ? 1 : 0;
}
