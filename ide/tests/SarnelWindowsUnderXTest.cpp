// The installed sarnel under its own X server with a solution whose session
// holds a breakpoint: Go stops at main, Go again stops at the session's
// breakpoint where gdb-multiarch puts it, the Debug layout shows the
// breakpoints, call stack, registers, memory and disassembly windows, and
// the session written at exit keeps the breakpoint with its relative path.
#include "IdeTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

bool haveTools()
{
  for (const char *tool : {"xvfb-run", "xdotool", "import", "gdb-multiarch", "arm-none-eabi-gcc"})
    if (QStandardPaths::findExecutable(tool).isEmpty())
      return false;
  return true;
}

QString gdbBreakpointAddress(const QString &elf, const QString &location)
{
  QProcess p;
  p.start("gdb-multiarch", {"-batch", "-nx", "-ex", "break " + location, elf});
  p.waitForFinished(60000);
  const QRegularExpressionMatch m =
    QRegularExpression("Breakpoint 1 at (0x[0-9a-f]+)").match(QString::fromUtf8(p.readAllStandardOutput()));
  return m.hasMatch() ? m.captured(1) : QString();
}

TEST(SarnelWindowsUnderX, TheSessionsBreakpointStopsTheRunAndTheDebugWindowsShow)
{
  testApplication();
  if (!haveTools())
    GTEST_SKIP() << "xvfb-run, xdotool, import, gdb-multiarch and arm-none-eabi-gcc are needed";
  QTemporaryDir home, work;
  const QString sample = work.filePath("vars");
  ASSERT_EQ(QProcess::execute("cp", {"-r", MORVALEN_TEST_DATA "/debugvars", sample}), 0);
  // The session of the solution: one breakpoint on the line of combine's
  // sum, by its path relative to the session file.
  QFile session(sample + "/vars.kqs");
  ASSERT_TRUE(session.open(QIODevice::WriteOnly));
  session.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE Sarnel_Session_File>\n<session>\n"
                " <Breakpoints>\n"
                "  <BreakpointListItem counter=\"0\" group=\"Breakpoints\" type=\"Breakpoint\" state=\"2\""
                " expression=\"\" filename=\"vars.c\" line=\"18\" useHWbreakpoint=\"false\" hardwareBreakpoint=\"\""
                " isFunctionBreakpoint=\"false\" trigger=\"\" action=\"\"/>\n"
                " </Breakpoints>\n</session>\n");
  session.close();
  const QString stops = work.filePath("stops.txt");
  QDir().mkpath(MORVALEN_BUILD_DIR "/screens/ide-window-hookups");
  const QString picture = MORVALEN_BUILD_DIR "/screens/ide-window-hookups/sarnel-debug-windows.png";
  QFile::remove(picture);
  const int display = 200 + (QCoreApplication::applicationPid() + 611) % 700;
  const ProcessResult r =
    runProgram("xvfb-run",
               {"-a", "-n", QString::number(display), "-s", "-screen 0 1400x900x24",
                MORVALEN_TEST_DATA "/sarnel-windows-under-x.sh", installedProgram("sarnel"), sample + "/vars.kqp",
                stops, picture},
               home.path(), {"QT_QPA_PLATFORM=xcb", "MORVALEN_ROOT_USER_DIR=" + home.path() + "/user"}, 280000);
  ASSERT_TRUE(r.finished) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(r.output.contains("status 0\n")) << r.output;
  QFile log(stops);
  ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << r.output;
  const QStringList lines = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts).filter(QRegularExpression("^stop "));
  ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
  const QRegularExpression stop("^stop pc=0x0*([0-9a-f]+) file=(.*) line=(\\d+)$");
  const QRegularExpressionMatch second = stop.match(lines[1]);
  ASSERT_TRUE(second.hasMatch()) << lines[1].toStdString();
  // The output directory of the configuration, wherever the project system
  // puts it.
  QProcess find;
  find.start("find", {sample, "-name", "vars.elf"});
  find.waitForFinished(10000);
  const QString elf = QString::fromUtf8(find.readAll()).trimmed().section('\n', 0, 0);
  ASSERT_TRUE(QFileInfo::exists(elf)) << r.output.toStdString();
  EXPECT_EQ("0x" + second.captured(1), gdbBreakpointAddress(elf, "vars.c:18"));
  EXPECT_EQ(QFileInfo(second.captured(2)).fileName() + ":" + second.captured(3), "vars.c:18");
  EXPECT_GT(QFileInfo(picture).size(), 10000);

  // The session written at exit still has the breakpoint, relative.
  ASSERT_TRUE(session.open(QIODevice::ReadOnly));
  QDomDocument document;
  ASSERT_TRUE(bool(document.setContent(&session)));
  const QDomElement item =
    document.documentElement().firstChildElement("Breakpoints").firstChildElement("BreakpointListItem");
  ASSERT_FALSE(item.isNull()) << document.toString().toStdString();
  EXPECT_EQ(item.attribute("filename"), "vars.c");
  EXPECT_EQ(item.attribute("line"), "18");
  EXPECT_EQ(item.attribute("state"), "2");
}

} // namespace
