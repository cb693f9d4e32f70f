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
  // tool tip, a question (reload, index), a key of the numeric keypad, the
  // find dialogs' histories and the spelling of a comment as it is
  // coloured.
  "Text Editor/Ask For Index",
  "Text Editor/Bold Popup Diagnostics",
  "Text Editor/Confirm Modified File Reload",
  "Text Editor/Find/History",
  "Text Editor/Numeric Keypad Enabled",
  "Text Editor/Replace/History",
  "Text Editor/Show Tooltip",
  "Text Editor/Spell Checking",
  // No effect built yet: nothing in the IDE reads these.
  "Environment/Bookmarks",
  // Read only where they are used (a command, a build, a dialog, a
  // download, a debug session) rather than applied at start-up and on
  // change, or only by code that never runs.
  "ARM/Build/Compiler Can Rename Sections",
  "Environment/Build/Building Threads",
  "Environment/Build/Confirm Debugger Stop",
  "Environment/Build/Find Error After Build",
  "Environment/Build/Keep Going On Error",
  "Environment/Build/Parallel Project Building",
  "Environment/Build/Save Project File On Build",
  "Environment/Clipboard Ring/Contents",
  "Environment/Clipboard Ring/Max Entries",
  "Environment/Clipboard Ring/Save",
  "Environment/Error Display Mode",
  "Environment/External Web Browser",
  "Environment/General/Solution Directory",
  "Environment/Internet/Download History",
  "Environment/Internet/Enable Debugging",
  "Environment/Internet/HTTP Proxy Port",
  "Environment/Internet/HTTP Proxy Server",
  "Environment/Internet/Max Download History Items",
  "Environment/Launcher Enabled",
  "Environment/Launcher Use Latest Installations Only",
  "Environment/Package/Check Solution Package Dependencies",
  "Environment/Package/Destination Directory",
  "Environment/Package/Show Logos",
  "Environment/Package/Source Directory",
  "Environment/Package/Source URL",
  "Environment/Package/Use Content Delivery Network",
  "Environment/Permit Multiple Tolm Instances",
  "Environment/Printing/Bottom Margin",
  "Environment/Printing/Left Margin",
  "Environment/Printing/Orientation",
  "Environment/Printing/Page Size",
  "Environment/Printing/Right Margin",
  "Environment/Printing/Top Margin",
  "Environment/Project Explorer/Context Menu Common Folder",
  "Environment/Project Explorer/Context Menu Properties Position",
  "Environment/Project Explorer/Context Menu Show Favorites",
  "Environment/Project Explorer/External Editor",
  "Environment/Project Explorer/Filename Replace Macros",
  "Environment/Project Explorer/Starred File Names",
  "Environment/Properties Windows/Public Setting Check",
  "Environment/Show Selector",
  "Environment/Source Code Control/DiffCommand",
  "Environment/Source Code Control/MergeCommand",
  "Environment/Windows/Show Filename Tooltips",
  "Find In Files/Context",
  "Find In Files/File Type",
  "Find In Files/Find History",
  "Find In Files/Folder History",
  "Find In Files/Replace History",
  "Project Explorer/Confirm Configuration Folder Delete",
  "Project Explorer/Confirm Reject Property Changes",
  "Windows/Outline/Group Defines",
  "Windows/Outline/Group Ifs",
  "Windows/Outline/Group Includes",
  "Windows/Outline/Group Top Level Items",
  "Windows/Outline/Group Visibility",
  "Windows/Outline/Hide Region Prefix",
  "Windows/Outline/Preview Refresh Mode",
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
  const ProcessResult r = runProgram(QStringLiteral(MORVALEN_STARTUP_TRACE),
                                     {"-disable-launcher", "-noclang", "-set-setting", "Environment/Splash Screen=Never"},
                                     home.path(),
                                     {"QT_QPA_PLATFORM=offscreen", "MORVALEN_QUIT_WHEN_SHOWN=1",
                                      "MORVALEN_TRACE_OPTION_READS=1", "MORVALEN_ANSWER_MESSAGE_BOXES=1",
                                      "MORVALEN_TRACE_OPEN_FILES=" + opened.join(QDir::listSeparator()),
                                      "MORVALEN_TRACE_DEBUG_PROGRAM=" + elf},
                                     240000);
  ASSERT_TRUE(r.finished) << r.output.toStdString();
  ASSERT_EQ(r.status, 0) << r.output.toStdString();
  // The session ran to its end: what it read counts only then.
  ASSERT_TRUE(r.output.split(QLatin1Char('\n')).contains("debug stopped")) << r.output.toStdString();
  for (const QString &path : opened)
    ASSERT_TRUE(r.output.split(QLatin1Char('\n')).contains("opened " + path)) << r.output.toStdString();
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
