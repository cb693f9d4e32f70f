/*
 * Starts real child processes, mostly short shell scripts, and compares the lines, statuses and
 * files they leave with exact expectations. A recording subclass collects what Process delivers
 * through its virtual calls, and helpers turn scripts, lines and files into comparable values. A
 * run either waits and returns the child's status, or returns at once, after which poll() has to
 * be called until it returns false to deliver output and fetch the status. Later tests cover
 * waiting on several children and the helpers built around running a command. The scripts use
 * sleeps to fix the order of events, so shortening them can make results vary.
 */
#include "Path.h"
#include "Process.h"
#include "QTxProcess.h"

#include "ExecSearch.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <string>

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <csignal>

namespace
{
// Records every delivered line as "1:text" (standard output) or "0:text".
class RecordingProcess : public Process
{
public:
  void outputLine(int kind, const char *text) override { lines.push_back(std::to_string(kind) + ":" + text); }
  void idle() override
  {
    // Counts the call and still runs the base version, so the class under test behaves as it would
    // without the recorder.
    ++idles;
    Process::idle();
  }
  std::vector<std::string> lines;
  int idles = 0;
};

QList<QByteArray> words(std::initializer_list<const char *> list)
{
  QList<QByteArray> result;
  for (const char *w : list)
    result.append(QByteArray(w));
  return result;
}

// The script is a single argument of the shell. Words appended after it become redirections for
// run() or parameters of the script.
QList<QByteArray> shell(const char *script)
{
  return words({"/bin/sh", "-c", script});
}

std::string joined(const std::vector<std::string> &lines)
{
  std::string text;
  // The separator depends on the text so far being non-empty. That holds after the first line
  // because each recorded line starts with its kind, even when its text is empty.
  for (const std::string &l : lines)
    text += (text.empty() ? "" : "|") + l;
  return text;
}

QByteArray fileText(const QString &path)
{
  QFile f(path);
  // A marker instead of an empty text lets a test tell a file that was never made from one that is
  // empty.
  if (!f.open(QIODevice::ReadOnly))
    return QByteArray("<missing>");
  return f.readAll();
}
} // namespace

TEST(Process, LinesAndStatusWhenWaiting)
{
  struct Case
  {
    const char *script;
    // The exit code, or -1 when a signal ended the child. A program may itself exit with 255.
    int status;
    // "\n", "\r" and "\r\n" each end one line. In "x\r\r\ny\n" the first "\r" ends x, the "\r\n"
    // ends an empty line, and y follows. A "\r\n" whose halves arrive 0.2 s apart still counts as
    // one ending. Text without an ending is delivered when the child ends, standard output before
    // standard error.
    const char *lines;
  } cases[] = {
      {"printf 'a\\nb'", 0, "1:a|1:b"},
      {"printf 'b'", 0, "1:b"},
      {"printf 'a\\r\\nb\\r\\n'", 0, "1:a|1:b"},
      {"printf 'a\\nb\\n'", 0, "1:a|1:b"},
      {"printf 'x\\ry\\n'", 0, "1:x|1:y"},
      {"printf 'x\\r\\r\\ny\\n'", 0, "1:x|1:|1:y"},
      {"printf '\\n\\n'", 0, "1:|1:"},
      {"echo out; echo err >&2", 0, "1:out|0:err"},
      {"echo out; sleep 0.1; echo late >&2", 0, "1:out|0:late"},
      {"printf 'e' >&2; printf 'o'", 0, "1:o|0:e"},
      {"printf 'a\\r'; sleep 0.2; printf '\\nb\\n'", 0, "1:a|1:b"},
      {"exit 3", 3, ""},
      {"echo bye; exit 255", 255, "1:bye"},
      {"kill -KILL $$", -1, ""},
      {"kill -TERM $$", -1, ""},
  };
  for (const Case &c : cases)
  {
    RecordingProcess p;
    QList<QByteArray> args = shell(c.script);
    EXPECT_EQ(p.run(args, true, nullptr, true, true), c.status) << c.script;
    EXPECT_EQ(joined(p.lines), c.lines) << c.script;
    EXPECT_EQ(p.childId(), 0);
  }
}

TEST(Process, StartFailures)
{
  RecordingProcess p;
  QList<QByteArray> none;
  // An empty command is refused with -1 before anything starts, while a program that cannot be
  // executed gives 255.
  EXPECT_EQ(p.run(none, true, nullptr, true, true), -1);
  QList<QByteArray> missing = words({"/nonexistent/program"});
  EXPECT_EQ(p.run(missing, true, nullptr, true, true), 255);
  // Redirection words are taken out of the caller's list. Here that leaves no command, so the
  // result is -1 and the list is empty.
  QList<QByteArray> onlyRedirect = words({">", "x.txt"});
  QTemporaryDir dir;
  EXPECT_EQ(p.run(onlyRedirect, true, QFile::encodeName(dir.path()).constData(), true, true), -1);
  EXPECT_TRUE(onlyRedirect.isEmpty());
}

// The check without blocking: nothing while the child is quiet, then its
// output, then its end.
TEST(Process, OutputOrEndWithoutBlocking)
{
  RecordingProcess p;
  EXPECT_TRUE(p.outputOrEnd()); // no child: nothing to wait for
  QList<QByteArray> args = shell("sleep 0.3; echo line; sleep 0.3");
  // Without waiting, 0 means that the child was started; it is not its exit status.
  ASSERT_EQ(p.run(args, false, nullptr, true, true), 0);
  // The child sleeps for 0.3 s before writing, so there is neither output nor an end to report
  // yet.
  EXPECT_FALSE(p.outputOrEnd());
  int status = 0;
  while (!p.outputOrEnd())
    usleep(10000);
  // This poll takes the line and returns true, because the child is in its second sleep.
  EXPECT_TRUE(p.poll(status));
  EXPECT_EQ(joined(p.lines), "1:line");
  while (!p.outputOrEnd())
    usleep(10000);
  // The status is valid only once poll() has returned false.
  while (p.poll(status))
  {
  }
  EXPECT_EQ(status, 0);
}

// A failed exec is known apart from a program that exits with 255, and a
// signal apart from an exit; both waiting and not.
TEST(Process, ExecErrorAndEndingSignal)
{
  QTemporaryDir dir;
  const QString plain = dir.path() + "/not-a-program.txt";
  // Written without execute permission, so starting it fails with EACCES and not ENOENT.
  QFile file(plain);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("text\n");
  file.close();
  struct Case
  {
    QList<QByteArray> command;
    int execError;
    int signal;
  } cases[] = {
      {words({"/nonexistent/program"}), ENOENT, 0},
      // What the C library's own search of PATH gives: ENOENT, or EACCES
      // where PATH names a directory this user may not search.
      {words({"no-such-program-on-path"}), testsupport::execvpError("no-such-program-on-path"), 0},
      {QList<QByteArray>{QFile::encodeName(plain)}, EACCES, 0},
      {shell("exit 255"), 0, 0},
      {shell("kill -TERM $$"), 0, SIGTERM},
      {shell("true"), 0, 0},
  };
  for (const Case &c : cases)
    for (bool wait : {true, false})
    {
      RecordingProcess p;
      QList<QByteArray> args = c.command;
      // The return value is not compared, as it is an exit status only when waiting.
      p.run(args, wait, nullptr, true, true);
      // The exec error must be known as soon as run() returns, before any poll, even when not
      // waiting.
      EXPECT_EQ(p.execError(), c.execError) << c.command.join(' ').constData();
      int status = 0;
      // An unwaited child may still be running here, so its ending signal can be read only after
      // this loop.
      while (p.poll(status))
      {
      }
      EXPECT_EQ(p.endingSignal(), c.signal) << c.command.join(' ').constData();
    }
}

TEST(Process, ArgumentsReachTheProgramUnchanged)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  RecordingProcess p;
  // The word "sh" after the script becomes $0, so the loop prints from "a b" onwards. No shell
  // sees the words on the way, which keeps "$HOME" and "*" literal. "x>" and "-DINC=<board.h>"
  // contain redirection characters but are not redirection words as a whole.
  QList<QByteArray> args = words({"/bin/sh", "-c", "for a; do printf '[%s]\\n' \"$a\"; done", "sh", "a b", "$HOME",
                                  "*", "", "\"q\"", "-DINC=<board.h>", "x>", "\xc3\xa9t\xc3\xa9.c", "a;b|c"});
  EXPECT_EQ(p.run(args, true, QFile::encodeName(dir.path()).constData(), true, true), 0);
  EXPECT_EQ(joined(p.lines),
            "1:[a b]|1:[$HOME]|1:[*]|1:[]|1:[\"q\"]|1:[-DINC=<board.h>]|1:[x>]|1:[\xc3\xa9t\xc3\xa9.c]|1:[a;b|c]");
  EXPECT_EQ(args.size(), 13) << "no argument is taken for a redirection";
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()) << "no file was made";
}

TEST(Process, Redirections)
{
  // The pauses fix the order of the two streams, which the rows that send both to one file depend
  // on.
  const char *script = "echo o1; sleep 0.1; echo e1 >&2; sleep 0.1; echo o2";
  struct Case
  {
    // The first redirection of a stream wins: after "2> err.txt" a later "&> both.txt" is ignored
    // entirely and its file is not even created. "<" is removed together with its name and has no
    // effect, and so is an operator without a name. If the file cannot be opened, the output goes
    // to outputLine as if nothing had been redirected.
    std::vector<const char *> redirect;
    const char *lines;            // what reached outputLine
    std::vector<const char *> files; // name=contents
  } cases[] = {
      {{">", "out.txt"}, "0:e1", {"out.txt=o1\no2\n"}},
      {{"1>", "out.txt"}, "0:e1", {"out.txt=o1\no2\n"}},
      {{"2>", "err.txt"}, "1:o1|1:o2", {"err.txt=e1\n"}},
      {{"&>", "both.txt"}, "", {"both.txt=o1\ne1\no2\n"}},
      {{">>", "old.txt"}, "0:e1", {"old.txt=before\no1\no2\n"}},
      {{"1>>", "old.txt"}, "0:e1", {"old.txt=before\no1\no2\n"}},
      {{"2>>", "old.txt"}, "1:o1|1:o2", {"old.txt=before\ne1\n"}},
      {{"&>>", "old.txt"}, "", {"old.txt=before\no1\ne1\no2\n"}},
      {{"2>", "err.txt", "&>", "both.txt"}, "1:o1|1:o2", {"err.txt=e1\n", "both.txt=<missing>"}},
      {{">", "a.txt", ">", "b.txt"}, "0:e1", {"a.txt=o1\no2\n", "b.txt=<missing>"}},
      {{"&>", "both.txt", "2>", "err.txt"}, "", {"both.txt=o1\ne1\no2\n", "err.txt=<missing>"}},
      {{">", "out.txt", "<", "in.txt"}, "0:e1", {"in.txt=<missing>", "out.txt=o1\no2\n"}},
      {{">", "out.txt", "2>"}, "0:e1", {"out.txt=o1\no2\n"}},
      {{">", "no/such/dir/out.txt"}, "1:o1|0:e1|1:o2", {}},
  };
  for (const Case &c : cases)
  {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Exists beforehand so that the appending rows can show that its old contents survive.
    QFile old(dir.path() + "/old.txt");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("before\n");
    old.close();
    QList<QByteArray> args = shell(script);
    for (const char *r : c.redirect)
      args.append(r);
    RecordingProcess p;
    // Relative names in redirections are resolved against the child's working directory, not the
    // test's.
    EXPECT_EQ(p.run(args, true, QFile::encodeName(dir.path()).constData(), true, true), 0) << c.redirect[0];
    EXPECT_EQ(args, shell(script)) << "the redirection words are removed";
    EXPECT_EQ(joined(p.lines), c.lines) << c.redirect[0];
    for (const char *f : c.files)
    {
      const std::string spec(f);
      // Splits at the first "=", so the contents themselves may contain one.
      const size_t eq = spec.find('=');
      EXPECT_EQ(fileText(dir.path() + "/" + QString::fromStdString(spec.substr(0, eq))).toStdString(),
                spec.substr(eq + 1))
          << c.redirect[0] << " " << f;
    }
  }
}

TEST(Process, RedirectionWithoutCaptureOrWaiting)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Kept in a variable because constData() points into it and must stay valid during run().
  const QByteArray wd = QFile::encodeName(dir.path());
  {
    RecordingProcess p;
    QList<QByteArray> args = shell("echo direct; echo derr >&2");
    args << ">" << "plain.txt" << "2>" << "perr.txt";
    // With capture off, redirections still apply, and nothing reaches outputLine.
    EXPECT_EQ(p.run(args, true, wd.constData(), false, false), 0);
    EXPECT_TRUE(p.lines.empty());
    EXPECT_EQ(fileText(dir.path() + "/plain.txt"), QByteArray("direct\n"));
    EXPECT_EQ(fileText(dir.path() + "/perr.txt"), QByteArray("derr\n"));
  }
  {
    RecordingProcess p;
    // Just standard output goes to the file, so the error line must still arrive through poll().
    QList<QByteArray> args = shell("sleep 0.2; echo polled; echo perr >&2");
    args << ">" << "polled.txt";
    EXPECT_EQ(p.run(args, false, wd.constData(), true, true), 0);
    int status = 99;
    while (p.poll(status))
    {
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(joined(p.lines), "0:perr");
    EXPECT_EQ(fileText(dir.path() + "/polled.txt"), QByteArray("polled\n"));
  }
}

TEST(Process, WorkingDirectoryAndNonAsciiNames)
{
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  // The canonical path is needed because pwd may print the resolved directory when the temporary
  // one lies behind a symbolic link.
  const QString dir = QFileInfo(tmp.path()).canonicalFilePath() + QString::fromUtf8("/d\xc3\xafr \xe2\x82\xac");
  ASSERT_TRUE(QDir().mkpath(dir));
  const QByteArray wd = QFile::encodeName(dir);
  RecordingProcess p;
  QList<QByteArray> args = shell("pwd; echo made");
  args << ">" << "\xc3\xb1o\xc3\xb1o.txt";
  EXPECT_EQ(p.run(args, true, wd.constData(), true, true), 0);
  EXPECT_EQ(fileText(dir + QString::fromUtf8("/\xc3\xb1o\xc3\xb1o.txt")), wd + "\nmade\n");

  QStringList out, err;
  // The file name is relative, so cat finds it only if the directory given is really used.
  EXPECT_EQ(runProcess({"/bin/cat", QString::fromUtf8("\xc3\xb1o\xc3\xb1o.txt")}, true, dir, &out, &err), 0);
  EXPECT_EQ(out, QStringList({QString::fromUtf8(wd), "made"}));
  EXPECT_TRUE(err.isEmpty());

  RecordingProcess q;
  QList<QByteArray> bad = words({"/bin/pwd"});
  // The failed change of directory is reported as a line of kind 0, the same way as the child's
  // own error output.
  EXPECT_EQ(q.run(bad, true, "/nonexistent/dir", true, true), 255) << "a missing directory runs nothing";
  EXPECT_EQ(joined(q.lines), "0:can't change to directory /nonexistent/dir");
}

TEST(Process, PolledCompletionAndKill)
{
  RecordingProcess p;
  QList<QByteArray> args = shell("echo one; sleep 0.3; echo two >&2; exit 5");
  EXPECT_EQ(p.run(args, false, nullptr, true, true), 0);
  EXPECT_NE(p.childId(), 0);
  // 99 is a value the script cannot return, so a 5 later proves that poll() stored the status.
  int status = 99, polls = 0;
  while (p.poll(status))
    ++polls;
  EXPECT_GT(polls, 0) << "the child was still running at the first poll";
  EXPECT_EQ(status, 5);
  EXPECT_EQ(joined(p.lines), "1:one|0:two");
  EXPECT_FALSE(p.poll(status)) << "no child after the end";

  // The same object runs again; its output starts a new line.
  QList<QByteArray> again = shell("printf 'no end'");
  EXPECT_EQ(p.run(again, true, nullptr, true, true), 0);
  QList<QByteArray> third = shell("printf 'next'");
  // The previous run ended without a newline. Its "no end" must be a line of its own and not be
  // joined with "next".
  EXPECT_EQ(p.run(third, true, nullptr, true, true), 0);
  EXPECT_EQ(joined(p.lines), "1:one|0:two|1:no end|1:next");

  RecordingProcess sleeper;
  QList<QByteArray> longRun = words({"/bin/sleep", "30"});
  QElapsedTimer timer;
  timer.start();
  EXPECT_EQ(sleeper.run(longRun, false, nullptr, true, true), 0);
  EXPECT_TRUE(sleeper.poll(status));
  // The child would sleep for 30 s, so ending within 10 s shows that the kill took effect. Polling
  // is still needed afterwards to collect the end.
  sleeper.kill();
  while (sleeper.poll(status))
  {
  }
  EXPECT_EQ(status, -1) << "ended by a signal";
  EXPECT_LT(timer.elapsed(), 10000);
}

TEST(Process, UncapturedStartAndWait)
{
  RecordingProcess p;
  QList<QByteArray> quick = shell("exit 0");
  EXPECT_EQ(p.run(quick, true, nullptr, false, false), 0);
  QList<QByteArray> seven = shell("exit 7");
  EXPECT_EQ(p.run(seven, true, nullptr, false, false), 7);
  QList<QByteArray> signalled = shell("kill -KILL $$");
  EXPECT_EQ(p.run(signalled, true, nullptr, false, false), -1);

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString flag = dir.path() + "/done";
  // The file appears only after 0.3 s. Its absence right after run() shows that run() did not
  // wait, and its presence after wait() that wait() did.
  QList<QByteArray> slow = shell(QByteArray("sleep 0.3; touch '" + QFile::encodeName(flag) + "'").constData());
  EXPECT_EQ(p.run(slow, false, nullptr, false, false), 0);
  EXPECT_FALSE(QFile::exists(flag));
  p.wait();
  EXPECT_TRUE(QFile::exists(flag)) << "wait blocks until the child has ended";
  EXPECT_EQ(p.childId(), 0);
}

TEST(Process, ManyLinesAndIdleCalls)
{
  RecordingProcess p;
  // The 0.25 s pause leaves a time without output in which idle() gets called. The late error line
  // must still come after all 100,000 lines.
  QList<QByteArray> args = shell("seq 1 100000; sleep 0.25; echo tail >&2");
  EXPECT_EQ(p.run(args, true, nullptr, true, true), 0);
  ASSERT_EQ(p.lines.size(), 100001u);
  EXPECT_EQ(p.lines[0], "1:1");
  EXPECT_EQ(p.lines[99999], "1:100000");
  EXPECT_EQ(p.lines[100000], "0:tail");
  EXPECT_GT(p.idles, 0);
}

TEST(Process, PollProcessesWaitsForAnyChild)
{
  ProcessArray none(2);
  QElapsedTimer timer;
  timer.start();
  // With no child in the array the 2,000 ms limit must not be waited out.
  pollProcesses(none, 2000);
  EXPECT_LT(timer.elapsed(), 1000) << "no child: returns at once";

  RecordingProcess quiet, talker;
  QList<QByteArray> a = words({"/bin/sleep", "5"});
  QList<QByteArray> b = shell("sleep 0.2; echo hello; sleep 5");
  ASSERT_EQ(quiet.run(a, false, nullptr, true, true), 0);
  ASSERT_EQ(talker.run(b, false, nullptr, true, true), 0);
  // A null entry is accepted and takes up a place: quiet, null and talker fill the three, and the
  // fourth add() fails.
  ProcessArray set(3);
  EXPECT_TRUE(set.add(&quiet));
  EXPECT_TRUE(set.add(nullptr));
  EXPECT_TRUE(set.add(&talker));
  EXPECT_FALSE(set.add(&talker)) << "the capacity is fixed";
  timer.restart();
  // talker writes after 0.2 s while quiet stays silent. Returning in under 3,000 ms therefore
  // means that one child's output ended the wait, not the 4,000 ms limit.
  pollProcesses(set, 4000);
  EXPECT_LT(timer.elapsed(), 3000) << "output of one child ends the wait";
  int status;
  // The limit of 20 polls makes a missing line fail the comparison below instead of looping
  // forever.
  for (int i = 0; i < 20 && talker.lines.empty(); ++i)
    EXPECT_TRUE(talker.poll(status));
  EXPECT_EQ(joined(talker.lines), "1:hello");
  // Both children still have seconds of sleep left, so they are killed and then polled to their
  // end.
  quiet.kill();
  talker.kill();
  while (quiet.poll(status))
  {
  }
  while (talker.poll(status))
  {
  }
  EXPECT_EQ(currentProcessId(), int(getpid()));
}

TEST(QTxProcess, RunProcessCollectsLines)
{
  QStringList out, err;
  EXPECT_EQ(runProcess({"/bin/sh", "-c", "echo a; echo b >&2; echo c; exit 4"}, true, QString(), &out, &err), 4);
  EXPECT_EQ(out, QStringList({"a", "c"}));
  EXPECT_EQ(err, QStringList({"b"}));

  QStringList onlyOut;
  // A null list is allowed for a stream the caller does not want.
  EXPECT_EQ(runProcess({"/bin/sh", "-c", "echo a; echo b >&2"}, true, QString(), &onlyOut, nullptr), 0);
  EXPECT_EQ(onlyOut, QStringList({"a"}));
  EXPECT_EQ(runProcess({}, true), -1);
  EXPECT_EQ(runProcess({"/nonexistent/tool"}, true), 255);

  // Without capture the caller's list is not even cleared.
  QStringList untouched{"keep"};
  EXPECT_EQ(runProcess({"/bin/sh", "-c", "exit 0"}, false, QString(), &untouched, nullptr), 0);
  EXPECT_EQ(untouched, QStringList({"keep"}));
}

TEST(QTxProcess, SplitCommandLineTable)
{
  // Spaces separate words, but a tab does not. Quotes group text and join what touches them, so
  // x"y z"w is the one word "xy zw". A backslash is special just before a quote. An empty quoted
  // word disappears, and an unclosed quote runs to the end of the text.
  struct Case
  {
    const char *text;
    QStringList words;
  } cases[] = {
      {"gcc -c main.c", {"gcc", "-c", "main.c"}},
      {"  lead   trail  ", {"lead", "trail"}},
      {"\"a b\" c", {"a b", "c"}},
      {"x\"y z\"w", {"xy zw"}},
      {"say \\\"hi\\\"", {"say", "\"hi\""}},
      {"\"\" empty", {"empty"}},
      {"\"open quote", {"open quote"}},
      {"tab\tinside", {"tab\tinside"}},
      {"", {}},
      {"back\\slash", {"back\\slash"}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(splitCommandLine(c.text), c.words) << c.text;
}

TEST(QTxProcess, ShowInFileManagerOpensTheDirectory)
{
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString bin = tmp.path() + "/bin";
  const QString record = tmp.path() + "/opened.txt";
  ASSERT_TRUE(QDir().mkpath(bin));
  ASSERT_TRUE(QDir().mkpath(tmp.path() + "/project/src"));
  {
    // The block closes the script before it is run: its text must be written out, and Linux
    // refuses to execute a file that is open for writing.
    QFile fake(bin + "/xdg-open");
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + QFile::encodeName(record) + "'\n");
  }
  QFile::setPermissions(bin + "/xdg-open", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QFile source(tmp.path() + "/project/src/main.c");
  ASSERT_TRUE(source.open(QIODevice::WriteOnly));
  source.close();

  const QByteArray oldPath = qgetenv("PATH");
  qputenv("PATH", QFile::encodeName(bin) + ":" + oldPath);
  EXPECT_TRUE(showInFileManager(Path(tmp.path() + "/project/./src")));
  // For a file, its containing directory is opened, so both calls must record the same normalised
  // directory.
  EXPECT_TRUE(showInFileManager(Path(tmp.path() + "/project/src/main.c")));
  qputenv("PATH", oldPath);

  QByteArray opened;
  // The opener may still be running when the calls return, so the record is read again for up to
  // 100 times 20 ms, about 2 s, until it holds two lines.
  for (int i = 0; i < 100 && opened.count('\n') < 2; ++i)
  {
    usleep(20000);
    QFile f(record);
    if (f.open(QIODevice::ReadOnly))
      opened = f.readAll();
  }
  const QByteArray dir = QFile::encodeName(tmp.path() + "/project/src");
  EXPECT_EQ(opened, dir + "\n" + dir + "\n");
}

TEST(Process, EndlessLineIsDeliveredInPieces)
{
  RecordingProcess p;
  QList<QByteArray> args = shell("head -c 3000000 /dev/zero | tr '\\000' a; printf '\\nafter\\n'");
  EXPECT_EQ(p.run(args, true, nullptr, true, true), 0);
  ASSERT_EQ(p.lines.size(), 4u);
  // A line is cut at 1 << 20 = 1,048,576 characters so that memory stays bounded; the 2 counts the
  // "1:" prefix. Of 3,000,000 characters, two full pieces leave 902,848 for the third.
  EXPECT_EQ(p.lines[0].size(), size_t(2 + (1 << 20)));
  EXPECT_EQ(p.lines[1].size(), size_t(2 + (1 << 20)));
  EXPECT_EQ(p.lines[2].size(), size_t(2 + 3000000 - 2 * (1 << 20)));
  EXPECT_EQ(p.lines[2].find_first_not_of('a', 2), std::string::npos);
  EXPECT_EQ(p.lines[3], "1:after");
}
