// The shipped GUI description read as the IDE reads it, the frame built
// from it, the single-instance channel between two programs, and the
// installed sarnel started as a user starts it.
#include "CrashDump.h"
#include "GUIBuilder.h"
#include "IdeTestSupport.h"
#include "ProductIdentity.h"
#include "TolmAction.h"
#include "TolmApplication.h"
#include "TolmDockWindow.h"
#include "TolmWindow.h"

#include <QDirIterator>
#include <QDomDocument>
#include <QRegularExpression>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenuBar>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

namespace {

QStringList caught;
void catchWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
  if (type == QtWarningMsg || type == QtCriticalMsg)
    caught << text;
}

} // namespace

TEST(ShippedDescription, BuildsTheFrameWithoutAWarningAndEveryCommandHasItsText)
{
  testApplication();
  GUIBuilder builder;
  ASSERT_TRUE(builder.load(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/tolm.xml")));
  caught.clear();
  QtMessageHandler previous = qInstallMessageHandler(catchWarnings);
  auto *window = new TolmWindow(&builder, QString());
  createDockWindows(window);
  window->loadGUIConfiguration();
  window->makeConnections();
  qInstallMessageHandler(previous);
  EXPECT_TRUE(caught.isEmpty()) << caught.join("\n").toStdString();

  // Every command the menus and tool bars hold has a text, and every
  // command of the frame is placed somewhere.
  QStringList menus;
  for (QAction *a : window->menuBar()->actions())
    menus << a->text().trimmed();
  EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&Search", "&View", "&Project", "&Build", "&Debug", "&Tools",
                                "&Window", "&Help"}));
  // The connected target's commands take its name, none while no target
  // is connected; until then they are hidden, never a blank entry.
  const QStringList namedByTheConnectedTarget = {"TargetDisconnectConnected", "TargetReconnectConnected",
                                                 "TargetResetConnected"};
  QStringList untexted;
  int placed = 0;
  for (TolmAction *action : window->findChildren<TolmAction *>()) {
    if (action->associatedObjects().isEmpty())
      continue;
    ++placed;
    if (action->text().isEmpty() && (action->isVisible() || !namedByTheConnectedTarget.contains(action->objectName())))
      untexted << action->objectName();
  }
  EXPECT_GT(placed, 100);
  EXPECT_TRUE(untexted.isEmpty()) << untexted.join(", ").toStdString();
  // So has every command of the table that only context menus, the keyboard
  // map or key bindings reach; the window menu's numbered entries and the
  // Targets window's commands take their texts from what they stand for.
  const QStringList namedAtRunTime = {"TargetConnectSelected", "TargetDisconnectConnected",
                                      "TargetReconnectConnected", "TargetResetConnected"};
  QStringList unnamed;
  for (TolmAction *action : window->findChildren<TolmAction *>())
    if (action->text().isEmpty() && !action->objectName().startsWith('(') &&
        !namedAtRunTime.contains(action->objectName()))
      unnamed << action->objectName();
  EXPECT_TRUE(unnamed.isEmpty()) << unnamed.size() << ": " << unnamed.join(", ").toStdString();
  EXPECT_EQ(window->toolBars().size(), 4); // and the perspective selector
  // The macros of the message texts are expanded.
  auto *exit = qobject_cast<QAction *>(GUIBuilder::findObject("FileExit"));
  ASSERT_NE(exit, nullptr);
  EXPECT_EQ(exit->statusTip(), "Exit Sarnel");
  EXPECT_TRUE(exit->isEnabled());
  EXPECT_EQ(exit->shortcut(), QKeySequence("Alt+F4"));
  // The dock windows and their registered names.
  EXPECT_NE(window->dockWindow("Project"), nullptr);
  EXPECT_NE(window->dockWindow("Watch4"), nullptr);
  EXPECT_NE(window->dockWindow("TraceWindow"), nullptr);
  // With the help contents, the help browser, the debug terminal, the
  // Targets window and the ETM window.
  EXPECT_EQ(window->findChildren<TolmDockWindow *>().size(), 54);
  EXPECT_NE(window->dockWindow("TargetWindow"), nullptr);
  EXPECT_NE(window->findChild<TolmDockWindow *>("DebugTerminalWindow"), nullptr);
  window->show();
  QTest::qWait(50);
  window->grab().save(screensDirectory() + "/sarnel-frame-offscreen.png");
  delete window;
}

TEST(SingleInstance, ASecondSarnelHandsItsFileToTheFirstAndEnds)
{
  testApplication();
  QTemporaryDir home;
  QDir().mkpath(home.filePath("run"));
  QFile::setPermissions(home.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("XDG_RUNTIME_DIR", home.filePath("run").toLocal8Bit());
  // This test process plays the running instance: it listens on the
  // channel of this user, product and version.
  QLocalServer::removeServer(TolmApplication::instanceChannelName());
  auto *server = qobject_cast<TolmApplication *>(QCoreApplication::instance());
  std::unique_ptr<QLocalServer> listener;
  QStringList received;
  // The test application is a plain QApplication: listen as the IDE does.
  listener.reset(new QLocalServer);
  listener->setSocketOptions(QLocalServer::UserAccessOption);
  ASSERT_TRUE(listener->listen(TolmApplication::instanceChannelName()));
  (void)server;
  QObject::connect(listener.get(), &QLocalServer::newConnection, [&] {
    QLocalSocket *socket = listener->nextPendingConnection();
    QObject::connect(socket, &QLocalSocket::readyRead, [&, socket] {
      QByteArray data = socket->readAll();
      if (data.size() >= 4)
        received << QString::fromUtf8(data.mid(4));
      socket->disconnectFromServer();
    });
  });
  // Only this user may connect.
  struct stat info;
  const QString path = listener->fullServerName();
  ASSERT_EQ(stat(path.toLocal8Bit().constData(), &info), 0) << path;
  EXPECT_EQ(info.st_mode & 0077, 0u) << std::oct << info.st_mode;

  QProcess second;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("MORVALEN_ROOT_USER_DIR", home.filePath("user"));
  env.insert("XDG_CONFIG_HOME", home.filePath("config"));
  env.insert("XDG_RUNTIME_DIR", home.filePath("run"));
  second.setProcessEnvironment(env);
  second.setWorkingDirectory(home.path());
  second.setProcessChannelMode(QProcess::MergedChannels);
  second.start(installedProgram("sarnel"), {"-disable-launcher", "notes.txt"});
  ASSERT_TRUE(second.waitForStarted());
  for (int i = 0; i < 600 && second.state() != QProcess::NotRunning; ++i)
    QTest::qWait(50);
  ASSERT_EQ(second.state(), QProcess::NotRunning) << second.readAll().toStdString();
  EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
  ASSERT_EQ(received.size(), 1);
  EXPECT_EQ(received[0], QDir(home.path()).absoluteFilePath("notes.txt"));
  listener->close();
}

TEST(SingleInstance, TheRunningInstanceTakesTheMessage)
{
  testApplication();
  // The installed program listens; a second one sends its file and ends.
  QTemporaryDir home;
  QDir().mkpath(home.filePath("run"));
  QFile::setPermissions(home.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("XDG_RUNTIME_DIR", home.filePath("run").toLocal8Bit());
  QProcess first;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("MORVALEN_ROOT_USER_DIR", home.filePath("user"));
  env.insert("XDG_CONFIG_HOME", home.filePath("config"));
  env.insert("MORVALEN_ANSWER_MESSAGE_BOXES", "1");
  env.insert("XDG_RUNTIME_DIR", home.filePath("run"));
  first.setProcessEnvironment(env);
  first.setProcessChannelMode(QProcess::MergedChannels);
  QLocalServer::removeServer(TolmApplication::instanceChannelName());
  first.start(installedProgram("sarnel"), {"-disable-launcher"});
  ASSERT_TRUE(first.waitForStarted());
  // Wait until it listens.
  bool listening = false;
  for (int i = 0; i < 600 && !listening; ++i) {
    QLocalSocket probe;
    probe.connectToServer(TolmApplication::instanceChannelName());
    listening = probe.waitForConnected(100);
    if (!listening)
      QTest::qWait(50);
  }
  ASSERT_TRUE(listening) << first.readAll().toStdString();
  // A second program sending its file ends at once with status 0.
  ProcessResult r = runProgram(installedProgram("sarnel"), {"-disable-launcher", "/tmp/some file.c"}, home.path(),
                               {"QT_QPA_PLATFORM=offscreen", "MORVALEN_ROOT_USER_DIR=" + home.filePath("user"),
                                "XDG_CONFIG_HOME=" + home.filePath("config"), "XDG_RUNTIME_DIR=" + home.filePath("run")});
  EXPECT_TRUE(r.finished);
  EXPECT_EQ(r.status, 0) << r.output;
  first.terminate();
  first.waitForFinished(10000);
}

TEST(SarnelUnderX, StartsShowsItsFrameAndRestartsWithTheSameWords)
{
  testApplication();
  ASSERT_FALSE(QStandardPaths::findExecutable("xvfb-run").isEmpty()) << "xvfb-run (Debian's xvfb) is needed";
  ASSERT_FALSE(QStandardPaths::findExecutable("xdotool").isEmpty()) << "xdotool is needed";
  ASSERT_FALSE(QStandardPaths::findExecutable("import").isEmpty()) << "import (imagemagick) is needed";
  QTemporaryDir home;
  const QString picture = screensDirectory() + "/sarnel-frame.png";
  QFile::remove(picture);
  const QString marker = QFileInfo(home.path()).fileName();
  ProcessResult r = runProgram(
    // A display number of this test's own, so that parallel runs of X
    // tests do not race for one.
    "xvfb-run", {"-a", "-n", QString::number(200 + QCoreApplication::applicationPid() % 700), "-s", "-screen 0 1400x900x24", QStringLiteral(MORVALEN_TEST_DATA "/sarnel-under-x.sh"),
                 installedProgram("sarnel"), picture, marker},
    home.path(), {"QT_QPA_PLATFORM=xcb", "MORVALEN_ROOT_USER_DIR=" + home.filePath("user")}, 120000);
  ASSERT_TRUE(r.finished) << r.output;
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(QFileInfo(picture).size() > 10000) << r.output;
  // The restarted program's words are the first one's.
  QStringList lines = r.output.split('\n');
  QString first, second;
  for (int i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i].startsWith("first "))
      first = lines[i + 1].trimmed();
    if (lines[i].startsWith("second "))
      second = lines[i + 1].trimmed();
  }
  EXPECT_FALSE(first.isEmpty()) << r.output;
  EXPECT_EQ(first, second) << r.output;
  EXPECT_TRUE(first.contains("MARKER=" + marker)) << r.output;
}

// The crash-test command, offered by "-enable-crash-test" and chosen from a
// menu, faults at address 16; the crash handler leaves a dump of that fault
// and the program ends with status 1.
TEST(SarnelUnderX, TheCrashTestCommandCrashesIntoTheHandler)
{
  testApplication();
  ASSERT_FALSE(QStandardPaths::findExecutable("xvfb-run").isEmpty()) << "xvfb-run (Debian's xvfb) is needed";
  ASSERT_FALSE(QStandardPaths::findExecutable("xdotool").isEmpty()) << "xdotool is needed";
  QTemporaryDir install, home;
  QDir().mkpath(install.filePath("bin"));
  ASSERT_TRUE(QFile::copy(installedProgram("sarnel"), install.filePath("bin/sarnel")));
  QFile::setPermissions(install.filePath("bin/sarnel"), QFile::permissions(installedProgram("sarnel")));
  QFile description(install.filePath("bin/tolm.xml"));
  ASSERT_TRUE(description.open(QIODevice::WriteOnly));
  description.write("<tolm><definemenubar name=\"MainMenuBar\"><menu caption=\"&amp;Crash\"><item name=\"CrashTest\"/>"
                    "<item name=\"FileExit\"/></menu></definemenubar></tolm>");
  description.close();
  ProcessResult r = runProgram(
    "xvfb-run", {"-a", "-n", QString::number(200 + (QCoreApplication::applicationPid() + 350) % 700), "-s", "-screen 0 1400x900x24",
                 QStringLiteral(MORVALEN_TEST_DATA "/sarnel-crash-test.sh"), install.filePath("bin/sarnel")},
    home.path(), {"QT_QPA_PLATFORM=xcb", "MORVALEN_ROOT_USER_DIR=" + home.filePath("user")}, 120000);
  ASSERT_TRUE(r.finished) << r.output;
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(r.output.contains("status 1\n")) << r.output;
  const QDir dumps(home.filePath("user/Morvalen for ARM/v3/dumps"));
  const QStringList written = dumps.entryList(QStringList() << "*.dmp", QDir::Files);
  ASSERT_EQ(written.size(), 1) << dumps.path().toStdString() << "\n" << r.output;
  const CrashDump dump = CrashDump::read(dumps.filePath(written.first()));
  EXPECT_EQ(dump.signal, SIGSEGV);
  EXPECT_EQ(dump.code, SEGV_MAPERR);
  EXPECT_EQ(dump.faultAddress, 16u);
  const CrashDumpMapping *code = dump.mappingAt(dump.pc);
  ASSERT_NE(code, nullptr);
  EXPECT_TRUE(code->path.endsWith("/bin/sarnel")) << code->path.toStdString();
}

TEST(SarnelProgram, DescriptionWarningsGoToStandardErrorAndTheLog)
{
  testApplication();
  QTemporaryDir install, home;
  QDir().mkpath(install.filePath("bin"));
  ASSERT_TRUE(QFile::copy(installedProgram("sarnel"), install.filePath("bin/sarnel")));
  QFile::setPermissions(install.filePath("bin/sarnel"), QFile::permissions(installedProgram("sarnel")));
  QFile description(install.filePath("bin/tolm.xml"));
  ASSERT_TRUE(description.open(QIODevice::WriteOnly));
  description.write("<tolm><definemenubar name=\"MainMenuBar\"><menu caption=\"&amp;File\"><item name=\"FileExit\"/>"
                    "<oddity/><item name=\"NoSuchCommand\"/></menu></definemenubar></tolm>");
  description.close();
  ProcessResult r = runProgram(install.filePath("bin/sarnel"), {"-disable-launcher"}, home.path(),
                               {"QT_QPA_PLATFORM=offscreen", "MORVALEN_QUIT_WHEN_SHOWN=1"});
  ASSERT_TRUE(r.finished) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  const QString badTag = "GUIBuilder::iterateAndPopulate(): bad tag name <oddity>";
  const QString missing = "GUIBuilder::iterateAndPopulate(): object NoSuchCommand isn't in the dictionary.";
  EXPECT_TRUE(r.output.contains(badTag)) << r.output;
  EXPECT_TRUE(r.output.contains(missing)) << r.output;
  QFile log(home.filePath("user/Morvalen for ARM/v3/sarnel.log"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName();
  const QString logged = QString::fromUtf8(log.readAll());
  EXPECT_TRUE(logged.contains(badTag)) << logged;
  EXPECT_TRUE(logged.contains(missing)) << logged;
}

TEST(SingleInstance, ASolutionStartsASecondInstanceWhenSeveralArePermitted)
{
  testApplication();
  QTemporaryDir home;
  QDir().mkpath(home.filePath("run"));
  QFile::setPermissions(home.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("XDG_RUNTIME_DIR", home.filePath("run").toLocal8Bit());
  QLocalServer listener;
  listener.setSocketOptions(QLocalServer::UserAccessOption);
  ASSERT_TRUE(listener.listen(TolmApplication::instanceChannelName()));
  int connections = 0;
  QObject::connect(&listener, &QLocalServer::newConnection, [&] {
    if (QLocalSocket *socket = listener.nextPendingConnection()) {
      // Probes that only look whether an instance runs connect and close.
      QObject::connect(socket, &QLocalSocket::readyRead, [&connections, socket] {
        if (!socket->readAll().isEmpty())
          ++connections;
      });
    }
  });
  QFile solution(home.filePath("board.rev.kqp"));
  ASSERT_TRUE(solution.open(QIODevice::WriteOnly));
  solution.write("<solution Name=\"board\"/>");
  solution.close();
  const QStringList env{"QT_QPA_PLATFORM=offscreen", "MORVALEN_QUIT_WHEN_SHOWN=1",
                        "MORVALEN_ROOT_USER_DIR=" + home.filePath("user"), "XDG_RUNTIME_DIR=" + home.filePath("run")};
  auto start = [&](const QStringList &arguments) {
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const QString &entry : env)
      e.insert(entry.section('=', 0, 0), entry.section('=', 1));
    p.setProcessEnvironment(e);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(installedProgram("sarnel"), arguments);
    p.waitForStarted();
    while (p.state() != QProcess::NotRunning)
      QTest::qWait(20);
    return p.exitCode();
  };
  // A solution with several instances permitted: a new instance starts (and
  // ends once shown) without sending anything.
  QFile renamed(home.filePath("board.kqp"));
  ASSERT_TRUE(QFile::copy(solution.fileName(), renamed.fileName()));
  EXPECT_EQ(start({"-disable-launcher", "-permit-multiple-tolm-instances", renamed.fileName()}), 0);
  EXPECT_EQ(connections, 0);
  // "board.rev.kqp" is no solution to this test (everything after the
  // first dot counts), so it is handed over.
  EXPECT_EQ(start({"-disable-launcher", "-permit-multiple-tolm-instances", solution.fileName()}), 0);
  EXPECT_EQ(connections, 1);
  // Without the permission a solution is handed over too.
  EXPECT_EQ(start({"-disable-launcher", renamed.fileName()}), 0);
  EXPECT_EQ(connections, 2);
}

// A script named on the command line drives the shown window (it opens the
// View menu and takes a picture); Exit then closes the program normally and
// the window's layout is saved.
namespace {
// The settings a run of sarnel left under a root user directory.
QMap<QString, QString> storedSettings(const QString &root)
{
  QMap<QString, QString> values;
  QDirIterator it(root, {"settings.xml"}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QDomDocument doc;
    QFile f(it.next());
    if (!f.open(QIODevice::ReadOnly) || !doc.setContent(&f))
      continue;
    const QDomNodeList list = doc.elementsByTagName("setting");
    for (int i = 0; i < list.size(); ++i) {
      const QDomElement e = list.at(i).toElement();
      values.insert(e.attribute("name"), e.text());
    }
  }
  return values;
}

// The factor by which Qt scales a window on X: QT_SCALE_FACTOR times the
// font DPI over 96 (QT_FONT_DPI; xvfb sets no Xft.dpi of its own).  Qt
// keeps geometry in scaled (logical) pixels; xdotool reports X's.
qreal xScale()
{
  qreal scale = 1;
  bool ok = false;
  const qreal factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
  if (ok && factor > 0)
    scale *= factor;
  const qreal dpi = qEnvironmentVariable("QT_FONT_DPI").toDouble(&ok);
  if (ok && dpi > 0)
    scale *= dpi / 96;
  return scale;
}

// The geometries, in X's pixels, of the "window X,Y WxH title" lines a
// script printed from xdotool.
QList<QRect> shownWindows(const QString &output)
{
  QList<QRect> windows;
  static const QRegularExpression line("^window (-?\\d+),(-?\\d+) (\\d+)x(\\d+)",
                                       QRegularExpression::MultilineOption);
  for (auto it = line.globalMatch(output); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    windows.append(QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt()));
  }
  return windows;
}

// The shown window whose geometry is within `slack` X pixels of `expected`
// on every side, or a null rectangle.
QRect shownNear(const QList<QRect> &windows, const QRect &expected, int slack)
{
  for (const QRect &w : windows)
    if (qAbs(w.x() - expected.x()) <= slack && qAbs(w.y() - expected.y()) <= slack &&
        qAbs(w.width() - expected.width()) <= slack && qAbs(w.height() - expected.height()) <= slack)
      return w;
  return QRect();
}
} // namespace

TEST(SarnelUnderX, AHeadUpWindowMadeByADragComesBackInTheNextRun)
{
  testApplication();
  ASSERT_FALSE(QStandardPaths::findExecutable("xvfb-run").isEmpty()) << "xvfb-run (Debian's xvfb) is needed";
  ASSERT_FALSE(QStandardPaths::findExecutable("xdotool").isEmpty()) << "xdotool is needed";
  QTemporaryDir home, root;
  const QString script = QStringLiteral(MORVALEN_TEST_DATA "/sarnel-hud-under-x.sh");
  const QString display = QString::number(200 + (QCoreApplication::applicationPid() + 311) % 700);
  auto run = [&](const QStringList &words) {
    return runProgram("xvfb-run", QStringList{"-a", "-n", display, "-s", "-screen 0 1400x900x24", script,
                                              installedProgram("sarnel"), root.path()} + words,
                      home.path(), {"QT_QPA_PLATFORM=xcb"}, 150000);
  };
  ProcessResult first = run({"drag"});
  ASSERT_TRUE(first.finished) << first.output;
  ASSERT_EQ(first.status, 0) << first.output;
  ASSERT_TRUE(first.output.contains("status 0\n")) << first.output;
  QMap<QString, QString> stored = storedSettings(root.path());
  // The drop made one head-up window; the start page lives in its middle
  // group in the perspective it was dragged in.
  const QStringList ids = stored.value("Environment/HUD List").split(';', Qt::SkipEmptyParts);
  ASSERT_EQ(ids.size(), 1) << stored.value("Environment/HUD List").toStdString() << "\n" << first.output;
  const QString id = ids.first();
  ASSERT_TRUE(QRegularExpression("^\\{[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}\\}$").match(id).hasMatch()) << id;
  EXPECT_EQ(stored.value("Environment/Dashboard/Perspectives/Welcome/Dock Site Host"), "HUD " + id + " Middle");
  EXPECT_EQ(stored.value("Environment/HUD " + id + "/Perspectives/Welcome"), "Yes");
  const QStringList geometry = stored.value("Environment/HUD " + id + "/Geometry").split(',');
  ASSERT_EQ(geometry.size(), 4) << first.output;
  // The stored geometry is Qt's, in scaled pixels; on X the window is that
  // times the display scale (within a pixel of rounding when the scale is
  // not whole).
  const qreal scale = xScale();
  const int slack = qFuzzyCompare(scale, qreal(qRound(scale))) ? 0 : 1;
  const QRect inX(qRound(geometry[0].toInt() * scale), qRound(geometry[1].toInt() * scale),
                  qRound(geometry[2].toInt() * scale), qRound(geometry[3].toInt() * scale));
  // Where it was dropped: beside the 700 pixel wide main window, which kept
  // its size through the drag.
  EXPECT_GE(inX.x(), 600) << scale;
  EXPECT_TRUE(first.output.contains("window 0,0 700x650 Sarnel for ARM")) << first.output;
  const QRect placed = shownNear(shownWindows(first.output), inX, slack);
  ASSERT_FALSE(placed.isNull()) << geometry.join(',') << " at scale " << scale << "\n" << first.output;

  // The next run makes it again from the list, shown where and as large as
  // it was in X's pixels.
  const QString picture = screensDirectory() + "/sarnel-head-up-window-restored.png";
  QFile::remove(picture);
  ProcessResult second = run({"show", picture});
  ASSERT_TRUE(second.finished) << second.output;
  ASSERT_EQ(second.status, 0) << second.output;
  const QRect again = shownNear(shownWindows(second.output), placed, slack);
  EXPECT_FALSE(again.isNull()) << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height()
                               << "\n" << second.output;
  EXPECT_TRUE(QFileInfo(picture).size() > 10000) << second.output;
  stored = storedSettings(root.path());
  EXPECT_EQ(stored.value("Environment/HUD List"), id);
  EXPECT_EQ(stored.value("Environment/Dashboard/Perspectives/Welcome/Dock Site Host"), "HUD " + id + " Middle");
}

TEST(SarnelUnderX, AScriptFromTheCommandLineDrivesTheWindowAndExitCloses)
{
  testApplication();
  ASSERT_FALSE(QStandardPaths::findExecutable("xvfb-run").isEmpty()) << "xvfb-run (Debian's xvfb) is needed";
  ASSERT_FALSE(QStandardPaths::findExecutable("xdotool").isEmpty()) << "xdotool is needed";
  ASSERT_FALSE(QStandardPaths::findExecutable("import").isEmpty()) << "import (imagemagick) is needed";
  QTemporaryDir home, work;
  const QString picture = screensDirectory() + "/sarnel-script-view-menu.png";
  QFile::remove(picture);
  ProcessResult r = runProgram(
    "xvfb-run", {"-a", "-n", QString::number(200 + (QCoreApplication::applicationPid() + 175) % 700), "-s", "-screen 0 1400x900x24",
                 QStringLiteral(MORVALEN_TEST_DATA "/sarnel-script-under-x.sh"), installedProgram("sarnel"), picture,
                 work.path()},
    home.path(), {"QT_QPA_PLATFORM=xcb", "MORVALEN_ROOT_USER_DIR=" + home.filePath("user")}, 150000);
  ASSERT_TRUE(r.finished) << r.output;
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(r.output.contains("status 0\n")) << r.output;
  EXPECT_TRUE(QFileInfo(picture).size() > 10000) << r.output;
  // Closing stored the splitter sizes of the perspective it showed.
  QString settingsText;
  QDirIterator it(home.filePath("user"), QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile f(it.next());
    if (f.open(QIODevice::ReadOnly))
      settingsText += QString::fromUtf8(f.readAll());
  }
  EXPECT_TRUE(settingsText.contains("Main Window/Splitters/Main Splitter/Welcome")) << settingsText.left(2000);
}

// The installed sarnel started with the example solution on its command
// line shows it in the Project Explorer (the picture) and closes normally.
TEST(SarnelUnderX, ASolutionOnTheCommandLineOpensInTheProjectExplorer)
{
  testApplication();
  ASSERT_FALSE(QStandardPaths::findExecutable("xvfb-run").isEmpty()) << "xvfb-run (Debian's xvfb) is needed";
  ASSERT_FALSE(QStandardPaths::findExecutable("xdotool").isEmpty()) << "xdotool is needed";
  ASSERT_FALSE(QStandardPaths::findExecutable("import").isEmpty()) << "import (imagemagick) is needed";
  QTemporaryDir home, work;
  ASSERT_EQ(QProcess::execute("cp", {"-r", QStringLiteral(MORVALEN_TEST_DATA "/../../resources/samples/hello"),
                                     work.path()}),
            0);
  const QString picture = screensDirectory() + "/sarnel-project-explorer.png";
  QFile::remove(picture);
  ProcessResult r = runProgram(
    "xvfb-run", {"-a", "-n", QString::number(200 + (QCoreApplication::applicationPid() + 411) % 700), "-s",
                 "-screen 0 1400x900x24", QStringLiteral(MORVALEN_TEST_DATA "/sarnel-solution-under-x.sh"),
                 installedProgram("sarnel"), work.path() + "/hello/hello.kqp", picture},
    home.path(), {"QT_QPA_PLATFORM=xcb", "MORVALEN_ROOT_USER_DIR=" + home.filePath("user")}, 150000);
  ASSERT_TRUE(r.finished) << r.output;
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(r.output.contains("status 0\n")) << r.output;
  EXPECT_TRUE(QFileInfo(picture).size() > 10000) << r.output;
  // The solution was read, not changed.
  EXPECT_EQ(QProcess::execute("cmp", {QStringLiteral(MORVALEN_TEST_DATA "/../../resources/samples/hello/hello.kqp"),
                                      work.path() + "/hello/hello.kqp"}),
            0);
}
