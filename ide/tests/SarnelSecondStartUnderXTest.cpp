// The installed sarnel under its own X server with the example solution
// open, started again with files: only a file whose type opens for editing
// is taken. A solution named x.KQP (the solution extension is matched
// exactly, and its type loads rather than edits) and a binary file (its
// type views) are passed over: the session Save All writes holds main.c
// alone and the solution stays the one that was open.
#include "IdeTestSupport.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray read(const QString &path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(SarnelSecondStartUnderX, OnlyFilesWhoseTypeEditsAreOpened)
{
  testApplication();
  for (const char *tool : {"xvfb-run", "xdotool"})
    ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty()) << tool << " is needed";
  QTemporaryDir home, work;
  ASSERT_EQ(QProcess::execute("cp", {"-r", QStringLiteral(MORVALEN_TEST_DATA "/../../resources/samples/hello"),
                                     work.path()}),
            0);
  ProcessResult r = runProgram(
    "xvfb-run", {"-a", "-n", QString::number(200 + (QCoreApplication::applicationPid() + 311) % 700), "-s",
                 "-screen 0 1400x900x24", QStringLiteral(MORVALEN_TEST_DATA "/sarnel-second-start-under-x.sh"),
                 installedProgram("sarnel"), work.path()},
    home.path(), {"QT_QPA_PLATFORM=xcb", "MORVALEN_ROOT_USER_DIR=" + home.filePath("user")}, 280000);
  ASSERT_TRUE(r.finished) << r.output;
  ASSERT_EQ(r.status, 0) << r.output << read(work.filePath("run.err")).right(4000).constData();
  EXPECT_TRUE(r.output.contains("run status 0\n")) << r.output;

  // The editors of the session: main.c only.
  QDomDocument document;
  ASSERT_TRUE(document.setContent(read(work.filePath("session.kqs"))));
  QStringList files;
  const QDomElement list = document.documentElement().firstChildElement("Files");
  for (QDomElement e = list.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
    files << e.attribute("path");
  EXPECT_EQ(files, QStringList{"main.c"});
  // x.KQP was not loaded: no session of it was written (Save All wrote
  // the example solution's).
  EXPECT_FALSE(QFileInfo::exists(work.filePath("hello/x.kqs")));
}

} // namespace
