// bench_startup: sarnel started under an X server (Xvfb, with openbox when
// it is installed) to its first drawn frame, with the example solution
// named on the command line and without a solution: the median of the
// runs, the phases of the median run with the example, and the resident
// size once the frame is drawn, beside the figures of the last measurement
// and the goal.  sarnel writes the times of its phases and of its first
// frame to the file MORVALEN_STARTUP_REPORT names.
//
//   bench_startup [runs] [sarnel]
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

long long epochMicroseconds()
{
  return std::chrono::duration_cast<std::chrono::microseconds>(
           std::chrono::system_clock::now().time_since_epoch())
    .count();
}

struct Phase
{
  QString name;
  double startMs; // since the program was started
};

struct Run
{
  bool ok = false;
  QString problem;
  double frameMs = 0;
  long rssKb = 0;
  std::vector<Phase> phases;
};

// An X server of our own on a display number nobody uses.
class XServer
{
public:
  bool start()
  {
    for (int n = 140; n < 240; ++n) {
      if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) ||
          QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
        continue;
      display = QStringLiteral(":%1").arg(n);
      server.setStandardOutputFile(QProcess::nullDevice());
      server.setStandardErrorFile(QProcess::nullDevice());
      server.start(QStringLiteral("Xvfb"), {display, "-screen", "0", "1400x900x24", "-nolisten", "tcp"});
      if (!server.waitForStarted(5000))
        return false;
      for (int i = 0; i < 100 && server.state() == QProcess::Running; ++i) {
        if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
          return true;
        QThread::msleep(50);
      }
      server.kill();
      server.waitForFinished();
    }
    return false;
  }
  void startWindowManager(const QProcessEnvironment &env)
  {
    if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
      return;
    manager.setProcessEnvironment(env);
    manager.setStandardOutputFile(QProcess::nullDevice());
    manager.setStandardErrorFile(QProcess::nullDevice());
    manager.start(QStringLiteral("openbox"), {});
    manager.waitForStarted(5000);
    QThread::msleep(500);
    hasManager = manager.state() == QProcess::Running;
  }
  ~XServer()
  {
    for (QProcess *p : {&manager, &server})
      if (p->state() != QProcess::NotRunning) {
        p->terminate();
        if (!p->waitForFinished(3000)) {
          p->kill();
          p->waitForFinished();
        }
      }
  }
  QString display;
  bool hasManager = false;

private:
  QProcess server, manager;
};

Run runOnce(const QString &sarnel, const QStringList &arguments, QProcessEnvironment env, const QString &reportFile)
{
  Run run;
  QFile::remove(reportFile);
  env.insert(QStringLiteral("MORVALEN_STARTUP_REPORT"), reportFile);
  QProcess process;
  process.setProcessEnvironment(env);
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  const long long started = epochMicroseconds();
  process.start(sarnel, arguments);
  if (!process.waitForStarted(10000)) {
    run.problem = QStringLiteral("cannot start %1").arg(sarnel);
    return run;
  }
  if (!process.waitForFinished(120000)) {
    process.kill();
    process.waitForFinished();
    run.problem = QStringLiteral("no first frame within 120 s");
    return run;
  }
  QFile report(reportFile);
  if (!report.open(QIODevice::ReadOnly)) {
    run.problem = QStringLiteral("no start-up report (exit status %1)").arg(process.exitCode());
    return run;
  }
  for (const QByteArray &raw : report.readAll().split('\n')) {
    const QString line = QString::fromUtf8(raw);
    const QString kind = line.section(QLatin1Char(' '), 0, 0);
    const long long value = line.section(QLatin1Char(' '), 1, 1).toLongLong();
    if (kind == QLatin1String("phase"))
      run.phases.push_back({line.section(QLatin1Char(' '), 2), (value - started) / 1000.0});
    else if (kind == QLatin1String("frame")) {
      run.frameMs = (value - started) / 1000.0;
      run.ok = true;
    } else if (kind == QLatin1String("rss"))
      run.rssKb = long(value);
  }
  if (!run.ok)
    run.problem = QStringLiteral("the report has no first frame");
  return run;
}

// The runs sorted by their first frame; the median is in the middle.
std::vector<Run> measure(int runs, const QString &sarnel, const QStringList &arguments, const QProcessEnvironment &env,
                         const QString &reportFile, QString *problem)
{
  std::vector<Run> done;
  // The first start of a user directory makes its settings: not counted.
  runOnce(sarnel, arguments, env, reportFile);
  for (int i = 0; i < runs; ++i) {
    Run r = runOnce(sarnel, arguments, env, reportFile);
    if (!r.ok) {
      *problem = r.problem;
      return {};
    }
    done.push_back(r);
  }
  std::sort(done.begin(), done.end(), [](const Run &a, const Run &b) { return a.frameMs < b.frameMs; });
  return done;
}

void printPhases(const Run &run)
{
  for (size_t i = 0; i < run.phases.size(); ++i) {
    const double end = i + 1 < run.phases.size() ? run.phases[i + 1].startMs : run.frameMs;
    std::printf("    %8.1f  %7.1f  %s\n", run.phases[i].startMs, end - run.phases[i].startMs,
                run.phases[i].name.toUtf8().constData());
  }
  std::printf("    %8.1f           first frame drawn\n", run.frameMs);
}

} // namespace

int main(int argc, char **argv)
{
  QCoreApplication application(argc, argv);
  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
  const QString sarnel = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QCoreApplication::applicationDirPath() + "/sarnel";
  if (!QFileInfo(sarnel).isExecutable()) {
    std::fprintf(stderr, "bench_startup: error: %s is not an executable program\n", sarnel.toLocal8Bit().constData());
    return 1;
  }
  if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
    std::fprintf(stderr, "bench_startup: error: Xvfb is needed\n");
    return 1;
  }
  const QString sample = QFileInfo(sarnel).absolutePath() + "/../samples/hello";
  if (!QFileInfo::exists(sample + "/hello.kqp")) {
    std::fprintf(stderr, "bench_startup: error: the example is not at %s\n", sample.toLocal8Bit().constData());
    return 1;
  }
  QTemporaryDir work;
  if (!work.isValid() ||
      QProcess::execute(QStringLiteral("cp"), {"-r", sample, work.filePath(QStringLiteral("hello"))}) != 0) {
    std::fprintf(stderr, "bench_startup: error: cannot copy the example into a temporary folder\n");
    return 1;
  }
  XServer x;
  if (!x.start()) {
    std::fprintf(stderr, "bench_startup: error: cannot start Xvfb\n");
    return 1;
  }
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", x.display);
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("HOME", work.path());
  env.insert("XDG_RUNTIME_DIR", work.path());
  env.insert("MORVALEN_QUIT_WHEN_SHOWN", "1");
  env.insert("ASAN_OPTIONS", "detect_leaks=0");
  x.startWindowManager(env);

  struct Case
  {
    const char *title;
    QStringList arguments;
    double referenceMs;
  };
  const QString solution = work.filePath(QStringLiteral("hello/hello.kqp"));
  const Case cases[] = {
    {"with the example", {"-disable-launcher", "-rootuserdir", work.filePath("user-example"), solution}, 344},
    {"without a solution", {"-disable-launcher", "-rootuserdir", work.filePath("user-none")}, 282},
  };
  std::printf("sarnel start-up to the first drawn frame under Xvfb%s, median of %d runs\n",
              x.hasManager ? " with openbox" : "", runs);
  std::printf("  %-20s %10s %10s %12s\n", "", "sarnel ms", "last ms", "RSS MB");
  bool ok = true;
  std::vector<Run> example;
  for (const Case &c : cases) {
    QString problem;
    const std::vector<Run> done = measure(runs, sarnel, c.arguments, env, work.filePath("report.txt"), &problem);
    if (done.empty()) {
      std::fprintf(stderr, "bench_startup: error: %s: %s\n", c.title, problem.toLocal8Bit().constData());
      ok = false;
      continue;
    }
    const Run &median = done[done.size() / 2];
    std::printf("  %-20s %10.1f %10.1f %12.1f\n", c.title, median.frameMs, c.referenceMs, median.rssKb / 1024.0);
    if (example.empty())
      example = done;
  }
  std::printf("  goal: the example's window drawn within 500 ms, RSS at most 90 MB (last: 82 MB)\n");
  if (!example.empty()) {
    std::printf("  phases of the median run with the example (start ms, length ms):\n");
    printPhases(example[example.size() / 2]);
  }
  return ok ? 0 : 1;
}
