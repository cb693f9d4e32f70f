// The installed sarnel under its own X server shows its start page: on the
// first start (no history at all) and with a history of real solutions.
#include "HistoryManager.h"
#include "IdeTestSupport.h"
#include "ProductIdentity.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Looks the three tools up on the PATH; if one is absent the test fails at its first assertion
// instead of being skipped.
bool haveX()
{
  return !QStandardPaths::findExecutable("xvfb-run").isEmpty() && !QStandardPaths::findExecutable("xdotool").isEmpty() &&
         !QStandardPaths::findExecutable("import").isEmpty();
}

// Runs the script under xvfb-run with the program, the picture's path and then the extra
// arguments. The display number is only where the search starts: with -a, xvfb-run moves on to a
// free one if it is taken. The user directory lies inside the given home, so a new home means new
// settings.
ProcessResult showDashboard(const QString &home, const QString &picture, const QStringList &arguments, int display)
{
  return runProgram("xvfb-run",
                    QStringList{"-a", "-n", QString::number(display), "-s", "-screen 0 1400x900x24",
                                QStringLiteral(MORVALEN_TEST_DATA "/sarnel-dashboard-under-x.sh"),
                                installedProgram("sarnel"), picture} +
                      arguments,
                    home, {"QT_QPA_PLATFORM=xcb", "MORVALEN_ROOT_USER_DIR=" + home + "/user"}, 200000);
}

} // namespace

TEST(DashboardUnderX, FirstStartAndAHistoryOfSolutions)
{
  testApplication();
  ASSERT_TRUE(haveX()) << "xvfb-run, xdotool and import are needed";
  // Between 200 and 899, so that test processes running at once tend to start apart: process 1000
  // gives 200 + 1523 % 700 = 323.
  const int display = 200 + (QCoreApplication::applicationPid() + 523) % 700;
  {
    QTemporaryDir home;
    const QString picture = screensDirectory() + "/sarnel-dashboard-first-start.png";
    // A picture left by an earlier run would otherwise satisfy the check at the end.
    QFile::remove(picture);
    const ProcessResult r = showDashboard(home.path(), picture, {}, display);
    ASSERT_TRUE(r.finished) << r.output;
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(r.output.contains("picture taken")) << r.output;
    EXPECT_FALSE(QImage(picture).isNull()) << picture;
  }
  {
    // Solutions of the installed samples and of the source tree, as the
    // project history keeps them.
    QTemporaryDir home;
    HistoryManager projects(QString(), 0);
    const QString install = MORVALEN_INSTALL_TREE;
    // The parent of the test data's own parent: /a/b/data gives /a/b/.., which is /a.
    const QString source = QFileInfo(QStringLiteral(MORVALEN_TEST_DATA)).absolutePath() + "/..";
    const QStringList paths = {install + "/samples/hello/hello.kqp",
                               QDir(source).absoluteFilePath("tools/boxtool/tests/solution/blinky.kqp"),
                               QDir(source).absoluteFilePath("tools/zephload/tests/debug/debug.kqp")};
    // Days since the last visit: the first solution is pinned and visited today, the others are
    // unpinned, one and two days old.
    int age = 0;
    for (const QString &path : paths) {
      ASSERT_TRUE(QFileInfo::exists(path)) << path;
      Bookmark b(QDir::cleanPath(path), -1, -1, QFileInfo(path).completeBaseName());
      b.setLastVisited(QDateTime::currentDateTime().addDays(-age));
      b.setPinned(age == 0);
      b.setVisits(1);
      age += 1;
      projects.setBookmark(b);
    }
    const QString history = QString::fromLatin1(projects.storedText());
    const QString picture = screensDirectory() + "/sarnel-dashboard-solutions.png";
    QFile::remove(picture);
    // The history is appended after arg() has run, so a percent sign in it is not taken for a
    // placeholder.
    const ProcessResult r = showDashboard(home.path(), picture,
                                          {"-set-setting", QStringLiteral("Environment/Project History %1=").arg(QString::fromLatin1(majorMinorVersionString())) + history}, display);
    ASSERT_TRUE(r.finished) << r.output;
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_FALSE(QImage(picture).isNull()) << picture;
  }
}
