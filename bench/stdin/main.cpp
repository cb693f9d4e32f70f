// Standard input benchmark: a Cortex-M3 program reads 2 MB of standard
// input (text lines, as a user pipes a file in) through fread and through
// getchar.  Run end to end by "zephload -serve" on the simulator (its debug
// I/O build) and by qemu-system-arm -M mps2-an385 -semihosting (its
// semihosting build), both with the same file as standard input.  Prints
// both wall times, best of a few runs, and checks both programs counted the
// same bytes and checksum as the host does.
#include "ServeBenchmark.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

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

bool compare(const char *title, const QString &way, int times, const ServeBenchmark &bench, const QString &input,
             const QByteArray &expected)
{
  ServeBenchmark::printHeading(QString::fromUtf8(title) + QStringLiteral(", 2 MiB of text lines on standard input"),
                               times);
  const ServeBenchmark::Run ours = bench.serve(way, QStringLiteral("reader"), input);
  if (ours.status != 0) {
    std::fprintf(stderr, "zephload failed (%d): %s\n", ours.status, ours.err.constData());
    return false;
  }
  ServeBenchmark::printTime(ServeBenchmark::zephloadLabel, ours.ms);
  bool same = ours.out == expected;
  if (!bench.hasQemu()) {
    std::printf("%-44s %10s\n", ServeBenchmark::qemuLabel, "(not installed)");
  } else {
    const ServeBenchmark::Run theirs = bench.semihosting(way, input);
    if (theirs.status != 0) {
      std::fprintf(stderr, "qemu failed (%d): %s\n", theirs.status, theirs.err.constData());
      return false;
    }
    ServeBenchmark::printTime(ServeBenchmark::qemuLabel, theirs.ms);
    ServeBenchmark::printRatio(ours.ms, theirs.ms);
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
  const int times = argc > 1 ? std::atoi(argv[1]) : 3;
  QTemporaryDir work;
  ServeBenchmark bench(QStringLiteral(STDINBENCH_PROGRAMS), QStringLiteral(STDINBENCH_QEMU), work.path(), times);
  if (!bench.findZephload("stdin_bench"))
    return 1;
  const QString input = work.path() + QStringLiteral("/input.txt");
  const QByteArray text = makeInput();
  QFile file(input);
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
    return 1;
  file.close();
  const QByteArray expected = expectedLine(text);
  const bool blocks = compare("fread in 4 KiB blocks", QStringLiteral("fread"), times, bench, input, expected);
  const bool characters = compare("getchar", QStringLiteral("getchar"), times, bench, input, expected);
  return blocks && characters ? 0 : 1;
}
