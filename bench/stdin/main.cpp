// Standard input benchmark: a Cortex-M3 program reads 2 MB of standard
// input (text lines, as a user pipes a file in) through fread and through
// getchar.  Run end to end by "zephload -serve" on the simulator (its debug
// I/O build) and by qemu-system-arm -M mps2-an385 -semihosting (its
// semihosting build), both with the same file as standard input.  Prints
// both wall times, best of a few runs, and checks both programs counted the
// same bytes and checksum as the host does.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

struct Run
{
  qint64 ms = -1;
  int status = -1;
  QByteArray out;
  QByteArray err;
};

Run timed(const QString &program, const QStringList &arguments, const QString &directory, const QString &input)
{
  QProcess p;
  p.setWorkingDirectory(directory);
  p.setStandardInputFile(input);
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

// 2 MiB of text lines of 3 to 12 words, the same every run.
QByteArray makeInput()
{
  static const char *const words[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"};
  QByteArray text;
  unsigned state = 12345;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return (state >> 16) & 0x7fff;
  };
  const int size = 2 * 1024 * 1024;
  while (text.size() < size) {
    const unsigned count = 3 + next() % 10;
    for (unsigned i = 0; i < count; ++i) {
      if (i)
        text += ' ';
      text += words[next() % 8];
    }
    text += '\n';
  }
  text.truncate(size);
  return text;
}

QByteArray expectedLine(const QByteArray &input)
{
  quint32 sum = 0;
  for (char c : input)
    sum = sum * 31u + quint8(c);
  char line[64];
  std::snprintf(line, sizeof line, "%lu bytes, checksum %08lx\n", (unsigned long)input.size(), (unsigned long)sum);
  return QByteArray(line);
}

bool compare(const char *title, const QString &way, int times, const QString &work, const QString &zephload,
             const QString &input, const QByteArray &expected)
{
  const QString programs = QStringLiteral(STDINBENCH_PROGRAMS "/");
  const QString solution = work + QLatin1Char('/') + way + QStringLiteral(".kqp");
  QFile file(solution);
  if (!file.open(QIODevice::WriteOnly))
    return false;
  file.write(QStringLiteral("<!DOCTYPE Sarnel_Project_File>\n"
                            "<solution Name=\"bench\" target=\"8\" version=\"2\">\n"
                            "  <project Name=\"reader\">\n"
                            "    <configuration Name=\"Common\" arm_architecture=\"v7M\" arm_core_type=\"Cortex-M3\"\n"
                            "      arm_endian=\"Little\" arm_fpu_type=\"None\" arm_instruction_set=\"Thumb\"\n"
                            "      project_type=\"Externally Built Executable\" external_build_file_name=\"%1\" />\n"
                            "  </project>\n"
                            "  <configuration Name=\"Release\" />\n"
                            "</solution>\n")
                 .arg(programs + way + QStringLiteral("_debugio.elf"))
                 .toUtf8());
  file.close();
  const QString user = work + QStringLiteral("/user");

  std::printf("%s, 2 MiB of text lines on standard input, end to end, best of %d\n\n", title, times);
  std::printf("%-44s %10s\n", "", "wall time");
  const Run ours = best(times, [&] {
    return timed(zephload, {QStringLiteral("-rootuserdir"), user, QStringLiteral("-quiet"), QStringLiteral("-target"),
                            QStringLiteral("sim"), QStringLiteral("-solution"), solution, QStringLiteral("-project"),
                            QStringLiteral("reader"), QStringLiteral("-serve")},
                 work, input);
  });
  if (ours.status != 0) {
    std::fprintf(stderr, "zephload failed (%d): %s\n", ours.status, ours.err.constData());
    return false;
  }
  std::printf("%-44s %7lld ms\n", "zephload -serve (simulator, debug I/O)", ours.ms);
  bool same = ours.out == expected;
  const QString qemu = QStringLiteral(STDINBENCH_QEMU);
  if (qemu.isEmpty()) {
    std::printf("%-44s %10s\n", "qemu-system-arm -M mps2-an385 -semihosting", "(not installed)");
  } else {
    const Run theirs = best(times, [&] {
      return timed(qemu,
                   {QStringLiteral("-M"), QStringLiteral("mps2-an385"), QStringLiteral("-cpu"), QStringLiteral("cortex-m3"),
                    QStringLiteral("-semihosting"), QStringLiteral("-nographic"), QStringLiteral("-monitor"),
                    QStringLiteral("none"), QStringLiteral("-serial"), QStringLiteral("none"), QStringLiteral("-kernel"),
                    programs + way + QStringLiteral("_semihosting.elf")},
                   work, input);
    });
    if (theirs.status != 0) {
      std::fprintf(stderr, "qemu failed (%d): %s\n", theirs.status, theirs.err.constData());
      return false;
    }
    std::printf("%-44s %7lld ms\n", "qemu-system-arm -M mps2-an385 -semihosting", theirs.ms);
    std::printf("%-44s %10.2f\n", "ratio (zephload / qemu)",
                theirs.ms > 0 ? double(ours.ms) / double(theirs.ms) : 0.0);
    if (theirs.out != expected) {
      std::printf("qemu printed: %s", theirs.out.constData());
      same = false;
    }
  }
  std::printf("\noutput %s: %s\n", same ? "as the host counts" : "DIFFERS", ours.out.constData());
  if (ours.out != expected)
    std::printf("the host counts: %s\n", expected.constData());
  return same;
}

} // namespace

int main(int argc, char **argv)
{
  QCoreApplication app(argc, argv);
  const QString zephload = QCoreApplication::applicationDirPath() + QStringLiteral("/zephload");
  const int times = argc > 1 ? std::atoi(argv[1]) : 3;
  if (!QFileInfo(zephload).isExecutable()) {
    std::fprintf(stderr, "stdin_bench: %s is missing\n", qPrintable(zephload));
    return 1;
  }
  QTemporaryDir work;
  const QString input = work.path() + QStringLiteral("/input.txt");
  const QByteArray text = makeInput();
  QFile file(input);
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
    return 1;
  file.close();
  const QByteArray expected = expectedLine(text);
  const bool blocks = compare("fread in 4 KiB blocks", QStringLiteral("fread"), times, work.path(), zephload, input,
                              expected);
  const bool characters = compare("getchar", QStringLiteral("getchar"), times, work.path(), zephload, input, expected);
  return blocks && characters ? 0 : 1;
}
