// The installed sarnel under its own X server, driven as a user drives it:
// files opened into the example solution, one edited, Save All, exit; the
// next start brings back the editors, the caret and the focus from the
// session file; a file changed outside the IDE is reloaded when the window
// is focused again, and an unsaved edit is asked about, never dropped.
#include "IdeTestSupport.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFileInfo>
#include <QMap>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray read(const QString &path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The open-file records of a session file by path, each as its attributes.
QMap<QString, QMap<QString, QString>> records(const QString &path, QString *problem)
{
  QMap<QString, QMap<QString, QString>> result;
  QDomDocument document;
  if (!document.setContent(read(path))) {
    *problem = path + " is not XML";
    return result;
  }
  const QDomElement root = document.documentElement();
  if (root.tagName() != "session") {
    *problem = "root " + root.tagName();
    return result;
  }
  const QDomElement files = root.firstChildElement("Files");
  if (files.isNull()) {
    *problem = "no Files";
    return result;
  }
  for (QDomElement e = files.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
    QMap<QString, QString> attributes;
    const QDomNamedNodeMap map = e.attributes();
    for (int i = 0; i < map.count(); ++i)
      attributes.insert(map.item(i).nodeName(), map.item(i).nodeValue());
    result.insert(e.attribute("path"), attributes);
  }
  return result;
}

TEST(SarnelSessionUnderX, EditorsCaretsAndFocusComeBackAndOutsideChangesAreReloaded)
{
  testApplication();
  for (const char *tool : {"xvfb-run", "xdotool", "import", "xwininfo", "xmllint"})
    ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty()) << tool << " is needed";
  QTemporaryDir home, work;
  ASSERT_EQ(QProcess::execute("cp", {"-r", QStringLiteral(MORVALEN_TEST_DATA "/../../resources/samples/hello"),
                                     work.path()}),
            0);
  // The picture is taken in the work directory and kept in the screens.
  const QString picture = work.filePath("restored.png");
  ProcessResult r = runProgram(
    "xvfb-run", {"-a", "-n", QString::number(200 + (QCoreApplication::applicationPid() + 523) % 700), "-s",
                 "-screen 0 1400x900x24", QStringLiteral(MORVALEN_TEST_DATA "/sarnel-session-under-x.sh"),
                 installedProgram("sarnel"), work.path(), picture},
    home.path(), {"QT_QPA_PLATFORM=xcb", "MORVALEN_ROOT_USER_DIR=" + home.filePath("user")}, 280000);
  ASSERT_TRUE(r.finished) << r.output;
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(r.output.contains("run 1 status 0\n")) << r.output;
  EXPECT_TRUE(r.output.contains("run 2 status 0\n")) << r.output;
  EXPECT_TRUE(QFileInfo(picture).size() > 10000);
  QFile::remove(screensDirectory() + "/sarnel-session-restored.png");
  QFile::copy(picture, screensDirectory() + "/sarnel-session-restored.png");

  // The session Save All wrote: well-formed, UTF-8 with its declaration,
  // the three files with their ten properties and the record's name.
  const QString first = work.filePath("session-1.kqs");
  EXPECT_EQ(QProcess::execute("xmllint", {"--noout", first}), 0);
  EXPECT_TRUE(read(first).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
  QString problem;
  const auto saved = records(first, &problem);
  ASSERT_TRUE(problem.isEmpty()) << problem;
  EXPECT_EQ(saved.keys(), (QStringList{"main.c", "stats.c", "stats.h"}));
  for (const auto &record : saved) {
    EXPECT_EQ(record.keys(), (QStringList{"codecName", "debugPath", "left", "name", "path", "selected", "top",
                                          "useBinaryEdit", "useTextEdit", "x", "y"}));
    EXPECT_EQ(record.value("useTextEdit"), "1");
  }
  // The typed text left the caret after it, in the focused stats.c.
  EXPECT_EQ(saved["stats.c"].value("selected"), "1");
  EXPECT_EQ(saved["stats.c"].value("x"), QString::number(QString("/* typed in the IDE */").size()));
  EXPECT_EQ(saved["stats.c"].value("y"), "0");
  EXPECT_EQ(saved["main.c"].value("selected"), "0");

  // The next start wrote back exactly what it restored.
  const auto restored = records(work.filePath("session-2.kqs"), &problem);
  ASSERT_TRUE(problem.isEmpty()) << problem;
  EXPECT_EQ(restored, saved);

  // Reloaded when focused again (the save kept the outside change), and
  // the later unsaved edit was asked about and kept.
  const QByteArray stats = read(work.filePath("hello/stats.c"));
  EXPECT_TRUE(stats.startsWith("/* typed in the IDE *//* after the reload *//* unsaved */#include")) << stats.constData();
  EXPECT_TRUE(stats.contains("/* changed outside */")) << stats.constData();
  EXPECT_TRUE(read(work.filePath("run2.err")).contains("has also been modified externally"));
  // The other files were not written.
  EXPECT_EQ(read(work.filePath("hello/main.c")), read(QStringLiteral(MORVALEN_TEST_DATA "/../../resources/samples/hello/main.c")));
}

} // namespace
