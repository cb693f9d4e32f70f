// The installed sarnel under its own X server: F1 shows the help's home
// page in a browser wide enough to read, Show Log and Export Build answer
// from their menus, and after an exit and a new start the browser the
// layout brings back shows its page instead of an empty view.
#include "IdeTestSupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

bool haveTools()
{
  for (const char *tool : {"xvfb-run", "xdotool", "import", "convert", "git"})
    if (QStandardPaths::findExecutable(tool).isEmpty())
      return false;
  return true;
}

// The share of white in a region of the picture after a grey threshold,
// as ImageMagick measures it (1 for an empty white area).
double whiteShare(const QString &picture, const QString &region)
{
  QProcess convert;
  convert.start("convert", {picture, "-crop", region, "+repage", "-colorspace", "Gray", "-threshold", "50%", "-format",
                            "%[fx:mean]", "info:"});
  if (!convert.waitForFinished(60000))
    return -1;
  bool ok = false;
  const double share = QString::fromUtf8(convert.readAllStandardOutput()).trimmed().toDouble(&ok);
  return ok ? share : -1;
}

TEST(SarnelHelpUnderX, TheHelpBrowserShowsItsPageAfterF1AndAfterARestart)
{
  testApplication();
  if (!haveTools())
    GTEST_SKIP() << "xvfb-run, xdotool, imagemagick and git are needed";
  QTemporaryDir home, work;
  const QString sample = work.filePath("hello");
  ASSERT_EQ(QProcess::execute("cp", {"-r", MORVALEN_INSTALL_TREE "/samples/hello", sample}), 0);
  // The example in a git working copy, so that the log has lines.
  for (const QStringList &arguments :
       {QStringList{"init", "-q", "-b", "main"}, QStringList{"add", "."},
        QStringList{"-c", "user.name=Road Tester", "-c", "user.email=road@example.com", "commit", "-q", "-m", "first"}}) {
    QProcess git;
    git.setWorkingDirectory(sample);
    git.start("git", arguments);
    ASSERT_TRUE(git.waitForFinished(60000));
    ASSERT_EQ(git.exitCode(), 0) << arguments.join(' ').toStdString();
  }
  const QString shots = screensDirectory() + "/sarnel-help";
  for (const char *suffix : {"-f1.png", "-show-log.png", "-export.png", "-restarted.png"})
    QFile::remove(shots + suffix);
  const ProcessResult r =
    runProgram("xvfb-run",
               {"-a", "-n", QString::number(200 + (QCoreApplication::applicationPid() + 523) % 700), "-s",
                "-screen 0 1400x900x24", MORVALEN_TEST_DATA "/sarnel-help-under-x.sh", installedProgram("sarnel"),
                sample + "/hello.kqp", shots},
               home.path(), {"QT_QPA_PLATFORM=xcb", "MORVALEN_ROOT_USER_DIR=" + home.path() + "/user"}, 280000);
  ASSERT_TRUE(r.finished) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.count("status 0\n"), 2) << r.output;
  for (const char *suffix : {"-f1.png", "-show-log.png", "-export.png", "-restarted.png"})
    EXPECT_GT(QFileInfo(shots + suffix).size(), 10000) << suffix;
  // The browser takes the middle of the Standard layout: its page's
  // heading and first paragraph are text there, in both runs; an empty
  // browser is plain white.
  const QString text = QStringLiteral("480x180+540+200");
  for (const char *suffix : {"-f1.png", "-restarted.png"}) {
    const double white = whiteShare(shots + suffix, text);
    EXPECT_GE(white, 0) << suffix;
    EXPECT_LT(white, 0.98) << suffix;
  }
}

} // namespace
