// Every environment option the IDE defines is read by the running IDE: at
// start-up (up to showing its main window) or by a setting-changed handler
// when the option is written.  The IDE's own start-up runs in the witness
// program, which records each option read through the settings and writes
// every defined option once the window is up.  Its workload takes the roads
// of the options read only at an action (a debug session, a build, the
// editors' questions and dialogs, source control, a link, an added file).
// A second start, with a file to open while an instance runs, records what
// the launcher and the single-instance choice read before it hands the file
// over.  An option defined without a reader (one shown in Tools > Options
// and saved, with no effect) fails.
#include "IdeTestSupport.h"

#include "TolmApplication.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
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
  // Hidden, never shown in Tools > Options: the bookmarks themselves are
  // kept in the session file, and nothing reads this list.
  "Environment/Bookmarks",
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
                "}\n"
                "/* Nothing runs below this line. */\n");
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
  // The solution names a package as it opens (one no registry knows, so
  // nothing is asked).
  {
    QFile kqp(solution);
    ASSERT_TRUE(kqp.open(QIODevice::ReadOnly));
    QByteArray text = kqp.readAll();
    kqp.close();
    const QByteArray common = "project_type=\"Executable\" />";
    ASSERT_TRUE(text.contains(common));
    text.replace(text.indexOf(common), common.size(),
                 "project_type=\"Executable\" package_dependencies=\"nosuch\" />");
    ASSERT_TRUE(kqp.open(QIODevice::WriteOnly | QIODevice::Truncate));
    kqp.write(text);
  }
  // The solution's folder is a git repository, and a header has changed
  // since it was committed.
  const QString folder = home.filePath("hello");
  for (const QStringList &git : {QStringList{"init", "-q", "-b", "main"}, QStringList{"add", "."},
                                 QStringList{"-c", "user.name=Witness", "-c", "user.email=witness@example.com", "-c",
                                             "commit.gpgsign=false", "commit", "-q", "-m", "first"}})
    ASSERT_EQ(QProcess::execute("git", QStringList{"-C", folder} + git), 0) << git.join(' ').toStdString();
  {
    QFile header(folder + "/stats.h");
    ASSERT_TRUE(header.open(QIODevice::Append));
    header.write("/* changed since the commit */\n");
  }
  const ProcessResult r = runProgram(QStringLiteral(MORVALEN_STARTUP_TRACE),
                                     {"-disable-launcher",
                                      // The source browser's libclang in this process, no index
                                      // program.
                                      "-noindex", "-set-setting", "Environment/Splash Screen=Never",
                                      // Links open in a browser that does nothing.
                                      "-set-setting", "Environment/External Web Browser=true",
                                      // The compare and merge programs, that change nothing.
                                      "-set-setting", "Environment/Source Code Control/DiffCommand=true",
                                      "-set-setting", "Environment/Source Code Control/MergeCommand=true"},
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
  // Run to a line without code: the debugger's error in the status bar.
  ASSERT_TRUE(outputLines.contains("debug run to line 17: stopped, \"No code for breakpoint\"")) << r.output.toStdString();
  // A build during the session asked to stop it; cancelled, nothing built.
  ASSERT_TRUE(outputLines.contains("debug build asked \"This operation needs to stop the debugger.  Stop the "
                                   "debugger?\", not built, stopped"))
    << r.output.toStdString();
  for (const char *line :
       {"workload: ran EditLocateNext", "workload: editor context menu", "workload: changed source reloaded", "workload: acted in EditFind",
        "workload: acted in EditReplace", "workload: editor tool tip", "workload: comment painted",
        "workload: ran HelpTarvikHomePage", "workload: stats.h compared and merged",
        "workload: definition asked \"Can't find the symbol 'undeclared_thing' do you want to index the project?\"",
        "workload: file added"})
    ASSERT_TRUE(outputLines.contains(QLatin1String(line))) << line << "\n" << r.output.toStdString();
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

  // A second start with the solution to open, the launcher on, while an
  // instance runs (this test listens on its channel): what the launcher
  // and the single-instance choice read before the file is handed over.
  QTemporaryDir second;
  ASSERT_TRUE(second.isValid());
  QDir().mkpath(second.filePath("run"));
  QFile::setPermissions(second.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QByteArray runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", second.filePath("run").toLocal8Bit());
  const QString channel = TolmApplication::instanceChannelName();
  qputenv("XDG_RUNTIME_DIR", runtimeBefore);
  QLocalServer running;
  running.setSocketOptions(QLocalServer::UserAccessOption);
  ASSERT_TRUE(running.listen(channel)) << channel.toStdString();
  const ProcessResult handed = runProgram(QStringLiteral(MORVALEN_STARTUP_TRACE),
                                          {"-noclang", "-set-setting", "Environment/Splash Screen=Never", solution},
                                          second.path(),
                                          {"QT_QPA_PLATFORM=offscreen", "MORVALEN_QUIT_WHEN_SHOWN=1",
                                           "MORVALEN_TRACE_OPTION_READS=1", "MORVALEN_ANSWER_MESSAGE_BOXES=1"},
                                          120000);
  ASSERT_TRUE(handed.finished) << handed.output.toStdString();
  ASSERT_EQ(handed.status, 0) << handed.output.toStdString();
  // The solution went to the running instance: no window of its own.
  // The probe whether an instance runs sends nothing; the hand-over sends
  // the file's length and its path.
  QByteArray message;
  for (int i = 0; i < 5 && message.size() < 4; ++i) {
    if (!running.hasPendingConnections() && !running.waitForNewConnection(1000))
      continue;
    while (QLocalSocket *socket = running.nextPendingConnection()) {
      socket->waitForReadyRead(1000);
      const QByteArray data = socket->readAll();
      if (data.size() >= 4)
        message = data;
    }
  }
  EXPECT_EQ(QString::fromUtf8(message.mid(4)), QFileInfo(solution).absoluteFilePath());
  EXPECT_FALSE(handed.output.contains("[main window shown")) << handed.output.toStdString();
  for (const QString &line : handed.output.split(QLatin1Char('\n')))
    if (line.startsWith(QLatin1String("read ")))
      read.insert(line.mid(5));
  running.close();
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
