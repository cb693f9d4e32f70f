// Quick search in the installed sarnel under its own X server, as a user
// uses it: a click in the tool bar's search field, the name of a file of
// the solution that no editor has open, Return, and a double click on the
// result opens the file in an editor.  The solution file gives the files
// there are; what the editors hold is read from the session files Save All
// wrote before the search and after the pick.

#include "IdeTestSupport.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The file names of the open files of a session file.
QStringList openFileNames(const QString &path)
{
  QStringList names;
  QFile f(path);
  QDomDocument document;
  if (!f.open(QIODevice::ReadOnly) || !document.setContent(&f))
    return {"<no session " + path + ">"};
  const QDomElement files = document.documentElement().firstChildElement("Files");
  for (QDomElement e = files.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
    names << QFileInfo(e.attribute("path")).fileName();
  return names;
}

// The files the solution file lists, by file name.
QStringList solutionFileNames(const QString &path)
{
  QStringList names;
  QFile f(path);
  QDomDocument document;
  if (f.open(QIODevice::ReadOnly) && document.setContent(&f)) {
    const QDomNodeList files = document.elementsByTagName("file");
    for (int i = 0; i < files.count(); ++i)
      names << QFileInfo(files.at(i).toElement().attribute("file_name")).fileName();
  }
  return names;
}

TEST(SarnelQuickSearchUnderX, ASearchedFileOfTheSolutionOpensWhenPicked)
{
  testApplication();
  for (const char *tool : {"xvfb-run", "xdotool", "import"})
    ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty()) << tool << " is needed";
  // Files of either project that only the solution names: a header of
  // both and the assembly start-up of one.
  const struct
  {
    const char *text;
    const char *file;
  } cases[] = {{"stats.h", "stats.h"}, {"startup.s", "startup.s"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    QTemporaryDir home, work;
    ASSERT_EQ(QProcess::execute("cp", {"-r", QStringLiteral(MORVALEN_TEST_DATA "/../../resources/samples/hello"),
                                       work.path()}),
              0);
    ASSERT_TRUE(solutionFileNames(work.filePath("hello/hello.kqp")).contains(c.file));
    const QString picture = work.filePath("quick-search.png");
    const ProcessResult r = runProgram(
      "xvfb-run",
      {"-a", "-n", QString::number(200 + (QCoreApplication::applicationPid() + 457) % 700), "-s",
       "-screen 0 1400x900x24", QStringLiteral(MORVALEN_TEST_DATA "/sarnel-quicksearch-under-x.sh"),
       installedProgram("sarnel"), work.path(), c.text, picture},
      home.path(), {"QT_QPA_PLATFORM=xcb", "MORVALEN_ROOT_USER_DIR=" + home.filePath("user")}, 280000);
    auto errors = [&] {
      QFile f(work.filePath("run.err"));
      return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll().right(4000)) : QString();
    };
    ASSERT_TRUE(r.finished) << r.output;
    ASSERT_EQ(r.status, 0) << r.output << errors();
    EXPECT_TRUE(r.output.contains("status 0\n")) << r.output << errors();
    EXPECT_FALSE(openFileNames(work.filePath("session-before-search.kqs")).contains(c.file));
    EXPECT_TRUE(openFileNames(work.filePath("session-after-search.kqs")).contains(c.file))
      << openFileNames(work.filePath("session-after-search.kqs")).join(' ').toStdString();
    const QImage shot(picture);
    EXPECT_EQ(shot.size(), QSize(1400, 900));
    QDir().mkpath(MORVALEN_BUILD_DIR "/screens/ide-window-hookups");
    const QString kept = MORVALEN_BUILD_DIR "/screens/ide-window-hookups/sarnel-quick-search-" +
                         QFileInfo(c.file).completeBaseName() + ".png";
    QFile::remove(kept);
    QFile::copy(picture, kept);
  }
}

} // namespace
