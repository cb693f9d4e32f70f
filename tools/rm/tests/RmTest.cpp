#include "ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace programtest;

namespace {

// Called by full path: the program shadows the system's rm.
const QString rm = QStringLiteral(MORVALEN_INSTALL_TREE "/libexec/rm");

void make(const QString &path)
{
  QDir().mkpath(QFileInfo(path).path());
  ASSERT_TRUE(writeFile(path, "x"));
}

} // namespace

TEST(RmTest, UsageText)
{
  for (const QStringList &arguments : QList<QStringList>{{}, {"-r"}, {"-help"}, {"-help", "some"}}) {
    ToolRun r = run(rm, arguments);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.err.startsWith("Morvalen for ARM rm - Release ")) << r.err.toStdString();
    EXPECT_TRUE(r.err.endsWith("Usage: rm [options] file...\n\n"
                               "  -r           Remove directories and their contents recursively\n"
                               "  -help        Print options help\n\n"));
  }
  ToolRun r = run(rm, {"-f", "x"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.endsWith(": error: unrecognised option -f\n")) << r.err.toStdString();
}

TEST(RmTest, Removals)
{
  QTemporaryDir dir;
  auto p = [&](const char *name) { return dir.filePath(name); };
  make(p("a"));
  make(p("c"));
  make(p("tree/sub/deep/f"));
  make(p("tree/g"));
  make(p("hidden/visible"));
  make(p("hidden/.secret"));
  const struct
  {
    QStringList arguments;
    int status;
    QString message;
    QStringList gone, kept;
  } cases[] = {
    {{p("missing")}, 1, "rm failed: can't delete " + p("missing"), {}, {}},
    {{"-r", p("missing")}, 1, "rm failed: can't delete " + p("missing"), {}, {}},
    {{p("tree")}, 1, "rm failed: can't delete " + p("tree"), {}, {p("tree/g")}},
    // The second path fails: the first is gone, the third stays.
    {{p("a"), p("tree"), p("c")}, 1, "rm failed: can't delete " + p("tree"), {p("a")}, {p("c"), p("tree/g")}},
    {{"-r", p("tree"), p("c")}, 0, "", {p("tree"), p("c")}, {}},
    // Hidden entries are not listed, so the directory stays behind.
    {{"-r", p("hidden")}, 1, "rm failed: can't delete " + p("hidden"), {p("hidden/visible")}, {p("hidden/.secret")}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    ToolRun r = run(rm, c.arguments);
    EXPECT_EQ(r.status, c.status);
    // No line feed after the message.
    EXPECT_EQ(r.err.toStdString(), c.message.toStdString());
    for (const QString &gone : c.gone)
      EXPECT_FALSE(QFileInfo::exists(gone)) << gone.toStdString();
    for (const QString &kept : c.kept)
      EXPECT_TRUE(QFileInfo::exists(kept)) << kept.toStdString();
  }
}

// Links go as links: the directories they point to keep their contents.
TEST(RmTest, RecursiveRemovalNeverFollowsLinks)
{
  QTemporaryDir dir;
  auto p = [&](const char *name) { return dir.filePath(name); };
  make(p("precious/keep.txt"));
  make(p("precious/sub/keep2.txt"));
  make(p("tree/own.txt"));
  ASSERT_TRUE(QFile::link(p("precious"), p("tree/link")));
  ASSERT_TRUE(QFile::link(p("precious/keep.txt"), p("tree/file_link")));
  ASSERT_TRUE(QFile::link(p("precious"), p("top_link")));
  ToolRun r = run(rm, {"-r", p("tree"), p("top_link")});
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(p("tree")));
  EXPECT_FALSE(QFileInfo(p("top_link")).isSymLink());
  EXPECT_TRUE(QFileInfo::exists(p("precious/keep.txt")));
  EXPECT_TRUE(QFileInfo::exists(p("precious/sub/keep2.txt")));
  // Without -r a link to a directory is a file name like any other.
  ASSERT_TRUE(QFile::link(p("precious"), p("plain_link")));
  EXPECT_EQ(run(rm, {p("plain_link")}).status, 0);
  EXPECT_TRUE(QFileInfo::exists(p("precious/keep.txt")));
}
