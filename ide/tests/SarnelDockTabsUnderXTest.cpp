// The installed sarnel under its own X server, stopped at main in the
// Debug layout: bringing the windows of the right-hand group to the front
// one after another (the watch window wants more room than the group has,
// the locals and globals windows less) leaves the rest of the main window
// as it was: the editing area and the left-hand docks do not move, where
// the group's own area shows each window in turn.

#include "IdeTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The pixels that differ between two pictures within a rectangle.
int differingPixels(const QImage &a, const QImage &b, const QRect &area)
{
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y))
        ++count;
  return count;
}

TEST(SarnelDockTabsUnderX, BringingAWindowOfADockGroupToTheFrontMovesNothingElse)
{
  testApplication();
  for (const char *tool : {"xvfb-run", "xdotool", "import", "arm-none-eabi-gcc"})
    ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty()) << tool << " is needed";
  QTemporaryDir home, work;
  const QString sample = work.filePath("vars");
  ASSERT_EQ(QProcess::execute("cp", {"-r", MORVALEN_TEST_DATA "/debugvars", sample}), 0);
  const QString stops = work.filePath("stops.txt");
  const int display = 200 + (QCoreApplication::applicationPid() + 163) % 700;
  const ProcessResult r =
    runProgram("xvfb-run",
               {"-a", "-n", QString::number(display), "-s", "-screen 0 1400x900x24",
                MORVALEN_TEST_DATA "/sarnel-dock-tabs-under-x.sh", installedProgram("sarnel"), sample + "/vars.kqp",
                stops, work.path()},
               home.path(), {"QT_QPA_PLATFORM=xcb", "MORVALEN_ROOT_USER_DIR=" + home.path() + "/user"}, 280000);
  ASSERT_TRUE(r.finished) << r.output;
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(r.output.contains("status 0\n")) << r.output;
  QList<QImage> shots;
  for (int n = 1; n <= 4; ++n) {
    shots << QImage(work.filePath(QStringLiteral("tabs-%1.png").arg(n)));
    ASSERT_EQ(shots.last().size(), QSize(1400, 900)) << n;
  }
  QDir().mkpath(MORVALEN_BUILD_DIR "/screens/ide-window-hookups");
  for (int n = 0; n < 2; ++n) {
    const QString kept = QStringLiteral(MORVALEN_BUILD_DIR "/screens/ide-window-hookups/sarnel-dock-tabs-%1.png").arg(n + 1);
    QFile::remove(kept);
    QFile::copy(work.filePath(QStringLiteral("tabs-%1.png").arg(n + 1)), kept);
  }
  // Below the tool bars and left of the right-hand column (a fifth of the
  // window): the editing area, its scroll bar and the left-hand docks.
  const QRect rest(0, 100, 1400 - 1400 / 5 - 40, 700);
  // The right-hand column's top, where the group shows its current window.
  const QRect column(1400 - 1400 / 5 + 20, 100, 1400 / 5 - 40, 200);
  for (int n = 1; n < shots.size(); ++n) {
    SCOPED_TRACE(n);
    // A caret's blink is all that may differ.
    EXPECT_LT(differingPixels(shots[0], shots[n], rest), 300);
  }
  // The switches happened: the group showed another window each time.
  EXPECT_GT(differingPixels(shots[0], shots[1], column), 300);
  EXPECT_GT(differingPixels(shots[1], shots[2], column), 300);
  EXPECT_LT(differingPixels(shots[0], shots[3], column), 300);
}

} // namespace
