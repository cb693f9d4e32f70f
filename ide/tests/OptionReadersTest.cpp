// Every environment option the IDE defines is read by the running IDE: at
// start-up (up to showing its main window) or by a setting-changed handler
// when the option is written.  The IDE's own start-up runs in the witness
// program, which records each option read through the settings and writes
// every defined option once the window is up.  An option defined without a
// reader (one shown in Tools > Options and saved, with no effect) fails.
#include "IdeTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The options the running IDE does not read at start-up nor when they are
// written, in groups.  Keep the list exact: the test fails both for
// an option without a reader that is missing here and for one listed here
// that the IDE now reads, so that an option leaves the list as soon as the
// IDE applies it at start-up and on change.
const char *const stillWithoutReader[] = {
  // The code editor's options read where they are used, each time with the
  // value of the moment: a diagnostic shown beside the caret, a hover's
  // tool tip, a question (reload, index), the find dialogs' histories and
  // the spelling of a comment as it is coloured.
  "Text Editor/Ask For Index",
  "Text Editor/Bold Popup Diagnostics",
  "Text Editor/Confirm Modified File Reload",
  "Text Editor/Find/History",
  "Text Editor/Replace/History",
  "Text Editor/Show Tooltip",
  "Text Editor/Spell Checking",
  // The console histories of the Immediate and Calculator windows, read
  // when the window is made at its first use (FrameCommands.cpp): the
  // witness's session shows neither.
  "Environment/Calcpad/Console History",
  "Environment/Debug Immediate Window/Console History",
  // Hidden, never shown in Tools > Options: the bookmarks themselves are
  // kept in the session file, and nothing reads this list.
  "Environment/Bookmarks",
  // Read before the main window, on roads the witness does not take: the
  // launcher only with a file to open and without -disable-launcher, the
  // single-instance choice only in a second instance (both in
  // SarnelStartup.cpp; SecondInstanceOptionsTest.cpp starts that second
  // instance with the choice on and off).
  "Environment/Launcher Enabled",
  "Environment/Launcher Use Latest Installations Only",
  "Environment/Permit Multiple Tolm Instances",
  // Read at actions the witness does not take: a build while a debug
  // session runs (TolmWindowBuild.cpp), an error reported from a debug
  // session or a binary compare (TolmWindow::displayError), a link opened
  // in the web browser (ExternalBrowser.cpp), a solution that names
  // packages as it opens (PackageCommands.cpp), a file added to a project
  // (ProjectWindow::addFile and the file location chooser) and a compare
  // or merge with a file under source control (SourceControlCompare.cpp,
  // ProjectWindowSourceControl.cpp).
  "Environment/Build/Confirm Debugger Stop",
  "Environment/Error Display Mode",
  "Environment/External Web Browser",
  "Environment/Package/Check Solution Package Dependencies",
  "Environment/Project Explorer/Filename Replace Macros",
  "Environment/Source Code Control/DiffCommand",
  "Environment/Source Code Control/MergeCommand",
};

} // namespace

TEST(OptionReaders, EveryDefinedOptionIsReadByTheRunningIde)
{
  testApplication();
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  // Source files of each language open in editors: what an editor reads
  // when it opens and when its options change counts as read.
  const struct
  {
    const char *name;
    const char *text;
  } sources[] = {{"main.c", "int main(void)\n{\n  return 0;\n}\n"},
                 {"Main.java", "class Main\n{\n}\n"},
                 {"startup.s", "  .text\nreset:\n  b reset\n"},
                 {"notes.txt", "Plain text.\n"}};
  // A program to debug: a function with an array and a float called from
  // main, on the Cortex-M3 board of the variables programs.
  QFile program(home.filePath("traced.c"));
  ASSERT_TRUE(program.open(QIODevice::WriteOnly));
  program.write("volatile int sink;\n"
                "__attribute__((noinline)) int scaled(int n)\n"
                "{\n"
                "  int values[4] = {n, n + 1, n + 2, n + 3};\n"
                "  float factor = 1.5f;\n"
                "  int total = 0;\n"
                "  for (int i = 0; i < 4; ++i)\n"
                "    total += (int)(values[i] * factor);\n"
                "  return total;\n"
                "}\n"
                "int main(void)\n"
                "{\n"
                "  sink = scaled(3);\n"
                "  for (;;)\n"
                "    ;\n"
                "}\n");
  program.close();
  const QString elf = home.filePath("traced.elf");
  QProcess gcc;
  gcc.setProcessChannelMode(QProcess::MergedChannels);
  gcc.start("arm-none-eabi-gcc", {"-mcpu=cortex-m3", "-mthumb", "-g", "-O0", "-nostdlib", "-T",
                                  MORVALEN_TEST_DATA "/debugvars/vars.ld", program.fileName(),
                                  MORVALEN_TEST_DATA "/debugvars/vstartup.c", "-lgcc", "-o", elf});
  ASSERT_TRUE(gcc.waitForFinished(60000));
  ASSERT_EQ(gcc.exitCode(), 0) << gcc.readAll().toStdString();
  QStringList opened;
  for (const auto &source : sources) {
    QFile f(home.filePath(source.name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(source.text);
    opened << f.fileName();
  }
  // A solution with a C project, built and worked with as a user does:
  // what is read at a build, a dialog, a menu or a print counts as read.
  const QString solution = home.filePath("hello/hello.kqp");
  ASSERT_EQ(QProcess::execute("cp", {"-r", MORVALEN_INSTALL_TREE "/samples/hello", home.filePath("hello")}), 0);
  ASSERT_TRUE(QFile::exists(solution));
  const ProcessResult r = runProgram(QStringLiteral(MORVALEN_STARTUP_TRACE),
                                     {"-disable-launcher", "-noclang", "-set-setting", "Environment/Splash Screen=Never"},
                                     home.path(),
                                     {"QT_QPA_PLATFORM=offscreen", "MORVALEN_QUIT_WHEN_SHOWN=1",
                                      "MORVALEN_TRACE_OPTION_READS=1", "MORVALEN_ANSWER_MESSAGE_BOXES=1",
                                      "MORVALEN_TRACE_OPEN_FILES=" + opened.join(QDir::listSeparator()),
                                      "MORVALEN_TRACE_DEBUG_PROGRAM=" + elf,
                                      "MORVALEN_TRACE_WORKLOAD_SOLUTION=" + solution},
                                     240000);
  ASSERT_TRUE(r.finished) << r.output.toStdString();
  ASSERT_EQ(r.status, 0) << r.output.toStdString();
  // The session ran to its end: what it read counts only then.
  ASSERT_TRUE(r.output.split(QLatin1Char('\n')).contains("debug stopped")) << r.output.toStdString();
  for (const QString &path : opened)
    ASSERT_TRUE(r.output.split(QLatin1Char('\n')).contains("opened " + path)) << r.output.toStdString();
  const QStringList outputLines = r.output.split(QLatin1Char('\n'));
  ASSERT_TRUE(outputLines.contains("workload: solution opened")) << r.output.toStdString();
  // The build with the installation's tool chain succeeded.
  ASSERT_TRUE(outputLines.contains("workload: build result 1")) << r.output.toStdString();
  ASSERT_TRUE(outputLines.contains("workload: outline shown")) << r.output.toStdString();
  // The build of sources with an error in them failed.
  ASSERT_TRUE(outputLines.contains("workload: failing build result 2")) << r.output.toStdString();
  ASSERT_TRUE(outputLines.contains("workload: property changed in Debug")) << r.output.toStdString();
  ASSERT_TRUE(outputLines.contains("workload: configuration rows deleted")) << r.output.toStdString();
  QStringList defined;
  QSet<QString> read;
  for (const QString &line : r.output.split(QLatin1Char('\n'))) {
    if (line.startsWith(QLatin1String("defined ")))
      defined << line.mid(8);
    else if (line.startsWith(QLatin1String("read ")))
      read.insert(line.mid(5));
  }
  // The settings' own option table is far larger than this; a run that
  // printed nothing is no check.
  ASSERT_GT(defined.size(), 200) << r.output.toStdString();
  QSet<QString> expected;
  for (const char *key : stillWithoutReader)
    expected.insert(QString::fromLatin1(key));
  QStringList unreadNotListed, listedButRead, listedButUndefined;
  for (const QString &key : defined)
    if (!read.contains(key) && !expected.contains(key))
      unreadNotListed << key;
  for (const QString &key : expected) {
    if (!defined.contains(key))
      listedButUndefined << key;
    else if (read.contains(key))
      listedButRead << key;
  }
  unreadNotListed.sort();
  listedButRead.sort();
  listedButUndefined.sort();
  EXPECT_TRUE(unreadNotListed.isEmpty()) << "defined, never read:\n  "
                                         << unreadNotListed.join("\n  ").toStdString();
  EXPECT_TRUE(listedButRead.isEmpty()) << "listed as without reader, but read:\n  "
                                       << listedButRead.join("\n  ").toStdString();
  EXPECT_TRUE(listedButUndefined.isEmpty()) << "listed, but not defined:\n  "
                                            << listedButUndefined.join("\n  ").toStdString();
}
