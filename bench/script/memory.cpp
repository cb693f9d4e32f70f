// script_memory_bench: the peak memory of long-running allocation loops, the
// engine (through jsrun) beside node and duk, each run as its own process;
// and the compile time of large switch statements.
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Run
{
  bool ok = false;
  double megabytes = 0;
  double milliseconds = 0;
};

// Runs the program on the file and measures the child's peak resident size.
Run measure(const char *program, const QString &file)
{
  Run r;
  if (!*program)
    return r;
  QElapsedTimer timer;
  timer.start();
  const QByteArray name = QFile::encodeName(file);
  const pid_t child = fork();
  if (child == 0) {
    if (FILE *null = std::fopen("/dev/null", "w"))
      dup2(fileno(null), 1);
    execl(program, program, name.constData(), static_cast<char *>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (child < 0 || wait4(child, &status, 0, &usage) != child)
    return r;
  r.milliseconds = timer.nsecsElapsed() / 1e6;
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  r.megabytes = usage.ru_maxrss / 1024.0;  // kilobytes on Linux
  return r;
}

QString column(const Run &r, bool time)
{
  if (!r.ok)
    return QStringLiteral("(failed)");
  return time ? QString::number(r.milliseconds, 'f', 0) + QStringLiteral(" ms")
              : QString::number(r.megabytes, 'f', 1) + QStringLiteral(" MB");
}

} // namespace

int main()
{
  QTemporaryDir dir;
  struct Loop
  {
    const char *name;
    QString source;
  } loops[] = {
      {"10M objects", QStringLiteral("for (var i = 0; i < 1e7; i++) { var o = {x: i}; }\n")},
      {"10M strings", QStringLiteral("for (var i = 0; i < 1e7; i++) { var s = 'item' + i; }\n")},
      {"10M arrays", QStringLiteral("for (var i = 0; i < 1e7; i++) { var a = [i, i + 1, 'x' + i]; }\n")},
      {"1M closures", QStringLiteral("var f; for (var i = 0; i < 1e6; i++) { f = function() { return i; }; }\n")},
      // Each text compiled anew: the codes go with their functions.
      {"200k evals", QStringLiteral("var f; for (var i = 0; i < 2e5; i++) { f = eval('(function() { return ' + i + '; })'); }\n")},
      {"200k Function", QStringLiteral("var f; for (var i = 0; i < 2e5; i++) { f = new Function('a', 'return a + ' + i); }\n")},
  };
  std::printf("Peak resident memory of each loop in its own process (goal for the engine: at most 64 MB)\n");
  std::printf("%-14s %14s %14s %14s %12s\n", "loop", "engine", "node", "duk", "engine time");
  for (const Loop &loop : loops) {
    const QString file = dir.filePath(QStringLiteral("loop.js"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return 1;
    f.write(loop.source.toUtf8());
    f.close();
    const Run ours = measure(SCRIPT_BENCH_JSRUN, file);
    const Run node = measure(SCRIPT_BENCH_NODE, file);
    const Run duk = measure(SCRIPT_BENCH_DUK, file);
    std::printf("%-14s %14s %14s %14s %12s\n", loop.name, qPrintable(column(ours, false)), qPrintable(column(node, false)),
                qPrintable(column(duk, false)), qPrintable(column(ours, true)));
  }

  // A switch of n cases: compiling it grows linearly with n.
  std::printf("\nCompile and run a switch of n cases (linear: four times the cases, about four times the time)\n");
  std::printf("%-14s %14s %14s\n", "cases", "engine", "node");
  for (int n : {10000, 20000, 40000}) {
    QString source = QStringLiteral("var x = %1, r; switch (x) {").arg(n - 1);
    for (int i = 0; i < n; i++)
      source += QStringLiteral("case %1: r = %1; break;").arg(i);
    source += QStringLiteral("}\n");
    const QString file = dir.filePath(QStringLiteral("switch.js"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return 1;
    f.write(source.toUtf8());
    f.close();
    std::printf("%-14d %14s %14s\n", n, qPrintable(column(measure(SCRIPT_BENCH_JSRUN, file), true)),
                qPrintable(column(measure(SCRIPT_BENCH_NODE, file), true)));
  }
  return 0;
}
