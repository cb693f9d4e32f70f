/*
 * Runs ProjectFileMerge with a fake source control provider and real command-line tools, then
 * checks the result code, the local file, the questions asked and the provider's calls. The
 * fixture holds a local file with one edited line, and the provider serves revision 10 as the
 * common ancestor and 12 as the other side. A test passes merge() a command whose $(localfile),
 * $(commonfile) and $(remotefile) become paths. The tool leaves its result in the common file, and
 * the callback's answer decides whether that replaces the local file. The tests need sh, diff3 and
 * stat on the machine.
 */
#include "ProjectFileMerge.h"
#include "SolutionFixtures.h"
#include "SourceCodeControlInterface.h"
#include "TestProjectSystem.h"

#include "QTxProcess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// A repository of one file: revisions by number. Only what a merge uses
// answers; every other operation fails.
class FakeProvider : public SourceCodeControlSystemProviderInterface
{
public:
  // Logs the request before looking the revision up, so a failed fetch is recorded too. The log
  // keeps just the file name, because the directory differs from run to run; the full path goes to
  // targets.
  bool getFile(const QString &reference, const QString &target, const QString &revision) override
  {
    fetched << reference + "@" + revision + " -> " + QFileInfo(target).fileName();
    targets << target;
    if (!revisions.contains(revision))
      return false;
    writeFixture(target, revisions.value(revision));
    // The fetched file is read-only, so a tool can't simply write into it. The script's mv still
    // works, since a rename needs write permission on the directory and not on the file.
    QFile::setPermissions(target, QFile::ReadOwner);
    return true;
  }
  bool resolved(const QString &reference) override
  {
    resolvedCalls << reference;
    return true;
  }

  void initialise(SourceCodeControlSystemProviderInterfaceHelpers *) override {}
  bool controls(const QString &, QString &) override { return false; }
  void setOption(const QString &, const QString &) override {}
  bool checkLogin(const QString &) override { return false; }
  bool login(const QString &, const QString &, const QString &, QString &, QString &) override { return false; }
  void logout() override {}
  bool lockingAvailable(int, const QString &) override { return false; }
  void purgeStatus(int) override {}
  int queryStatus(const QString &, QList<SourceCodeControlStatus> &) override { return 0; }
  bool add(const QString &) override { return false; }
  bool fileSaved(const QString &) override { return false; }
  bool update(const QString &) override { return false; }
  bool revert(const QString &) override { return false; }
  bool lock(const QString &, const QString &) override { return false; }
  bool unlock(const QString &) override { return false; }
  bool commit(const QString &, const QString &) override { return false; }
  bool remove(const QString &) override { return false; }
  QString repositoryRoot() override { return QString(); }
  bool list(const QString &, bool, int &) override { return false; }
  QString nextName() override { return QString(); }
  QString lastCommand() override { return QString(); }
  QString lastOutput() override { return QString(); }
  void beginOperation() override {}
  bool endOperation() override { return true; }

  QMap<QString, QByteArray> revisions;
  QStringList fetched, targets, resolvedCalls;
};

const QByteArray base = "one\ntwo\nthree\nfour\nfive\n";
const QByteArray mine = "one\nTWO (mine)\nthree\nfour\nfive\n";
const QByteArray theirs = "one\ntwo\nthree\nfour\nFIVE (theirs)\n";

class ProjectFileMergeTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(dir.isValid());
    local = dir.path() + "/main.c";
    writeFixture(local, mine);
    provider.revisions.insert("10", base);
    provider.revisions.insert("12", theirs);
    script = dir.path() + "/merge.sh";
    // The output goes to a second file first: redirecting straight to "$2" would empty the common
    // file before diff3 had read it. The arguments follow diff3's order of mine, older, yours.
    writeFixture(script, "#!/bin/sh\n"
                         "diff3 -m \"$1\" \"$2\" \"$3\" > \"$2.new\"\n"
                         "mv \"$2.new\" \"$2\"\n");
    // The script is started as a program of its own, so it needs the execute bit.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  QTemporaryDir dir;
  QString local, script;
  TestProjectSystem system;
  FakeProvider provider;
};

TEST_F(ProjectFileMergeTest, TheToolsMergeReplacesTheLocalFileWhenTheUserSaysSo)
{
  // The answer diff3 gives by hand.
  writeFixture(dir.path() + "/base", base);
  writeFixture(dir.path() + "/theirs", theirs);
  QStringList expected, errors;
  // diff3 exits with 1 on a conflict, so 0 also proves that the three fixture texts merge cleanly.
  ASSERT_EQ(runProcess({"diff3", "-m", local, dir.path() + "/base", dir.path() + "/theirs"}, true,
                       QString(), &expected, &errors),
            0);

  QStringList asked;
  ProjectFileMerge merge(&provider, [&](const QString &path) {
    asked << path;
    return true;
  });
  EXPECT_EQ(merge.merge(local, "trunk/main.c", "10", "12", "trunk/main.c",
                        {script, "$(localfile)", "$(commonfile)", "$(remotefile)"}),
            ProjectFileMerge::Merged);
  EXPECT_EQ(asked, QStringList{local});
  // The captured output is a list of lines, so the line ends, including the last, are put back
  // before comparing.
  EXPECT_EQ(QString::fromUtf8(readFixture(local)), expected.join('\n') + '\n');
  // The order is part of the check: the remote revision is fetched before the common one.
  EXPECT_EQ(provider.fetched, (QStringList{"trunk/main.c@12 -> main.c_remote",
                                           "trunk/main.c@10 -> main.c_common"}));
  EXPECT_EQ(provider.resolvedCalls, QStringList{"trunk/main.c"});
  // The revisions went to a private directory that is gone now.
  const QString temporary = QFileInfo(provider.targets.first()).absolutePath();
  EXPECT_EQ(temporary, merge.lastTemporaryDirectory());
  EXPECT_FALSE(QFileInfo::exists(temporary));
  // Names come back sorted. Apart from main.c and merge.sh, these are the two inputs written
  // above, so the merge left nothing beside the local file.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
            (QStringList{"base", "main.c", "merge.sh", "theirs"}));
}

TEST_F(ProjectFileMergeTest, TheRevisionsLiveInAPrivateDirectory)
{
  int mode = -1;
  ProjectFileMerge merge(&provider, [&](const QString &) { return true; });
  // A tool that looks at the directory while it runs.
  const QString probe = dir.path() + "/probe.sh";
  // The first argument is the common file, whose parent is the directory under test; the second is
  // where the octal mode is written.
  writeFixture(probe, "#!/bin/sh\nstat -c %a \"$(dirname \"$1\")\" > \"$2\"\n");
  QFile::setPermissions(probe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  merge.merge(local, "f", "10", "12", "f", {probe, "$(commonfile)", dir.path() + "/mode"});
  // Parsed as base 8, so the text "700" becomes 0700. A missing or unreadable answer gives 0 and
  // fails the comparison.
  mode = readFixture(dir.path() + "/mode").trimmed().toInt(nullptr, 8);
  EXPECT_EQ(mode, 0700);
}

TEST_F(ProjectFileMergeTest, AnUntouchedCommonFileChangesNothingAndAsksNothing)
{
  int asked = 0;
  ProjectFileMerge merge(&provider, [&](const QString &) {
    ++asked;
    return true;
  });
  // The command "true" exits with success and writes nothing, so the common file still equals
  // revision 10 after the run.
  EXPECT_EQ(merge.merge(local, "f", "10", "12", "f", {"true", "$(localfile)", "$(commonfile)"}),
            ProjectFileMerge::Unchanged);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(readFixture(local), mine);
  EXPECT_TRUE(provider.resolvedCalls.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(merge.lastTemporaryDirectory()));

  // Declined, or a revision that can't be fetched: the local file stays.
  ProjectFileMerge declined(&provider, [](const QString &) { return false; });
  EXPECT_EQ(declined.merge(local, "f", "10", "12", "f",
                           {script, "$(localfile)", "$(commonfile)", "$(remotefile)"}),
            ProjectFileMerge::Declined);
  EXPECT_EQ(readFixture(local), mine);
  // The provider has no revision 99, so getFile returns false and the merge reports failure.
  EXPECT_EQ(merge.merge(local, "f", "10", "99", "f", {script}), ProjectFileMerge::Failed);
  EXPECT_EQ(readFixture(local), mine);
  EXPECT_FALSE(QFileInfo::exists(merge.lastTemporaryDirectory()));
}

} // namespace
