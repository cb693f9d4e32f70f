/*
 * Drives the console builder inside the test process and compares exactly what reaches standard
 * output and standard error, along with the error count and the files left on disk. The commands
 * are real children, mostly small /bin/sh scripts run in a temporary directory, so quoting, stream
 * handling and exit status are exercised end to end. Where waiting could matter, the same command
 * runs through runCommand and through startCommand followed by a loop of poll and idleWhileBusy,
 * and both must give the same result.
 */
#include "GCCDiagnosticParser.h"
#include "HostPlatform.h"
#include "ZephBuildBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "ExecSearch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The console builder run in the test process: its printed lines, the
// commands it runs and how it counts the ones that fail.

namespace {

struct Captured
{
  std::string out;
  std::string err;
};

// Runs f with both streams redirected. The redirection is at file descriptor level, so output
// written through stdio and directly to the descriptors is caught alike. The flushes push out what
// stdio still buffers before the text is fetched. Expectations inside f still register, but their
// results do not depend on the captured text.
template <typename F>
Captured capture(F f)
{
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  f();
  std::fflush(stdout);
  std::fflush(stderr);
  Captured c;
  c.out = testing::internal::GetCapturedStdout();
  c.err = testing::internal::GetCapturedStderr();
  return c;
}

// Passes the script as a single argument of an explicit shell, because the builder itself takes an
// argument vector and would not interpret redirections or semicolons.
QStringList sh(const char *script)
{
  return {QStringLiteral("/bin/sh"), QStringLiteral("-c"), QString::fromUtf8(script)};
}

} // namespace

TEST(ZephBuildBuilder, PrintsLinesWithJobPrefixOrIndentation)
{
  // 0 and -1 must give the same indented form; 2 stands for the prefixed form, where group depth
  // has no effect on the line.
  for (int job : {0, -1, 2}) {
    ZephBuildBuilder b(job, false, false, false, nullptr, false);
    const Captured c = capture([&] {
      // A null node is allowed and shows as an empty project name in the title. The title is
      // already indented by its own group: two spaces for the first, four for the nested one.
      b.beginGroup(nullptr, QStringLiteral("Compiling 'a.c'"), QStringLiteral("Debug"), 0);
      b.beginGroup(nullptr, QStringLiteral("Linking"), QStringLiteral("Debug"), 0);
      // A tab, a Latin-1 letter and a character beyond Latin-1.
      b.note(QStringLiteral("\tnote \u00e9t\u20ac"));
      // Must leave no trace in either expected text and must not raise the error count, which is
      // why the count below is 1.
      b.warning(QStringLiteral("not shown"));
      b.endGroup(nullptr, QString());
      // One group is still open here, so the unprefixed form has two spaces; the message after the
      // second endGroup has none.
      b.status(QStringLiteral("status"));
      b.error(QStringLiteral("error"));
      b.endGroup(nullptr, QString());
      b.message(QStringLiteral("message"));
    });
    // The note shows the difference in filtering. With a prefix the tab stays, the Latin-1 letter
    // becomes the byte E9 and the euro sign becomes a question mark; without one all three are
    // dropped, leaving "note t".
    if (job > 0)
      EXPECT_EQ(c.out, "2>Compiling 'a.c' from project '' in configuration 'Debug'\n"
                       "2>Linking from project '' in configuration 'Debug'\n"
                       "2>\tnote \xe9t?\n"
                       "2>status\n2>error\n2>message\n")
          << job;
    else
      EXPECT_EQ(c.out, "  Compiling 'a.c' from project '' in configuration 'Debug'\n"
                       "    Linking from project '' in configuration 'Debug'\n"
                       "    note t\n"
                       "  status\n  error\nmessage\n")
          << job;
    // Errors of the builder itself go to standard output, so that they keep their place among the
    // other lines.
    EXPECT_EQ(c.err, "");
    // The error counts; notes, status lines and messages do not.
    EXPECT_EQ(b.errorCount(), 1);
  }
}

TEST(ZephBuildBuilder, DryRunEchoesAndRunsNothing)
{
  QTemporaryDir dir;
  ZephBuildBuilder b(0, true, true, false, nullptr, false);
  const Captured c = capture([&] {
    b.runCommand(dir.path(), {QStringLiteral("no-such-tool"), QStringLiteral("-o"), QStringLiteral("x.o")},
                 dir.path() + "/obj/x.o");
    // The script would create the file "made", so its absence afterwards proves that the shell did
    // not run. In the echoed line only the argument containing a space is quoted.
    b.startCommand(dir.path(), sh("touch made"), QString());
    // With no child started, the first poll must already report completion, or a polling caller
    // would loop forever.
    EXPECT_TRUE(b.poll());
  });
  EXPECT_EQ(c.out, "no-such-tool -o x.o\n/bin/sh -c 'touch made'\n");
  EXPECT_EQ(b.errorCount(), 0);
  EXPECT_FALSE(QFile::exists(dir.path() + "/made"));
  // Not even the output's directory is made.
  EXPECT_FALSE(QFile::exists(dir.path() + "/obj"));
}

// Only a builder that printed nothing and was given no command may let a
// build be answered from its record later.
TEST(ZephBuildBuilder, ActivityOfEveryKindIsSeen)
{
  QTemporaryDir dir;
  const std::vector<std::function<void(ZephBuildBuilder &)>> acts = {
      [&](ZephBuildBuilder &b) { b.beginGroup(nullptr, QStringLiteral("Compiling"), QStringLiteral("D"), 0); },
      [&](ZephBuildBuilder &b) { b.status(QStringLiteral("s")); },
      [&](ZephBuildBuilder &b) { b.note(QStringLiteral("n")); },
      [&](ZephBuildBuilder &b) { b.message(QStringLiteral("m")); },
      [&](ZephBuildBuilder &b) { b.error(QStringLiteral("e")); },
      [&](ZephBuildBuilder &b) { b.outputLine(1, "out"); },
      [&](ZephBuildBuilder &b) { b.runCommand(dir.path(), {QStringLiteral("true")}, QString()); },
  };
  for (size_t i = 0; i < acts.size(); ++i) {
    // Echo is off and dry run is on, so the last act neither prints its command nor runs it, yet
    // it must still count as activity. Each act gets a fresh builder so that none can hide behind
    // an earlier one.
    ZephBuildBuilder b(0, false, true, false, nullptr, false);
    EXPECT_TRUE(b.didNothing());
    capture([&] { acts[i](b); });
    EXPECT_FALSE(b.didNothing()) << i;
  }
}

// The empty line in the middle checks that blank output is kept and gets its own prefix.
TEST(ZephBuildBuilder, ToolOutputGoesToItsStreamWithPrefix)
{
  QTemporaryDir dir;
  struct Case
  {
    int job;
    bool noStderr;
    const char *out;
    const char *err;
  } cases[] = {
      {0, false, "one\n\nthree\n", "two\n"},
      {0, true, "one\n\ntwo\nthree\n", ""},
      {2, false, "2>one\n2>\n2>three\n", "2>two\n"},
  };
  for (const Case &k : cases) {
    for (bool wait : {true, false}) {
      ZephBuildBuilder b(k.job, false, false, k.noStderr, nullptr, false);
      const Captured c = capture([&] {
        // Standard output and standard error are separate streams with no order between them. The
        // pauses let each line be read before the next is written, which the noStderr case needs
        // to expect "two" ahead of "three".
        const QStringList command = sh("echo one; echo; sleep 0.05; echo two >&2; sleep 0.05; echo three");
        if (wait) {
          b.runCommand(dir.path(), command, QString());
        } else {
          b.startCommand(dir.path(), command, QString());
          Builder *busy[] = {&b};
          while (!b.poll())
            b.idleWhileBusy(1, busy);
        }
      });
      EXPECT_EQ(c.out, k.out) << k.job << k.noStderr << wait;
      EXPECT_EQ(c.err, k.err) << k.job << k.noStderr << wait;
      EXPECT_EQ(b.errorCount(), 0);
    }
  }
}

// A program that cannot be started is named, told apart from a tool that
// exits with 255 itself, and a tool ended by a signal has its own message;
// each counts once and leaves no output file.
TEST(ZephBuildBuilder, FailedCommandsAreCountedAndReported)
{
  // The scripts write to out/made.o without creating "out", so they depend on the builder making
  // the output's directory first.
  QTemporaryDir dir;
  const QString output = dir.path() + "/out/made.o";
  struct Case
  {
    // The messages are constants, so SEARCHED and PLAIN stand in for the system's error text and
    // the temporary path, which are known only at run time and filled in below.
    QStringList command;
    const char *message;
  } cases[] = {
      {{QStringLiteral("no-such-tool-anywhere"), QStringLiteral("x")},
       "can't execute command \"no-such-tool-anywhere\": SEARCHED\n"},
      {{dir.path() + "/plain.txt"}, "can't execute command \"PLAIN\": Permission denied\n"},
      {sh("echo partial > out/made.o; exit 255"), ""},
      {sh("echo partial > out/made.o; exit 1"), ""},
      {sh("echo partial > out/made.o; kill -SEGV $$"),
       "command \"/bin/sh\" terminated by signal 11 (Segmentation fault)\n"},
  };
  // Created without execute permission, so starting it fails with "Permission denied" although the
  // file exists.
  QFile plain(dir.path() + "/plain.txt");
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.write("not a program\n");
  plain.close();
  for (const Case &k : cases) {
    for (bool wait : {true, false}) {
      ZephBuildBuilder b(0, false, false, false, nullptr, false);
      const Captured c = capture([&] {
        if (wait) {
          b.runCommand(dir.path(), k.command, output);
        } else {
          b.startCommand(dir.path(), k.command, output);
          Builder *busy[] = {&b};
          while (!b.poll())
            b.idleWhileBusy(1, busy);
        }
      });
      std::string expected = k.message;
      // What the C library's own search of PATH gives ("No such file or
      // directory", or "Permission denied" where PATH names a directory
      // this user may not search).
      const std::string searched = "SEARCHED";
      if (expected.find(searched) != std::string::npos)
        expected.replace(expected.find(searched), searched.size(), std::strerror(testsupport::execvpError("no-such-tool-anywhere")));
      const std::string placeholder = "PLAIN";
      if (expected.find(placeholder) != std::string::npos)
        expected.replace(expected.find(placeholder), placeholder.size(),
                         (dir.path() + "/plain.txt").toStdString());
      EXPECT_EQ(c.out, expected) << k.command.join(' ').toStdString() << wait;
      EXPECT_EQ(b.errorCount(), 1) << k.command.join(' ').toStdString();
      EXPECT_FALSE(QFile::exists(output)) << k.command.join(' ').toStdString();
      // Only the file is removed, not its directory. This holds for the first case too, whose
      // program never starts.
      EXPECT_TRUE(QFileInfo(dir.path() + "/out").isDir());
    }
  }
}

// Only whole words match: "rm" is replaced even after -exec, while "rmdir", "xcp" and "/bin/rm"
// stay as they are. The helpers go to libexec, prepcopy and defgen to bin.
TEST(ZephBuildBuilder, RewritesEveryInternalToolName)
{
  initInstallDirectories("/opt/tolm/bin/zephbuild", 1);
  const QStringList rewritten = ZephBuildBuilder::rewriteToolNames(
      {"find", ".", "-name", "*.o", "-exec", "rm", "{}", ";", "cp", "rmdir", "chmod", "prepcopy",
       "defgen", "/bin/rm", "xcp"});
  EXPECT_EQ(rewritten.join(' '), QStringLiteral("find . -name *.o -exec /opt/tolm/libexec/rm {} ; "
                                                "/opt/tolm/libexec/cp rmdir /opt/tolm/libexec/chmod "
                                                "/opt/tolm/bin/prepcopy /opt/tolm/bin/defgen /bin/rm xcp"));
}

// The parser is given the working directory and the program's base name, "sh" for /bin/sh. The "In
// function" line is dropped and the diagnostic appears on standard output because noStderr is set.
TEST(ZephBuildBuilder, DiagnosticParserLearnsTheCommandAndDropsNoise)
{
  QTemporaryDir dir;
  GCCDiagnosticParser parser;
  ZephBuildBuilder b(0, false, false, true, &parser, false);
  EXPECT_EQ(b.diagnosticParser(), &parser);
  const Captured c = capture([&] {
    b.runCommand(dir.path(),
                 sh("echo \"a.c: In function 'main':\" >&2; echo 'a.c:3:1: error: oops' >&2"),
                 QString());
  });
  EXPECT_EQ(parser.directory, dir.path());
  EXPECT_EQ(parser.program, QStringLiteral("sh"));
  EXPECT_EQ(c.out, "a.c:3:1: error: oops\n");
}

TEST(ZephBuildBuilder, WaitForOutputWakesOnChildOutput)
{
  QTemporaryDir dir;
  ZephBuildBuilder b(0, false, false, false, nullptr, true);
  const Captured c = capture([&] {
    b.startCommand(dir.path(), sh("sleep 0.1; echo done"), QString());
    Builder *busy[] = {&b};
    while (!b.poll())
      b.idleWhileBusy(1, busy);
  });
  // A wait that outlasts its second (a loaded machine) says so; the output
  // still arrives whole.
  std::string out = c.out;
  // The search restarts after each removal, so several timeouts are handled; 13 is the length of
  // "poll timeout" with its newline.
  for (size_t at; (at = out.find("poll timeout\n")) != std::string::npos;)
    out.erase(at, 13);
  EXPECT_EQ(out, "done\n");
  EXPECT_EQ(b.errorCount(), 0);
}
