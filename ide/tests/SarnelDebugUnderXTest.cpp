// The installed sarnel under its own X server debugs a solution on the
// built-in simulator as a user does, by its keys: Go builds and stops at
// main, step over, into and out, restart, stop and exit.  Every stop is the
// place arm-none-eabi-addr2line gives for its pc.
#include "IdeTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

bool haveX()
{
  return !QStandardPaths::findExecutable("xvfb-run").isEmpty() && !QStandardPaths::findExecutable("xdotool").isEmpty() &&
         !QStandardPaths::findExecutable("import").isEmpty();
}

// addr2line's function and place of an address: {function, "file:line"}.
QStringList addr2line(const QString &elf, const QString &pc)
{
  QProcess p;
  p.start("arm-none-eabi-addr2line", {"-f", "-e", elf, pc});
  p.waitForFinished(30000);
  const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split('\n');
  return {lines.value(0), lines.value(1).section(' ', 0, 0)};
}

TEST(SarnelDebugUnderX, GoStopsAtMainThenStepsRestartsAndStops)
{
  testApplication();
  ASSERT_TRUE(haveX()) << "xvfb-run, xdotool and import are needed";
  QTemporaryDir home, work;
  const QString sample = work.filePath("vars");
  ASSERT_EQ(QProcess::execute("cp", {"-r", MORVALEN_TEST_DATA "/debugvars", sample}), 0);
  const QString stops = work.filePath("stops.txt");
  const QString picture = screensDirectory() + "/sarnel-debug-stopped.png";
  QFile::remove(picture);
  const int display = 200 + (QCoreApplication::applicationPid() + 523) % 700;
  const ProcessResult r =
    runProgram("xvfb-run",
               {"-a", "-n", QString::number(display), "-s", "-screen 0 1400x900x24",
                MORVALEN_TEST_DATA "/sarnel-debug-under-x.sh", installedProgram("sarnel"), sample + "/vars.kqp", stops,
                picture},
               home.path(), {"QT_QPA_PLATFORM=xcb", "MORVALEN_ROOT_USER_DIR=" + home.path() + "/user"}, 280000);
  ASSERT_TRUE(r.finished) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(r.output.contains("status 0\n")) << r.output;
  QFile log(stops);
  ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << r.output;
  const QStringList lines = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
  const QRegularExpression stop("^stop pc=(0x[0-9a-f]+) file=(.*) line=(\\d+)$");
  QStringList places, called;
  const QString elf = sample + "/Debug/vars.elf";
  QString found = elf;
  if (!QFileInfo::exists(found)) {
    // The output directory of the configuration, wherever the project
    // system puts it.
    QProcess p;
    p.start("find", {sample, "-name", "vars.elf"});
    p.waitForFinished(10000);
    found = QString::fromUtf8(p.readAll()).trimmed().section('\n', 0, 0);
  }
  ASSERT_TRUE(QFileInfo::exists(found)) << r.output;
  for (const QString &line : lines) {
    const auto m = stop.match(line);
    if (!m.hasMatch())
      continue;
    const QStringList answer = addr2line(found, m.captured(1));
    const QString reference = answer.value(1);
    called << answer.value(0);
    EXPECT_EQ(QFileInfo(m.captured(2)).fileName() + ":" + m.captured(3),
              QFileInfo(reference.section(':', 0, -2)).fileName() + ":" + reference.section(':', -1))
      << line.toStdString();
    places << QFileInfo(m.captured(2)).fileName() + ":" + m.captured(3);
  }
  ASSERT_EQ(places.size(), 6) << lines.join('\n');
  // Go stops in main, step into enters twice, step over stays there, step
  // out returns to main; restart stops in main where Go did.
  EXPECT_EQ(places.first(), places.last());
  EXPECT_EQ(called, (QStringList{"main", "twice", "twice", "main", "main", "main"}));
  for (const QString &p : places)
    EXPECT_TRUE(p.startsWith("vars.c:")) << p;
  // The Debug perspective shows the watch window at every stop.
  EXPECT_EQ(lines.filter(QRegularExpression("^Watch 1: ")).size(), 6) << lines.join('\n').toStdString();
  EXPECT_GT(QFileInfo(picture).size(), 10000);
}

} // namespace
