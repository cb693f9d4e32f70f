/*
 * Runs the installed chmod on temporary files and checks its exit status, its messages and the
 * mode bits it leaves. The modes are set with the system call, so the program under test is not
 * needed to prepare its own cases.
 */
#include "ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace programtest;

namespace {

// Called by full path: the program shadows the system's chmod.
const QString chmodTool = QStringLiteral(MORVALEN_INSTALL_TREE "/libexec/chmod");

// The mask keeps the permission bits with setuid, setgid and sticky, and drops the file type. If
// stat fails, the zeroed structure gives 0.
mode_t modeOf(const QString &path)
{
  struct stat s = {};
  stat(path.toLocal8Bit().constData(), &s);
  return s.st_mode & 07777;
}

} // namespace

TEST(ChmodTest, UsageText)
{
  // An option without a file name also gets the usage text and status 0.
  for (const QStringList &arguments : QList<QStringList>{{}, {"+w"}, {"-help"}}) {
    ToolRun r = run(chmodTool, arguments);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.err.startsWith("Morvalen for ARM chmod - Release ")) << r.err.toStdString();
    EXPECT_TRUE(r.err.endsWith("Usage: chmod [option] file\n\n"
                               "  -help                  Print options help\n"
                               "  +w                     Make file writeable\n\n"));
  }
  ToolRun r = run(chmodTool, {"-x", "f"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.endsWith(": error: unrecognised option -x\n")) << r.err.toStdString();
}

// Only the owner-write bit changes.
TEST(ChmodTest, OwnerWriteBit)
{
  QTemporaryDir dir;
  const QString f = dir.filePath("f"), g = dir.filePath("g");
  ASSERT_TRUE(writeFile(f, "x"));
  ASSERT_TRUE(writeFile(g, "x"));
  // The change is the bit 0200 alone: 04755 becomes 04555 with setuid kept, and 0070 with +w
  // becomes 0270. Modes that already fit, such as 0400, stay as they are.
  const struct
  {
    mode_t before;
    QStringList options;
    mode_t after;
  } cases[] = {
    {0666, {}, 0466}, {0777, {"-w"}, 0577}, {0444, {"+w"}, 0644}, {0640, {"+w"}, 0640},
    {0400, {}, 0400}, {04755, {}, 04555}, {0070, {"+w"}, 0270},
  };
  for (const auto &c : cases) {
    // The mode appears in decimal here: 0666 is shown as 438.
    SCOPED_TRACE(c.options.join(' ').toStdString() + " " + std::to_string(c.before));
    ::chmod(f.toLocal8Bit().constData(), c.before);
    ToolRun r = run(chmodTool, c.options + QStringList{f});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(modeOf(f), c.after);
  }
  // Of two names the second counts.
  ::chmod(f.toLocal8Bit().constData(), 0644);
  ::chmod(g.toLocal8Bit().constData(), 0644);
  EXPECT_EQ(run(chmodTool, {f, g}).status, 0);
  // The first name is passed over without an error and its mode stays.
  EXPECT_EQ(modeOf(f), 0644u);
  EXPECT_EQ(modeOf(g), 0444u);
}

TEST(ChmodTest, Failures)
{
  QTemporaryDir dir;
  const QString missing = dir.filePath("missing");
  ToolRun r = run(chmodTool, {missing});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.toStdString(), ("chmod failed: can't make " + missing + " readonly").toStdString());
  r = run(chmodTool, {"+w", missing});
  EXPECT_EQ(r.err.toStdString(), ("chmod failed: can't make " + missing + " writable").toStdString());

  // Root passes the permission check, so the failure below could not be provoked.
  if (geteuid() == 0)
    GTEST_SKIP() << "root reads every file";
  // A file that can't be read fails, though its mode could be changed.
  const QString unreadable = dir.filePath("unreadable");
  ASSERT_TRUE(writeFile(unreadable, "x"));
  ::chmod(unreadable.toLocal8Bit().constData(), 0200);
  r = run(chmodTool, {unreadable});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.toStdString(), ("chmod failed: can't make " + unreadable + " readonly").toStdString());
  // The failed run has left the mode alone.
  EXPECT_EQ(modeOf(unreadable), 0200u);
}
