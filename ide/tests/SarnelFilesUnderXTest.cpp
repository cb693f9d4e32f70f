// The installed sarnel under its own X server, started with a solution and
// files to edit on its command line: the solution opens (its name in the
// window's caption) and so does every file, each in an editor that the
// session file left at exit records.
#include "IdeTestSupport.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The file names of the open-file records of a session file, sorted.
QStringList sessionFiles(const QString &path)
{
  QFile f(path);
  QDomDocument document;
  if (!f.open(QIODevice::ReadOnly) || !document.setContent(f.readAll()))
    return {QStringLiteral("(no session file)")};
  QStringList names;
  const QDomElement files = document.documentElement().firstChildElement("Files");
  for (QDomElement e = files.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
    names << QFileInfo(e.attribute("path")).fileName();
  names.sort();
  return names;
}

TEST(SarnelFilesUnderX, TheSolutionAndTheFilesNamedOnTheCommandLineOpen)
{
  testApplication();
  for (const char *tool : {"xvfb-run", "xdotool", "import"})
    if (QStandardPaths::findExecutable(tool).isEmpty())
      GTEST_SKIP() << tool << " is needed";
  struct Case
  {
    const char *name;
    QStringList words; // relative to the example's folder
    QStringList opened;
  } cases[] = {
    {"solution then file", {"hello.kqp", "main.c"}, {"main.c"}},
    {"files around the solution", {"stats.h", "hello.kqp", "stats.c"}, {"stats.c", "stats.h"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir home, work;
    ASSERT_EQ(QProcess::execute("cp", {"-r", QStringLiteral(MORVALEN_TEST_DATA "/../../resources/samples/hello"),
                                       work.path()}),
              0);
    const QString sample = work.filePath("hello");
    QStringList arguments{"-a",
                          "-n",
                          QString::number(200 + (QCoreApplication::applicationPid() + 611) % 700),
                          "-s",
                          "-screen 0 1400x900x24",
                          MORVALEN_TEST_DATA "/sarnel-files-under-x.sh",
                          installedProgram("sarnel"),
                          work.filePath("picture.png")};
    for (const QString &word : c.words)
      arguments << sample + "/" + word;
    const ProcessResult r = runProgram("xvfb-run", arguments, home.path(),
                                       {"QT_QPA_PLATFORM=xcb", "MORVALEN_ROOT_USER_DIR=" + home.path() + "/user"},
                                       240000);
    ASSERT_TRUE(r.finished) << r.output;
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(r.output.contains("status 0\n")) << r.output;
    // The caption names the loaded solution.
    EXPECT_TRUE(r.output.contains("title hello - ")) << r.output;
    EXPECT_EQ(sessionFiles(sample + "/hello.kqs"), c.opened);
    EXPECT_GT(QFileInfo(work.filePath("picture.png")).size(), 10000);
    const QString kept = screensDirectory() + "/sarnel-files-" + QString::number(&c - cases) + ".png";
    QFile::remove(kept);
    QFile::copy(work.filePath("picture.png"), kept);
  }
}

} // namespace
