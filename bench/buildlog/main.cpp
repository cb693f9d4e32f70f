// The IDE's build beside zephbuild on the same generated 200-file
// Cortex-M3 solution (bench_build --generate): each side builds a fresh
// copy from nothing and then once more with nothing to do, at the same job
// count; the IDE side runs the main window's build command with its build
// log and output window, as the Build key does.  Then the build log's event
// application at thousands of output lines and diagnostics: the total and
// the longest single drain.
//
//   bench_buildlog [files] [jobs]

#include "ARMProjectSystem.h"
#include "ARMSarnelEnvironmentSettings.h"
#include "BuildLog.h"
#include "BuildLogEvent.h"
#include "BuildLogEventQueue.h"
#include "BuildLogEvents.h"
#include "EnvironmentPropertyValue.h"
#include "GUIBuilder.h"
#include "ProjectElement.h"
#include "SystemMacros.h"
#include "TolmWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

class NoSaving : public EnvironmentSettings::SaveScheduler
{
public:
  void start(int, std::function<void()>) override {}
};

double seconds(qint64 ns) { return double(ns) / 1e9; }

qint64 zephbuildRun(const QString &zephbuild, const QString &dir, const QString &user, int jobs, bool *ok)
{
  QProcess p;
  p.setWorkingDirectory(dir);
  p.setProcessChannelMode(QProcess::MergedChannels);
  QElapsedTimer t;
  t.start();
  p.start(zephbuild, {"-rootuserdir", user, "-config", "Release", "-threadnum", QString::number(jobs), "bench.kqp"});
  p.waitForFinished(-1);
  const qint64 ns = t.nsecsElapsed();
  *ok = p.exitCode() == 0;
  if (!*ok)
    std::fprintf(stderr, "%s\n", p.readAll().constData());
  return ns;
}

} // namespace

int main(int argc, char **argv)
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  const int files = args.size() > 1 ? args[1].toInt() : 200;
  const int jobs = args.size() > 2 ? args[2].toInt() : std::min(8, QThread::idealThreadCount());
  const QString bin = QCoreApplication::applicationDirPath();
  const QString install = QDir::cleanPath(bin + "/..");
  QTemporaryDir base;
  const QString zdir = base.filePath("zephbuild"), idir = base.filePath("ide");
  for (const QString &dir : {zdir, idir})
    if (QProcess::execute(bin + "/bench_build", {"--generate", dir, QString::number(files)}) != 0) {
      std::fprintf(stderr, "bench_buildlog: bench_build --generate failed\n");
      return 1;
    }

  bool ok = true;
  const qint64 zFull = zephbuildRun(bin + "/zephbuild", zdir, base.filePath("zuser"), jobs, &ok);
  const qint64 zNop = zephbuildRun(bin + "/zephbuild", zdir, base.filePath("zuser"), jobs, &ok);
  if (!ok)
    return 1;

  EnvironmentSettings::setRootUserDirectory(base.filePath("iuser"));
  SystemMacros macros;
  defineTolmMacros(install);
  ARMSarnelEnvironmentSettings settings(new NoSaving);
  settings.setSaveEnabled(false);
  settings.defineSettings();
  settings.option("Environment/Build/Building Threads")->setValue(QString::number(jobs));
  GUIBuilder builder;
  if (!builder.load(bin + "/tolm.xml"))
    return 1;
  ARMProjectSystem system(QString(), {QString()}, false);
  system.openSolution(idir + "/bench.kqp", nullptr, nullptr, nullptr);
  auto *window = new TolmWindow(&builder, QString());
  createDockWindows(window);
  window->loadGUIConfiguration();
  window->makeConnections();
  window->setBuildConfiguration("Release");
  QElapsedTimer t;
  t.start();
  const bool built = window->build(0, false, false);
  const qint64 iFull = t.nsecsElapsed();
  t.restart();
  window->build(0, false, false);
  const qint64 iNop = t.nsecsElapsed();
  const int result = window->lastBuildResult();
  if (!built) {
    std::fprintf(stderr, "bench_buildlog: the IDE build failed\n");
    return 1;
  }

  std::printf("%d files, %d jobs, %d processors\n\n", files, jobs, QThread::idealThreadCount());
  std::printf("%-28s %10s %10s\n", "", "IDE", "zephbuild");
  std::printf("%-28s %9.2fs %9.2fs\n", "full build", seconds(iFull), seconds(zFull));
  std::printf("%-28s %9.2fs %9.2fs   (IDE result %d)\n\n", "nothing to do", seconds(iNop), seconds(zNop), result);

  // The log at thousands of lines: output lines and diagnostics queued in
  // drains of 100 as the builders' idle hook applies them.
  BuildLog *log = window->buildLog();
  log->clear();
  BuildLogEventQueue &queue = BuildLogEventQueue::global();
  const int lines = 20000;
  qint64 longest = 0, total = 0;
  auto *group = new BuildLogEvent;
  group->type = BuildLogEvent::BeginGroup;
  group->value = 0x14000;
  group->text = "Building 'bench'";
  queue.post(group);
  for (int i = 0; i < lines; i += 100) {
    for (int j = i; j < i + 100; ++j) {
      auto *e = new BuildLogEvent;
      e->parent = group;
      e->jobNumber = 1 + j % 8;
      if (j % 10 == 0) {
        e->type = BuildLogEvent::Result;
        e->result = std::make_unique<Bookmark>(QString("/src/f%1.c").arg(j), j % 300 + 1, 5,
                                               QString("warning: unused variable 'v%1'").arg(j), 3);
      } else {
        e->type = BuildLogEvent::PlainOutput;
        e->text = QString("arm-none-eabi-gcc -c f%1.c -o f%1.o -mcpu=cortex-m3 -mthumb -O2").arg(j);
      }
      queue.post(e);
    }
    QElapsedTimer d;
    d.start();
    processBuildLogEvents(false);
    const qint64 ns = d.nsecsElapsed();
    longest = std::max(longest, ns);
    total += ns;
  }
  discardBuildLogEvents();
  std::printf("build log, %d lines (%d diagnostics): %.3fs in all, longest drain of 100 %.1f ms, %d rows\n", lines,
              lines / 10, seconds(total), double(longest) / 1e6,
              log->topLevelItems().isEmpty() ? 0 : log->topLevelItems().first()->childCount());
  delete window;
  return 0;
}
