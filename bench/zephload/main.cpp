// zephload benchmark: the same Cortex-M3 programs run end to end, start-up
// included, by "zephload -serve" on the simulator (their debug I/O builds,
// from a solution whose project names them) and by qemu-system-arm
// -M mps2-an385 -semihosting (their semihosting builds): a CPU-bound one,
// and one that prints a line (the start-up cost).  Prints both wall times,
// the best of a few runs each, and checks that both printed the same.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

struct Run
{
  qint64 ms = -1;
  int status = -1;
  QByteArray out;
  QByteArray err;
};

Run timed(const QString &program, const QStringList &arguments, const QString &directory)
{
  QProcess p;
  p.setWorkingDirectory(directory);
  p.setStandardInputFile(QProcess::nullDevice());
  QElapsedTimer clock;
  clock.start();
  p.start(program, arguments);
  Run run;
  if (!p.waitForStarted(10000))
    return run;
  p.waitForFinished(-1);
  run.ms = clock.elapsed();
  run.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  run.out = p.readAllStandardOutput();
  run.err = p.readAllStandardError();
  return run;
}

Run best(int times, const std::function<Run()> &once)
{
  Run fastest;
  for (int i = 0; i < times; ++i) {
    Run r = once();
    if (r.status != 0)
      return r;
    if (fastest.ms < 0 || r.ms < fastest.ms)
      fastest = r;
  }
  return fastest;
}

// One program's figures: ours, then the peer's; false when a run failed or
// the outputs differ.
bool compare(const char *title, const QString &name, int times, const QString &work, const QString &zephload)
{
  const QString programs = QStringLiteral(ZEPHLOADBENCH_PROGRAMS "/");
  const QString solution = work + QLatin1Char('/') + name + QStringLiteral(".kqp");
  QFile file(solution);
  if (!file.open(QIODevice::WriteOnly))
    return false;
  file.write(QStringLiteral("<!DOCTYPE Sarnel_Project_File>\n"
                            "<solution Name=\"bench\" target=\"8\" version=\"2\">\n"
                            "  <project Name=\"workload\">\n"
                            "    <configuration Name=\"Common\" arm_architecture=\"v7M\" arm_core_type=\"Cortex-M3\"\n"
                            "      arm_endian=\"Little\" arm_fpu_type=\"None\" arm_instruction_set=\"Thumb\"\n"
                            "      project_type=\"Externally Built Executable\" external_build_file_name=\"%1\" />\n"
                            "  </project>\n"
                            "  <configuration Name=\"Release\" />\n"
                            "</solution>\n")
                 .arg(programs + name + QStringLiteral("_debugio.elf"))
                 .toUtf8());
  file.close();
  const QString user = work + QStringLiteral("/user");

  std::printf("%s, end to end, best of %d\n\n", title, times);
  std::printf("%-44s %10s\n", "", "wall time");
  const Run ours = best(times, [&] {
    return timed(zephload, {QStringLiteral("-rootuserdir"), user, QStringLiteral("-quiet"), QStringLiteral("-target"),
                            QStringLiteral("sim"), QStringLiteral("-solution"), solution, QStringLiteral("-project"),
                            QStringLiteral("workload"), QStringLiteral("-serve")},
                 work);
  });
  if (ours.status != 0) {
    std::fprintf(stderr, "zephload failed (%d): %s\n", ours.status, ours.err.constData());
    return false;
  }
  std::printf("%-44s %7lld ms\n", "zephload -serve (simulator, debug I/O)", ours.ms);
  const QString qemu = QStringLiteral(ZEPHLOADBENCH_QEMU);
  if (qemu.isEmpty()) {
    std::printf("%-44s %10s\n\n", "qemu-system-arm -M mps2-an385 -semihosting", "(not installed)");
    return true;
  }
  const Run theirs = best(times, [&] {
    return timed(qemu,
                 {QStringLiteral("-M"), QStringLiteral("mps2-an385"), QStringLiteral("-cpu"), QStringLiteral("cortex-m3"),
                  QStringLiteral("-semihosting"), QStringLiteral("-nographic"), QStringLiteral("-monitor"),
                  QStringLiteral("none"), QStringLiteral("-serial"), QStringLiteral("none"), QStringLiteral("-kernel"),
                  programs + name + QStringLiteral("_semihosting.elf")},
                 work);
  });
  if (theirs.status != 0) {
    std::fprintf(stderr, "qemu failed (%d): %s\n", theirs.status, theirs.err.constData());
    return false;
  }
  std::printf("%-44s %7lld ms\n", "qemu-system-arm -M mps2-an385 -semihosting", theirs.ms);
  std::printf("%-44s %10.2f\n", "ratio (zephload / qemu)", theirs.ms > 0 ? double(ours.ms) / double(theirs.ms) : 0.0);
  std::printf("\noutput %s:\n%s\n", ours.out == theirs.out ? "identical" : "DIFFERS", ours.out.constData());
  if (ours.out != theirs.out)
    std::printf("qemu printed:\n%s\n", theirs.out.constData());
  return ours.out == theirs.out;
}

} // namespace

int main(int argc, char **argv)
{
  QCoreApplication app(argc, argv);
  const QString bin = QCoreApplication::applicationDirPath();
  const QString zephload = bin + QStringLiteral("/zephload");
  const int times = argc > 1 ? std::atoi(argv[1]) : 3;
  if (!QFileInfo(zephload).isExecutable()) {
    std::fprintf(stderr, "zephload_bench: %s is missing\n", qPrintable(zephload));
    return 1;
  }
  QTemporaryDir work;
  const bool cpuBound = compare("CPU-bound Cortex-M3 program (CRC-32 and a prime sieve, newlib, -O2)",
                                QStringLiteral("workload"), times, work.path(), zephload);
  const bool startUp = compare("Start-up: a Cortex-M3 program that prints one line (newlib, -O2)",
                               QStringLiteral("hello"), times, work.path(), zephload);
  return cpuBound && startUp ? 0 : 1;
}
