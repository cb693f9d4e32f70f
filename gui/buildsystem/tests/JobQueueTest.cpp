/*
 * Runs real programs through a job queue and checks the reported exit codes and the text that
 * reaches the attached log. Both tests follow the same path: attach signal spies, add jobs, start
 * the queue, then let waitAllDone run the event loop until the end signal is recorded. The spies
 * come before start() so that no signal can be missed, and testApplication() comes before the
 * widgets, which Qt does not allow without an application object.
 */
#include "BuildLog.h"
#include "GuiTestSupport.h"
#include "JobQueue.h"
#include "TextLogWidget.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Waits for allJobsDone, at most 30 s.
bool waitAllDone(QSignalSpy &done)
{
  QElapsedTimer timer;
  timer.start();
  // The spy is looked at before each wait, so a signal recorded before the call ends the loop at
  // once. The wait runs in slices of a second, after which the total time is checked again.
  while (done.isEmpty() && timer.elapsed() < 30000)
    done.wait(1000);
  return !done.isEmpty();
}

TEST(JobQueue, RunsEachJobAndReportsEveryEnd)
{
  testApplication();
  QTemporaryDir dir;
  QFile src(dir.filePath("a.txt"));
  ASSERT_TRUE(src.open(QIODevice::WriteOnly));
  src.write("copied\n");
  src.close();
  TextLogWidget text;
  JobQueue queue(nullptr, &text, false);
  QSignalSpy statuses(&queue, &JobQueue::jobDone);
  QSignalSpy done(&queue, &JobQueue::allJobsDone);
  queue.add({"true job", dir.path(), {"/bin/true"}, {}});
  queue.add({"false job", dir.path(), {"/bin/false"}, {}});
  queue.add({"missing job", dir.path(), {dir.filePath("no-such-program")}, {}});
  queue.add({"copy job", dir.path(), {"cp", "a.txt", "b.txt"}, {}});
  queue.add({"bad copy", dir.path(), {"cp", "none.txt", "c.txt"}, {}});
  queue.add({"echo job", dir.path(), {"/bin/sh", "-c", "echo out; echo err >&2; exit 3"}, {}});
  queue.start();
  ASSERT_TRUE(waitAllDone(done));
  QList<int> seen;
  for (const QList<QVariant> &args : statuses)
    seen << args.at(0).toInt();
  // The codes come in the order the jobs were added: a program that can't be started counts as 1,
  // like a failed copy, and the shell's own exit code 3 comes through unchanged.
  EXPECT_EQ(seen, (QList<int>{0, 1, 1, 0, 1, 3}));
  QFile copy(dir.filePath("b.txt"));
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), QByteArray("copied\n"));
  QStringList lines;
  for (int i = 0; i < text.lineCount(); ++i)
    lines << text.line(i);
  const QString all = lines.join('\n');
  EXPECT_TRUE(all.contains("Can't start process " + dir.filePath("no-such-program"))) << all;
  EXPECT_TRUE(all.contains("Copy failed")) << all;
  EXPECT_TRUE(all.contains("out")) << all;
  EXPECT_TRUE(all.contains("err")) << all;
  // Without echo only the titles and the output appear.
  EXPECT_FALSE(all.contains("cd ")) << all;
}

TEST(JobQueue, EchoesDirectoryAndCommandIntoABuildLog)
{
  testApplication();
  QTemporaryDir dir;
  BuildLog log(nullptr, "log");
  // The group has to be open before the jobs run, as the last check is that the queue has closed
  // it.
  log.beginGroup(QStringLiteral("Tools"), 0);
  JobQueue queue(nullptr, &log, true);
  QSignalSpy done(&queue, &JobQueue::allJobsDone);
  queue.add({"listing", dir.path(), {"/bin/echo", "hello"}, {}});
  queue.start();
  ASSERT_TRUE(waitAllDone(done));
  QStringList lines;
  for (int i = 0; i < log.textLog()->lineCount(); ++i)
    lines << log.textLog()->line(i);
  EXPECT_TRUE(lines.contains("cd " + QDir(dir.path()).absolutePath())) << lines.join('\n');
  EXPECT_TRUE(lines.contains("/bin/echo hello")) << lines.join('\n');
  EXPECT_TRUE(lines.contains("hello")) << lines.join('\n');
  EXPECT_EQ(log.groupItem(), nullptr); // the group closes with the last job
}

} // namespace
