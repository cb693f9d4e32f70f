// bench_ide: the time from starting sarnel to its shown main window (the
// program ends as soon as its frame is shown), beside an empty Qt Widgets
// window's, best and median of the runs.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double run(const QString &program, const QStringList &arguments, const QProcessEnvironment &env)
{
  QProcess process;
  process.setProcessEnvironment(env);
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  QElapsedTimer timer;
  timer.start();
  process.start(program, arguments);
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    return -1;
  }
  return timer.nsecsElapsed() / 1e6;
}

struct Figures
{
  double best, median;
};

Figures measure(const QString &program, const QStringList &arguments, const QProcessEnvironment &env, int runs)
{
  std::vector<double> times;
  for (int i = 0; i < runs; ++i)
    times.push_back(run(program, arguments, env));
  std::sort(times.begin(), times.end());
  return {times.front(), times[times.size() / 2]};
}

} // namespace

int main(int argc, char **argv)
{
  QCoreApplication application(argc, argv);
  const QString bin = QCoreApplication::applicationDirPath();
  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
  QTemporaryDir home;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("MORVALEN_QUIT_WHEN_SHOWN", "1");
  env.insert("MORVALEN_ROOT_USER_DIR", home.filePath("user"));
  env.insert("XDG_RUNTIME_DIR", home.path());
  // The first start makes the user's settings; it is not counted.
  run(bin + "/sarnel", {"-disable-launcher"}, env);
  const Figures ide = measure(bin + "/sarnel", {"-disable-launcher"}, env, runs);
  const Figures empty = measure(bin + "/bench_ide_empty_window", {}, env, runs);
  std::printf("start-up to a shown main window, %d runs (best / median, ms)\n", runs);
  std::printf("  sarnel                 %8.1f / %8.1f\n", ide.best, ide.median);
  std::printf("  empty Qt Widgets window %7.1f / %8.1f\n", empty.best, empty.median);
  std::printf("  sarnel less the empty window: %.1f ms (goal: start-up within 1500 ms)\n", ide.best - empty.best);
  return ide.best >= 0 && empty.best >= 0 ? 0 : 1;
}
