// Debug step benchmark: a program with 200 locals and a 10,000-element
// array stopped in the IDE's main window on the simulator, with the
// locals, autos, globals and watch windows shown; each step over is timed
// from the command to the windows being up to date again (the median of
// the steps of a loop).  Beside it the same steps by gdb-multiarch under
// qemu-system-arm ("next" and "info locals").
#include "ARMSarnelEnvironmentSettings.h"
#include "AutosWindow.h"
#include "GUIBuilder.h"
#include "GlobalsWindow.h"
#include "GuiTestSupport.h"
#include "LocalsWindow.h"
#include "ProjectElement.h"
#include "ProjectSystem.h"
#include "SystemMacros.h"
#include "TolmMessageBox.h"
#include "TolmWindow.h"
#include "WatchWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace {

class NoSaving : public EnvironmentSettings::SaveScheduler
{
public:
  void start(int, std::function<void()>) override {}
};

void write(const QString &path, const QByteArray &text)
{
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(text);
}

QByteArray program()
{
  QByteArray text = "volatile int sink;\nint big[10000];\n\nint main(void)\n{\n";
  for (int i = 0; i < 200; ++i)
    text += "  volatile int v" + QByteArray::number(i) + " = " + QByteArray::number(i) + ";\n";
  text += "  for (int i = 0; i < 10000; ++i) {\n"
          "    big[i] = i + v0;\n"
          "    v1 += big[i];\n"
          "    sink = v1;\n"
          "  }\n"
          "  for (;;)\n"
          "    ;\n"
          "}\n";
  return text;
}

} // namespace

int main(int argc, char **argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  testApplication();
  Q_UNUSED(argc);
  Q_UNUSED(argv);
  SystemMacros macros;
  defineTolmMacros(MORVALEN_INSTALL_TREE);
  QTemporaryDir root;
  EnvironmentSettings::setRootUserDirectory(root.filePath("user"));
  ARMSarnelEnvironmentSettings settings(new NoSaving);
  settings.setSaveEnabled(false);
  settings.defineSettings();
  TolmMessageBox::setAnswerer([](TolmMessageBox &) { return int(TolmDialog::Yes); });
  GUIBuilder builder;
  if (!builder.load(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/tolm.xml"))) {
    std::fprintf(stderr, "debugstep_bench: no GUI description\n");
    return 1;
  }
  const QString dir = root.filePath("big");
  QDir().mkpath(dir);
  for (const char *name : {"vstartup.c", "vars.ld"})
    QFile::copy(QStringLiteral(DEBUGSTEP_PROGRAM_DIR "/") + name, dir + "/" + name);
  write(dir + "/big.c", program());
  QFile kqp(QStringLiteral(DEBUGSTEP_PROGRAM_DIR "/vars.kqp"));
  kqp.open(QIODevice::ReadOnly);
  QByteArray solution = kqp.readAll();
  solution.replace("vars.c", "big.c");
  write(dir + "/big.kqp", solution);

  auto *window = new TolmWindow(&builder, QString());
  createDockWindows(window);
  window->loadGUIConfiguration();
  window->makeConnections();
  window->openSolution(dir + "/big.kqp");
  ProjectElement *project = ProjectSystem::findProject(ProjectSystem::instance()->solution(), "vars");
  window->setActiveProject(project);
  window->setBuildConfiguration("Debug");
  ProjectSystem::instance()->setLocalValue(project, "build_toolchain_directory", "Common",
                                           MORVALEN_INSTALL_TREE "/gcc/arm-none-eabi/bin");
  const QString elf = ProjectSystem::instance()->outputFileName(project, "Debug", true);
  window->resize(1400, 900);
  window->show();
  window->setState(TolmWindow::Idle);
  window->debugStartActiveClicked();
  auto stopped = [window] { return window->state() == TolmWindow::Stopped; };
  if (!QTest::qWaitFor(stopped, 60000)) {
    std::fprintf(stderr, "debugstep_bench: the program did not stop at main\n");
    return 1;
  }
  WatchWindow *watch = nullptr;
  for (WatchWindow *w : window->findChildren<WatchWindow *>())
    if (w->actionName() == QLatin1String("Watch1Window"))
      watch = w;
  watch->addWatch("big[9999]");
  watch->addWatch("v199");
  // Every variable window shown (each in a place of its own).
  QList<DisplayWindow *> windows = {window->findChild<LocalsWindow *>(), window->findChild<AutosWindow *>(),
                                    window->findChild<GlobalsWindow *>(), watch};
  for (DisplayWindow *w : windows) {
    w->setFloating(true);
    w->resize(500, 400);
    w->show();
  }
  QCoreApplication::processEvents();
  // Into the loop.
  for (int i = 0; i < 202; ++i) {
    window->debugStepOverClicked();
    QTest::qWaitFor(stopped, 60000);
  }
  const int steps = 30;
  QList<double> times;
  for (int i = 0; i < steps; ++i) {
    QElapsedTimer clock;
    clock.start();
    window->debugStepOverClicked();
    if (!QTest::qWaitFor(stopped, 60000)) {
      std::fprintf(stderr, "debugstep_bench: a step did not stop\n");
      return 1;
    }
    for (DisplayWindow *w : windows)
      w->updateIfStale();
    times << clock.nsecsElapsed() / 1e6;
  }
  std::sort(times.begin(), times.end());
  int rows = 0;
  for (DisplayWindow *w : windows)
    rows += w->textLines().size();
  std::printf("step over with the variable windows open (%d rows shown): median %.2f ms, slowest %.2f ms "
              "(goal under 50 ms)\n",
              rows, times[steps / 2], times.last());
  window->debugStopClicked();
  delete window;

  // The peer: gdb-multiarch on the same program under qemu.
  QTcpServer port;
  port.listen(QHostAddress::LocalHost);
  const QString remote = QStringLiteral("127.0.0.1:%1").arg(port.serverPort());
  port.close();
  QProcess board;
  board.start("qemu-system-arm", {"-M", "mps2-an385", "-S", "-gdb", "tcp:" + remote, "-kernel", elf, "-nographic",
                                  "-monitor", "none", "-serial", "null"});
  if (!board.waitForStarted(10000)) {
    std::printf("gdb-multiarch under qemu-system-arm: not run (no qemu-system-arm)\n");
    return 0;
  }
  QProcess gdb;
  gdb.setProcessChannelMode(QProcess::MergedChannels);
  gdb.start("gdb-multiarch", {"-batch", "-nx", "-ex", "set $remote=\"" + remote + "\"", "-ex",
                              QStringLiteral("set $steps=%1").arg(steps), "-ex", "source " DEBUGSTEP_GDB_SCRIPT, elf});
  gdb.waitForFinished(300000);
  board.kill();
  board.waitForFinished(5000);
  const QString out = QString::fromUtf8(gdb.readAll());
  const int at = int(out.indexOf("gdb-step-ms "));
  if (at < 0)
    std::printf("gdb-multiarch under qemu-system-arm: no figure\n%s", qPrintable(out));
  else
    std::printf("gdb-multiarch next + info locals under qemu-system-arm: median %s ms\n",
                qPrintable(out.mid(at + 12).section('\n', 0, 0)));
  return 0;
}
