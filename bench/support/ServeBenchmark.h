#pragma once

// What the benchmarks of served programs share: a Cortex-M3 program built
// twice from one source, for debug I/O and for semihosting, run end to end
// by "zephload -serve" on the simulator (from a solution whose project
// names the debug I/O build) and by qemu-system-arm -M mps2-an385
// -semihosting, each the best of a few runs, their wall times printed side
// by side.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class ServeBenchmark
{
public:
  struct Run
  {
    qint64 ms = -1;
    int status = -1;
    QByteArray out;
    QByteArray err;
  };

  // programs: the folder of the builds, name_debugio.elf and
  // name_semihosting.elf; qemu: qemu-system-arm, empty when not installed;
  // work: a folder for the solutions and zephload's user data.
  ServeBenchmark(const QString &programs, const QString &qemu, const QString &work, int times);

  // zephload beside the running program; false, with a message naming
  // the benchmark, when it is missing.
  bool findZephload(const char *benchmark);
  bool hasQemu() const { return !qemuProgram.isEmpty(); }

  // One run of the program, its standard input the file (the null device
  // when empty), timed from start to exit.
  static Run timed(const QString &program, const QStringList &arguments, const QString &directory,
                   const QString &input = QString());
  // The fastest of the runs; the first failed run instead, if one fails.
  static Run best(int times, const std::function<Run()> &once);

  // The debug I/O build of name, served by zephload as the project of a
  // solution; a status of -1 when the solution cannot be written.
  Run serve(const QString &name, const QString &project, const QString &input = QString()) const;
  // The semihosting build of name under qemu.
  Run semihosting(const QString &name, const QString &input = QString()) const;

  // The lines of the side-by-side table.
  static void printHeading(const QString &title, int times);
  static void printTime(const char *label, qint64 ms);
  static void printRatio(qint64 ours, qint64 theirs);
  static const char *const zephloadLabel;
  static const char *const qemuLabel;

private:
  QString programFolder;
  QString qemuProgram;
  QString workFolder;
  QString zephloadProgram;
  int runs;
};
