// The method and include popups in the installed sarnel under its own X
// server, reached as a user reaches them (Alt or Shift and a middle click
// in the editor) over the index server sarnel starts for the loaded
// solution: choosing "main" leaves the caret on the line ctags gives for
// main, choosing the stats include opens stats.h.  What the editors hold
// is read from the session files Save All wrote.

#include "IdeTestSupport.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The open files of a session file by file name, each as its attributes.
QMap<QString, QMap<QString, QString>> openFiles(const QString &path)
{
  QMap<QString, QMap<QString, QString>> result;
  QFile f(path);
  QDomDocument document;
  if (!f.open(QIODevice::ReadOnly) || !document.setContent(&f))
    return result;
  const QDomElement files = document.documentElement().firstChildElement("Files");
  for (QDomElement e = files.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
    QMap<QString, QString> attributes;
    const QDomNamedNodeMap map = e.attributes();
    for (int i = 0; i < map.count(); ++i)
      attributes.insert(map.item(i).nodeName(), map.item(i).nodeValue());
    result.insert(QFileInfo(e.attribute("path")).fileName(), attributes);
  }
  return result;
}

TEST(SarnelPopupsUnderX, MethodAndIncludePopupsOfTheRunningIDE)
{
  testApplication();
  for (const char *tool : {"xvfb-run", "xdotool", "import", "ctags"})
    ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty()) << tool << " is needed";
  QTemporaryDir home, work;
  ASSERT_EQ(QProcess::execute("cp", {"-r", QStringLiteral(MORVALEN_TEST_DATA "/../../resources/samples/hello"),
                                     work.path()}),
            0);
  const QString source = work.filePath("hello/debugio_main.c");
  QProcess ctags;
  ctags.start("ctags", {"-x", "--c-kinds=f", "--language-force=C", source});
  ASSERT_TRUE(ctags.waitForFinished(60000));
  int mainLine = 0;
  for (const QString &row : QString::fromUtf8(ctags.readAllStandardOutput()).split('\n')) {
    const QStringList cells = row.simplified().split(' ');
    if (cells.size() >= 3 && cells[0] == "main")
      mainLine = cells[2].toInt();
  }
  ASSERT_GT(mainLine, 0);
  const QString picture = work.filePath("method-popup.png");
  ProcessResult r = runProgram(
    "xvfb-run", {"-a", "-n", QString::number(200 + (QCoreApplication::applicationPid() + 311) % 700), "-s",
                 "-screen 0 1400x900x24", QStringLiteral(MORVALEN_TEST_DATA "/sarnel-popups-under-x.sh"),
                 installedProgram("sarnel"), work.path(), picture},
    home.path(), {"QT_QPA_PLATFORM=xcb", "MORVALEN_ROOT_USER_DIR=" + home.filePath("user")}, 280000);
  auto errors = [&] {
    QFile f(work.filePath("run.err"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll().right(4000)) : QString();
  };
  ASSERT_TRUE(r.finished) << r.output;
  ASSERT_EQ(r.status, 0) << r.output << errors();
  EXPECT_TRUE(r.output.contains("status 0\n")) << r.output << errors();
  // After the method popup: the caret on main's line, main selected.
  const auto method = openFiles(work.filePath("session-method.kqs"));
  ASSERT_TRUE(method.contains("debugio_main.c")) << method.keys().join(' ');
  EXPECT_EQ(method["debugio_main.c"].value("y").toInt() + 1, mainLine);
  // After the include popup: stats.h open beside it.
  const auto include = openFiles(work.filePath("session-include.kqs"));
  EXPECT_TRUE(include.contains("stats.h")) << include.keys().join(' ');
  EXPECT_GT(QFileInfo(picture).size(), 10000);
  QFile::remove(screensDirectory() + "/sarnel-method-popup.png");
  QFile::copy(picture, screensDirectory() + "/sarnel-method-popup.png");
  QDir().mkpath(MORVALEN_BUILD_DIR "/screens/editor");
  QFile::remove(MORVALEN_BUILD_DIR "/screens/editor/sarnel-method-popup.png");
  QFile::copy(picture, MORVALEN_BUILD_DIR "/screens/editor/sarnel-method-popup.png");
}

} // namespace
