// The installed sarnel under its own X server, ended by SIGTERM (as a
// logout or a kill ends it) while a solution is open and a file has an
// unsaved edit: it ends by itself, asking nothing, with status 0, and
// leaves its files sound: the session file is well-formed XML that names
// the open file, the settings it wrote are well-formed, and the edited
// file on disk is as it was (an edit nobody agreed to save is not written).
#include "IdeTestSupport.h"

#include <QCoreApplication>
#include <QDirIterator>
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

TEST(SarnelTerminationUnderX, SigtermEndsItPromptlyWithTheSessionSavedAndNoFileWritten)
{
  testApplication();
  for (const char *tool : {"xvfb-run", "xdotool", "xmllint"})
    ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty()) << tool << " is needed";
  QTemporaryDir home, work;
  const QString samples = QStringLiteral(MORVALEN_TEST_DATA "/../../resources/samples/hello");
  ASSERT_EQ(QProcess::execute("cp", {"-r", samples, work.path()}), 0);
  ProcessResult r = runProgram(
    "xvfb-run", {"-a", "-n", QString::number(200 + (QCoreApplication::applicationPid() + 641) % 700), "-s",
                 "-screen 0 1400x900x24", QStringLiteral(MORVALEN_TEST_DATA "/sarnel-term-under-x.sh"),
                 installedProgram("sarnel"), work.path()},
    home.path(), {"QT_QPA_PLATFORM=xcb", "MORVALEN_ROOT_USER_DIR=" + home.filePath("user")}, 240000);
  const QString errors = QString::fromLocal8Bit(read(work.filePath("run.err")).right(4000));
  ASSERT_TRUE(r.finished) << r.output;
  ASSERT_EQ(r.status, 0) << r.output << errors;
  EXPECT_TRUE(r.output.contains("ended status 0\n")) << r.output << errors;
  // Nothing was asked: no message box was answered on the way out.
  EXPECT_FALSE(errors.contains("have been edited but not saved")) << errors;

  // The session: well-formed, and it names the open file.
  const QString session = work.filePath("hello/hello.kqs");
  ASSERT_TRUE(QFileInfo::exists(session));
  EXPECT_EQ(QProcess::execute("xmllint", {"--noout", session}), 0);
  EXPECT_TRUE(read(session).contains("path=\"stats.c\"")) << read(session).constData();
  // The edited file and the solution are as they were.
  for (const char *name : {"stats.c", "main.c", "hello.kqp"})
    EXPECT_EQ(read(work.filePath(QStringLiteral("hello/") + name)), read(samples + "/" + name)) << name;
  // Every XML file the program wrote for the user is well-formed.
  int written = 0;
  for (QDirIterator it(home.filePath("user"), {"*.xml"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
    const QString path = it.next();
    ++written;
    EXPECT_EQ(QProcess::execute("xmllint", {"--noout", path}), 0) << path.toStdString();
  }
  EXPECT_GT(written, 0);
}

} // namespace
