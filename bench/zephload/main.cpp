// zephload benchmark: the same Cortex-M3 programs run end to end, start-up
// included, by "zephload -serve" on the simulator (their debug I/O builds,
// from a solution whose project names them) and by qemu-system-arm
// -M mps2-an385 -semihosting (their semihosting builds): a CPU-bound one,
// and one that prints a line (the start-up cost).  Prints both wall times,
// the best of a few runs each, and checks that both printed the same.
#include "ServeBenchmark.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// One program's figures: ours, then the peer's; false when a run failed or
// the outputs differ.
bool compare(const char *title, const QString &name, int times, const ServeBenchmark &bench)
{
  ServeBenchmark::printHeading(QString::fromUtf8(title), times);
  const ServeBenchmark::Run ours = bench.serve(name, QStringLiteral("workload"));
  if (ours.status != 0) {
    std::fprintf(stderr, "zephload failed (%d): %s\n", ours.status, ours.err.constData());
    return false;
  }
  ServeBenchmark::printTime(ServeBenchmark::zephloadLabel, ours.ms);
  if (!bench.hasQemu()) {
    std::printf("%-44s %10s\n\n", ServeBenchmark::qemuLabel, "(not installed)");
    return true;
  }
  const ServeBenchmark::Run theirs = bench.semihosting(name);
  if (theirs.status != 0) {
    std::fprintf(stderr, "qemu failed (%d): %s\n", theirs.status, theirs.err.constData());
    return false;
  }
  ServeBenchmark::printTime(ServeBenchmark::qemuLabel, theirs.ms);
  ServeBenchmark::printRatio(ours.ms, theirs.ms);
  std::printf("\noutput %s:\n%s\n", ours.out == theirs.out ? "identical" : "DIFFERS", ours.out.constData());
  if (ours.out != theirs.out)
    std::printf("qemu printed:\n%s\n", theirs.out.constData());
  return ours.out == theirs.out;
}

} // namespace

int main(int argc, char **argv)
{
  QCoreApplication app(argc, argv);
  const int times = argc > 1 ? std::atoi(argv[1]) : 3;
  QTemporaryDir work;
  ServeBenchmark bench(QStringLiteral(ZEPHLOADBENCH_PROGRAMS), QStringLiteral(ZEPHLOADBENCH_QEMU), work.path(), times);
  if (!bench.findZephload("zephload_bench"))
    return 1;
  const bool cpuBound = compare("CPU-bound Cortex-M3 program (CRC-32 and a prime sieve, newlib, -O2)",
                                QStringLiteral("workload"), times, bench);
  const bool startUp =
      compare("Start-up: a Cortex-M3 program that prints one line (newlib, -O2)", QStringLiteral("hello"), times, bench);
  return cpuBound && startUp ? 0 : 1;
}
