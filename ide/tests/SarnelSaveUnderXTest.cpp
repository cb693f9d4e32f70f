// The installed sarnel under its own X server, driven by keys: Ctrl+S in a
// code editor writes the file, and the build key saves the editor's
// unsaved error before it builds, so the build fails on it.
#include "ARMProjectSystem.h"
#include "IdeTestSupport.h"
#include "ProjectElement.h"
#include "SystemMacros.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The sample is copied to a temporary directory and the path of its executable is worked out in
// this process. The script then drives sarnel on the copy, and the verdict comes from the lines it
// prints, stats.c on disk and two screenshots.
TEST(SarnelSaveUnderX, CtrlSWritesTheEditorAndTheBuildKeySavesBeforeItBuilds)
{
  testApplication();
  if (QStandardPaths::findExecutable("xvfb-run").isEmpty())
    GTEST_SKIP() << "xvfb-run is not installed";
  for (const char *tool : {"xdotool", "import"})
    ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty()) << tool << " is needed";
  QTemporaryDir home, work;
  // The run changes stats.c, so it works on a copy. The target hello does not exist yet, so cp -r
  // creates it as the copy itself, not as hello/hello.
  ASSERT_EQ(QProcess::execute("cp", {"-r", QStringLiteral(MORVALEN_INSTALL_TREE "/samples/hello"), work.filePath("hello")}),
            0);
  QString executable;
  {
    // The block ends this process's own project system and macros before sarnel opens the same
    // solution.
    SystemMacros macros;
    defineTolmMacros(MORVALEN_INSTALL_TREE);
    ARMProjectSystem system(QString(), {QString()}, false);
    system.openSolution(work.filePath("hello/hello.kqp"), nullptr, nullptr, nullptr);
    ASSERT_NE(system.solution(), nullptr);
    executable =
      system.outputFileName(ProjectSystem::findProject(system.solution(), "hello_debugio"), "DebugIO", true);
  }
  const QString shots = screensDirectory() + "/sarnel-save";
  // The display number lies in 200 to 899 and varies with the process: pid 1000 gives 200 + 1617 %
  // 700 = 417. With -a, xvfb-run tries another if it is taken.
  const ProcessResult r = runProgram(
    "xvfb-run",
    {"-a", "-n", QString::number(200 + (QCoreApplication::applicationPid() + 617) % 700), "-s", "-screen 0 1400x900x24",
     QStringLiteral(MORVALEN_TEST_DATA "/sarnel-save-under-x.sh"), installedProgram("sarnel"), work.path(), shots,
     executable},
    home.path(), {"QT_QPA_PLATFORM=xcb"}, 280000);
  ASSERT_TRUE(r.finished) << r.output.toStdString();
  EXPECT_EQ(r.status, 0) << r.output.toStdString();
  EXPECT_TRUE(r.output.contains("saved by Ctrl+S\n")) << r.output.toStdString();
  EXPECT_TRUE(r.output.contains("saved before the build\n")) << r.output.toStdString();
  EXPECT_FALSE(r.output.contains("built despite the error")) << r.output.toStdString();
  EXPECT_TRUE(r.output.contains("status 0\n")) << r.output.toStdString();
  QFile source(work.filePath("hello/stats.c"));
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  const QByteArray text = source.readAll();
  EXPECT_TRUE(text.startsWith("/* saved by Ctrl+S */\nint broken = undeclared_name;\n")) << text.left(200).toStdString();
  for (const char *suffix : {"-saved.png", "-built.png"}) {
    // A missing or unreadable picture loads as a null image of size 0x0, so this check catches
    // that too.
    const QImage shot(shots + suffix);
    EXPECT_EQ(shot.size(), QSize(1400, 900)) << suffix;
  }
}

} // namespace
