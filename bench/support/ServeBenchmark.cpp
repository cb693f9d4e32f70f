#include "ServeBenchmark.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>

const char *const ServeBenchmark::zephloadLabel = "zephload -serve (simulator, debug I/O)";
const char *const ServeBenchmark::qemuLabel = "qemu-system-arm -M mps2-an385 -semihosting";

ServeBenchmark::ServeBenchmark(const QString &programs, const QString &qemu, const QString &work, int times)
    : programFolder(programs), qemuProgram(qemu), workFolder(work), runs(times)
{
}

bool ServeBenchmark::findZephload(const char *benchmark)
{
  zephloadProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/zephload");
  if (QFileInfo(zephloadProgram).isExecutable())
    return true;
  std::fprintf(stderr, "%s: %s is missing\n", benchmark, qPrintable(zephloadProgram));
  return false;
}

ServeBenchmark::Run ServeBenchmark::timed(const QString &program, const QStringList &arguments,
                                          const QString &directory, const QString &input)
{
  QProcess p;
  p.setWorkingDirectory(directory);
  p.setStandardInputFile(input.isEmpty() ? QProcess::nullDevice() : input);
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

ServeBenchmark::Run ServeBenchmark::best(int times, const std::function<Run()> &once)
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

ServeBenchmark::Run ServeBenchmark::serve(const QString &name, const QString &project, const QString &input) const
{
  const QString solution = workFolder + QLatin1Char('/') + name + QStringLiteral(".kqp");
  QFile file(solution);
  if (!file.open(QIODevice::WriteOnly))
    return Run();
  file.write(QStringLiteral("<!DOCTYPE Sarnel_Project_File>\n"
                            "<solution Name=\"bench\" target=\"8\" version=\"2\">\n"
                            "  <project Name=\"%1\">\n"
                            "    <configuration Name=\"Common\" arm_architecture=\"v7M\" arm_core_type=\"Cortex-M3\"\n"
                            "      arm_endian=\"Little\" arm_fpu_type=\"None\" arm_instruction_set=\"Thumb\"\n"
                            "      project_type=\"Externally Built Executable\" external_build_file_name=\"%2\" />\n"
                            "  </project>\n"
                            "  <configuration Name=\"Release\" />\n"
                            "</solution>\n")
                 .arg(project, programFolder + QLatin1Char('/') + name + QStringLiteral("_debugio.elf"))
                 .toUtf8());
  file.close();
  const QStringList arguments = {QStringLiteral("-rootuserdir"), workFolder + QStringLiteral("/user"),
                                 QStringLiteral("-quiet"),       QStringLiteral("-target"),
                                 QStringLiteral("sim"),          QStringLiteral("-solution"),
                                 solution,                       QStringLiteral("-project"),
                                 project,                        QStringLiteral("-serve")};
  return best(runs, [&] { return timed(zephloadProgram, arguments, workFolder, input); });
}

ServeBenchmark::Run ServeBenchmark::semihosting(const QString &name, const QString &input) const
{
  const QStringList arguments = {QStringLiteral("-M"),         QStringLiteral("mps2-an385"),
                                 QStringLiteral("-cpu"),       QStringLiteral("cortex-m3"),
                                 QStringLiteral("-semihosting"), QStringLiteral("-nographic"),
                                 QStringLiteral("-monitor"),   QStringLiteral("none"),
                                 QStringLiteral("-serial"),    QStringLiteral("none"),
                                 QStringLiteral("-kernel"),
                                 programFolder + QLatin1Char('/') + name + QStringLiteral("_semihosting.elf")};
  return best(runs, [&] { return timed(qemuProgram, arguments, workFolder, input); });
}

void ServeBenchmark::printHeading(const QString &title, int times)
{
  std::printf("%s, end to end, best of %d\n\n", qPrintable(title), times);
  std::printf("%-44s %10s\n", "", "wall time");
}

void ServeBenchmark::printTime(const char *label, qint64 ms)
{
  std::printf("%-44s %7lld ms\n", label, ms);
}

void ServeBenchmark::printRatio(qint64 ours, qint64 theirs)
{
  std::printf("%-44s %10.2f\n", "ratio (zephload / qemu)", theirs > 0 ? double(ours) / double(theirs) : 0.0);
}
