// The source-control system with its two providers, on real Git and
// Subversion working copies made in the test: the item states the
// providers give are those `git status --porcelain` and `svn status` show.

#include "SourceCodeControlSystem.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "PropertyClass.h"
#include "SystemMacros.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <map>

namespace
{
using namespace SourceControlFlags;

// The status stays at -1 unless the process finishes, so a tool that cannot start or runs too long
// fails each check for exit code 0, with empty output.
struct ToolResult
{
  int status = -1;
  QString output;
};

// Blocks until the tool ends and hands back its exit code with everything it printed. A start
// failure or a timeout returns the default result, and destroying the QProcess on return kills a
// tool that still runs.
ToolResult run(const QString &directory, const QString &program, const QStringList &arguments)
{
  QProcess p;
  p.setWorkingDirectory(directory);
  // Error output lands in the same text as normal output, so a check that the output equals ""
  // also proves the tool printed no warning.
  p.setProcessChannelMode(QProcess::MergedChannels);
  // Copying the process environment keeps PATH and HOME. The identity variables let `git commit`
  // work on a machine with no configured user, the system-wide Git configuration is ignored, and
  // the C locale keeps messages untranslated.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("GIT_AUTHOR_NAME", "Test");
  env.insert("GIT_AUTHOR_EMAIL", "test@example.com");
  env.insert("GIT_COMMITTER_NAME", "Test");
  env.insert("GIT_COMMITTER_EMAIL", "test@example.com");
  env.insert("GIT_CONFIG_NOSYSTEM", "1");
  env.insert("LC_ALL", "C");
  p.setProcessEnvironment(env);
  p.start(program, arguments);
  ToolResult r;
  // One minute, in milliseconds. The call also returns false at once when the program could not be
  // started.
  if (!p.waitForFinished(60000))
    return r;
  r.status = p.exitCode();
  r.output = QString::fromLocal8Bit(p.readAll());
  return r;
}

void write(const QString &path, const QByteArray &text)
{
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  f.write(text);
}

// An installation with the real providers and a provider list.
class SourceControlFixture : public ::testing::Test
{
protected:
  // Builds a private installation whose bin directory links to the built provider libraries. No
  // provider list exists yet: a test must call writeList or useShippedList before
  // readProviderList. Unlike the copy that run makes for each tool, these variables change the
  // test process itself, because the providers start their commands from inside it and those
  // inherit its environment.
  void SetUp() override
  {
    // The environment of the commands the providers run.
    qputenv("GIT_AUTHOR_NAME", "Test");
    qputenv("GIT_AUTHOR_EMAIL", "test@example.com");
    qputenv("GIT_COMMITTER_NAME", "Test");
    qputenv("GIT_COMMITTER_EMAIL", "test@example.com");
    qputenv("GIT_CONFIG_NOSYSTEM", "1");
    qputenv("LC_ALL", "C");
    install = temp.filePath("install");
    QDir().mkpath(install + "/bin");
    // A symbolic link can be made even if its target does not exist, so a library that was not
    // built shows up only when a test loads it. A failed assertion in SetUp keeps the test body
    // from running.
    for (const char *library : {"libscgit.so", "libscsvn.so"})
      ASSERT_TRUE(QFile::link(QStringLiteral(MORVALEN_BUILD_DIR "/install/bin/") + library,
                              install + "/bin/" + library));
  }
  // Replaces the whole list, so one test can write a valid list and later a broken one. Only a
  // system that reads the list afterwards sees the change.
  void writeList(const QByteArray &xml) { write(install + "/bin/scproviders.xml", xml); }
  // QFile::copy does not overwrite, so this belongs in a test that has not written a list of its
  // own.
  void useShippedList()
  {
    QFile::copy(QStringLiteral(MORVALEN_SOURCE_DIR "/resources/scproviders.xml"), install + "/bin/scproviders.xml");
  }

  SystemMacros macros;
  // Holds the installation, repositories and working copies of one test and is deleted with the
  // fixture, so tests share no files.
  QTemporaryDir temp;
  // Empty until SetUp runs; afterwards the root directory to give to SourceCodeControlSystem.
  QString install;
};

// Looks the programs up on PATH. The second name is optional, and null means that only the first
// is required. Tests use it to skip, not fail, on a machine without the tool.
bool haveTools(const char *a, const char *b = nullptr)
{
  return !QStandardPaths::findExecutable(a).isEmpty() && (!b || !QStandardPaths::findExecutable(b).isEmpty());
}

// Indexes records by their path relative to the repository root, such as "src/deep.c". If two
// records carry the same path the later one replaces the earlier, so a lookup here cannot reveal
// duplicates.
std::map<QString, SourceCodeControlStatus> byPath(const QList<SourceCodeControlStatus> &records)
{
  std::map<QString, SourceCodeControlStatus> m;
  for (const SourceCodeControlStatus &r : records)
    m[r.repositoryPath] = r;
  return m;
}

// The state and status text an item shows for a record, as the explorer
// applies a provider's status.
QString shown(const std::map<QString, SourceCodeControlStatus> &m, const QString &path)
{
  // A path with no record and a record without the Reported flag read the same, "Not Controlled".
  // The untracked e.c therefore passes whichever of the two ways a provider uses to express it.
  const auto it = m.find(path);
  if (it == m.end() || !(it->second.flags & Reported))
    return SourceControl::statusText(SourceControl::NotControlled, 0);
  const int flags = it->second.flags;
  // statusText names the change only, so conflict and lock are appended here. A file whose flags
  // are Reported and Conflict reads "Clean (conflict)", which keeps a conflict apart from a
  // modification in the expected tables.
  QString text = SourceControl::statusText(SourceControl::Controlled, flags);
  if (flags & Conflict)
    text += " (conflict)";
  if (flags & Locked)
    text += " (locked)";
  return text;
}
} // namespace

// An action number is a command number plus 0x10 for recursive and 0x20 for immediate. For example
// 0x31 is 0x20 + 0x10 + 1, the immediate recursive form of command 1, Update.
TEST(SourceControlNames, ActionsSettingsAndRepositoryPaths)
{
  EXPECT_EQ(SourceControl::actionName(0x31), "SourceControlUpdateImmediateRecursive");
  // The setting depends on the command alone: 0x31 gives the key for Update, and plain 0 further
  // down gives the one for Commit although its immediate bit is not set.
  EXPECT_EQ(SourceControl::immediateSettingKey(0x31), "Environment/Source Code Control/Immediate Update");
  EXPECT_EQ(SourceControl::actionName(0x10), "SourceControlCommitRecursive");
  EXPECT_EQ(SourceControl::actionName(0x20), "SourceControlCommitImmediate");
  EXPECT_EQ(SourceControl::immediateSettingKey(0), "Environment/Source Code Control/Immediate Commit");
  EXPECT_EQ(SourceControl::verb(8), "Get");
  // Command 8, Get, is the last one; a number past it yields an empty verb.
  EXPECT_EQ(SourceControl::verb(9), "");
  // Paths are compared by whole components, with repeated slashes counting as one.
  // "/repository/a.c" begins with the text "/repo" but is not below it, while the root itself is
  // accepted and gives an empty relative path.
  struct Case
  {
    const char *root, *path;
    bool ok;
    const char *relative;
  } cases[] = {
      {"/repo/", "/repo//src/a.c", true, "src/a.c"}, {"/repo", "/repo", true, ""},
      {"/repo", "/repository/a.c", false, ""},     {"/repo", "/other/a.c", false, ""},
      {"//repo//", "/repo/a//b.c", true, "a/b.c"},   {"/", "/x/y.c", true, "x/y.c"},
  };
  for (const Case &c : cases) {
    // A non-empty start value shows that the function really assigns its result: for "/repo"
    // within "/repo" the answer is "", which a fresh QString would already hold. After a refusal
    // the value is not checked.
    QString relative = "unchanged";
    EXPECT_EQ(SourceControl::relativeRepositoryPath(c.root, c.path, relative), c.ok) << c.path;
    if (c.ok)
      EXPECT_EQ(relative, c.relative) << c.path;
  }
}

TEST(SourceControlNames, StatusTextsMarksAndTheCommandsThatApply)
{
  using namespace SourceControl;
  // The state outranks the flags: Modified has no effect on the text of an item that is not
  // controllable.
  EXPECT_EQ(statusText(NotControllable, Modified), "Not Controllable");
  EXPECT_EQ(statusText(Unknown, 0), "Unknown at Present");
  EXPECT_EQ(statusText(NotControlled, 0), "Not Controlled");
  EXPECT_EQ(statusText(Controlled, Reported), "Clean");
  // With several flags set, one text and one mark win. A local modification comes before an
  // available update, a conflict mark before both, and Added before Removed.
  EXPECT_EQ(statusText(Controlled, Modified | UpdateAvailable), "Modified");
  EXPECT_EQ(overlay(Controlled, Modified | UpdateAvailable), ModifiedMark);
  EXPECT_EQ(overlay(Controlled, Conflict | Modified | UpdateAvailable), ConflictMark);
  EXPECT_EQ(overlay(Controlled, UpdateAvailable), UpdateMark);
  EXPECT_EQ(statusText(Controlled, Added | Removed), "Added");
  // Each row gives an item's state and flags and the complete set of commands that may be offered
  // for it. The lists must follow the numeric order of the commands, since the loop collects them
  // in that order and QList equality compares position by position.
  struct Case
  {
    int state, flags;
    // An uncontrolled item can be added only if it exists. Without locking, neither Lock nor
    // Unlock is offered; with it, the Locked flag decides between them, as the rows with Conflict
    // and with Locked show.
    bool exists, locking;
    QList<int> applying;
  } cases[] = {
      {NotControllable, Modified, true, true, {}},
      {Unknown, Modified, true, true, {}},
      {NotControlled, 0, true, true, {Add}},
      {NotControlled, 0, false, true, {}},
      {Controlled, Reported, true, false, {Remove, Get}},
      {Controlled, Reported | Modified, true, false, {Commit, Revert, Get}},
      {Controlled, Reported | Conflict | Modified, true, true, {Revert, Lock, Resolved, Get}},
      {Controlled, Reported | UpdateAvailable | Locked, true, true, {Update, Unlock, Remove, Get}},
      {Controlled, Reported | Added, true, true, {Commit, Revert, Lock, Remove, Get}},
  };
  // Trying every command from Commit to Get catches a command offered wrongly as well as one left
  // out. In the conflict row Commit must be absent although Modified is set, and Resolved takes
  // its place in the offer.
  for (const Case &c : cases) {
    QList<int> applying;
    for (int command = Commit; command <= Get; ++command)
      if (commandApplies(command, c.state, c.flags, c.exists, c.locking))
        applying << command;
    EXPECT_EQ(applying, c.applying) << c.state << " " << c.flags;
  }
}

TEST_F(SourceControlFixture, ProvidersLoadFromTheListAndTheFirstThatControlsWins)
{
  if (!haveTools("git"))
    GTEST_SKIP() << "needs git";
  const QString repo = temp.filePath("work");
  // The subdirectory makes the path asked about differ from the repository root, so that login has
  // a non-empty remainder to report.
  QDir().mkpath(repo + "/solution");
  ASSERT_EQ(run(repo, "git", {"init", "-q"}).status, 0);
  // Two entries for the Git provider: the first in the list wins.
  writeList("<providers>\n"
            "  <provider name=\"First\" dll=\"libscgit$(HostDLLExt)\" repositoryname=\"Git\"/>\n"
            "  <provider name=\"Second\" dll=\"libscgit.so\" repositoryname=\"Git\"/>\n"
            "  <provider name=\"Missing\" dll=\"libnothere.so\"/>\n"
            "  <provider name=\"Escaping\" dll=\"../../etc/libx.so\"/>\n"
            "</providers>\n");
  SourceCodeControlSystem system(install);
  EXPECT_TRUE(system.standardOutput().isEmpty()) << "no command ran yet";
  // Reading and loading are separate steps. Reading gives one entry for each of the four
  // providers, even those that cannot load, and loading then fills in the interface pointers,
  // leaving null where it fails. Code that walks the list must expect null interfaces.
  system.readProviderList();
  ASSERT_EQ(system.providers().size(), 4);
  system.loadProviders();
  EXPECT_NE(system.providers()[0]->interface, nullptr) << "$(HostDLLExt) is expanded";
  EXPECT_NE(system.providers()[1]->interface, nullptr);
  EXPECT_EQ(system.providers()[2]->interface, nullptr) << "a library that does not load is skipped";
  EXPECT_EQ(system.providers()[3]->interface, nullptr) << "a name leaving bin/ is refused";
  // Loading chooses no provider; one becomes current only through setCurrentProvider.
  EXPECT_EQ(system.currentProvider(), nullptr);
  QString information;
  // Both Git entries could answer for this directory, so the name checked below shows that list
  // order decides. The two entries with null interfaces must not disturb the search.
  SourceCodeControlSystem::Provider *provider = system.providerFor(repo + "/solution", information);
  ASSERT_NE(provider, nullptr);
  EXPECT_EQ(provider->name, "First");
  // The installation lies beside the repository, not in it, so this relies on the temporary
  // directory itself being outside any working copy.
  EXPECT_EQ(system.providerFor(temp.filePath("install"), information), nullptr) << "no repository there";
  system.setCurrentProvider(provider);
  EXPECT_EQ(SourceCodeControlSystem::currentInterface(), provider->interface);
  QString root, sub;
  // No path is passed here. The root and the remainder still describe the solution directory,
  // although the installation directory was asked about in between and refused.
  ASSERT_TRUE(provider->interface->login(QString(), QString(), information, root, sub));
  // Git resolves symbolic links in the top-level path it prints, and the temporary directory may
  // be reached through one, so both sides are made canonical before they are compared.
  EXPECT_EQ(QFileInfo(root).canonicalFilePath(), QFileInfo(repo).canonicalFilePath());
  EXPECT_EQ(sub, "solution");
  // The transcript of the commands run.
  EXPECT_TRUE(system.transcript().contains("git rev-parse --show-toplevel")) << system.transcript().join("\n").toStdString();
  // Null is a valid argument: it clears the current provider, and the static currentInterface then
  // returns null too.
  system.setCurrentProvider(nullptr);
  EXPECT_EQ(SourceCodeControlSystem::currentInterface(), nullptr);

  // A list that does not parse gives no providers and says why.
  writeList("<providers><provider name=\"x\"");
  // The list is cut off inside an element. A new system object reads it, so neither its providers
  // nor its error can come from the valid list above.
  SourceCodeControlSystem broken(install);
  broken.readProviderList();
  EXPECT_TRUE(broken.providers().isEmpty());
  EXPECT_TRUE(broken.lastError().contains("scproviders.xml")) << broken.lastError().toStdString();
}

TEST_F(SourceControlFixture, GitStatesEqualGitStatus)
{
  if (!haveTools("git"))
    GTEST_SKIP() << "needs git";
  const QString repo = temp.filePath("git");
  QDir().mkpath(repo);
  // Naming the branch makes the later checkout of "main" independent of the user's default branch
  // setting.
  ASSERT_EQ(run(repo, "git", {"init", "-q", "-b", "main"}).status, 0);
  // Every file gets text derived from its name: src/deep.c holds "int src_deep_c;" and g.c holds
  // "int g_c;". The text of g.c is compared at the end of the test, so changing this pattern means
  // changing that check as well.
  for (const char *f : {"a.c", "b.c", "c.c", "g.c", "h.c", "src/deep.c"})
    write(repo + "/" + f, QByteArray("int ") + QByteArray(f).replace('.', '_').replace('/', '_') + ";\n");
  ASSERT_EQ(run(repo, "git", {"add", "."}).status, 0);
  ASSERT_EQ(run(repo, "git", {"commit", "-q", "-m", "first"}).status, 0);
  // A conflict on h.c between two branches.
  ASSERT_EQ(run(repo, "git", {"checkout", "-q", "-b", "other"}).status, 0);
  // Both branches rewrite the same single line of h.c in different ways, which Git cannot merge by
  // itself.
  write(repo + "/h.c", "int h = 1;\n");
  ASSERT_EQ(run(repo, "git", {"commit", "-q", "-am", "other"}).status, 0);
  ASSERT_EQ(run(repo, "git", {"checkout", "-q", "main"}).status, 0);
  write(repo + "/h.c", "int h = 2;\n");
  ASSERT_EQ(run(repo, "git", {"commit", "-q", "-am", "main"}).status, 0);
  EXPECT_NE(run(repo, "git", {"merge", "-q", "other"}).status, 0) << "the merge conflicts";
  // Edits, a removal, a rename, an added and an untracked file.
  write(repo + "/a.c", "int a = 3;\n");
  // The staged changes have to come after the merge, because Git refuses to merge while the index
  // differs from the last commit.
  ASSERT_EQ(run(repo, "git", {"rm", "-q", "b.c"}).status, 0);
  ASSERT_EQ(run(repo, "git", {"mv", "c.c", "d.c"}).status, 0);
  write(repo + "/e.c", "int e;\n");
  write(repo + "/f.c", "int f;\n");
  ASSERT_EQ(run(repo, "git", {"add", "f.c"}).status, 0);

  // What git itself says, the reference of each expectation below.
  const ToolResult porcelain = run(repo, "git", {"status", "--porcelain=v1", "--untracked-files=all"});
  ASSERT_EQ(porcelain.status, 0);
  // Each line is a two-character code, a space and the path. The first character compares the
  // index with the last commit, the second the working tree with the index. A rename prints "R
  // c.c -> d.c" and is stored under the new name, so c.c gets no code of its own.
  std::map<QString, QString> codes;
  for (const QString &line : porcelain.output.split('\n', Qt::SkipEmptyParts)) {
    QString file = line.mid(3);
    if (file.contains(" -> "))
      file = file.section(" -> ", 1);
    codes[file] = line.left(2);
  }
  // Indexing the map with an absent path yields an empty string, so a file Git did not mention
  // fails its comparison instead of throwing. g.c is checked with count because a clean file must
  // have no line at all.
  EXPECT_EQ(codes["a.c"], " M");
  EXPECT_EQ(codes["b.c"], "D ");
  EXPECT_EQ(codes["d.c"], "R ");
  EXPECT_EQ(codes["e.c"], "??");
  EXPECT_EQ(codes["f.c"], "A ");
  EXPECT_EQ(codes["h.c"], "UU");
  EXPECT_EQ(codes.count("g.c"), 0u);

  writeList("<providers><provider name=\"Git\" dll=\"libscgit.so\"/></providers>");
  SourceCodeControlSystem system(install);
  // The order is fixed: read the list, load the libraries, find the provider for the directory,
  // log in, and only then query.
  system.readProviderList();
  system.loadProviders();
  QString information, root, sub;
  SourceCodeControlSystem::Provider *provider = system.providerFor(repo, information);
  ASSERT_NE(provider, nullptr);
  SourceCodeControlSystemProviderInterface *git = provider->interface;
  // Both user name and password positions are left empty; the working copy alone is enough to log
  // in.
  ASSERT_TRUE(git->login(QString(), QString(), information, root, sub));
  QList<SourceCodeControlStatus> records;
  ASSERT_EQ(git->queryStatus(QString(), records), 0) << git->lastCommand().toStdString() << git->lastOutput().toStdString();
  const auto m = byPath(records);
  // The provider reports the rename as two records, c.c removed and d.c added, where Git prints
  // one line. The clean files g.c and src/deep.c need records too: without them they would read
  // "Not Controlled".
  const std::pair<const char *, const char *> expected[] = {
      {"a.c", "Modified"},     {"b.c", "Removed"}, {"c.c", "Removed"},
      {"d.c", "Added"},        {"e.c", "Not Controlled"}, {"f.c", "Added"},
      {"g.c", "Clean"},        {"h.c", "Clean (conflict)"}, {"src/deep.c", "Clean"},
  };
  for (const auto &e : expected)
    EXPECT_EQ(shown(m, e.first), e.second) << e.first;
  // The provider's own code is kept untouched, including the leading blank that says the index is
  // unchanged.
  EXPECT_EQ(m.at("a.c").providerStatus, " M");
  EXPECT_FALSE(m.at("g.c").localRevision.isEmpty());

  // The commands: resolve the conflict, commit one file, revert another.
  write(repo + "/h.c", "int h = 3;\n");
  EXPECT_TRUE(git->resolved("h.c"));
  // Throws away the edit in the working tree, so a.c matches the last commit again.
  EXPECT_TRUE(git->revert("a.c"));
  EXPECT_TRUE(git->add("e.c"));
  // Starting from an empty list makes sure the next checks see only records from the second query.
  records.clear();
  ASSERT_EQ(git->queryStatus(QString(), records), 0);
  const auto after = byPath(records);
  EXPECT_EQ(shown(after, "a.c"), "Clean");
  EXPECT_EQ(shown(after, "e.c"), "Added");
  // h.c now holds "int h = 3;" while the last commit on main has "int h = 2;", so resolving
  // removes the conflict but leaves a modification to commit.
  EXPECT_EQ(shown(after, "h.c"), "Modified");
  EXPECT_EQ(run(repo, "git", {"status", "--porcelain=v1", "--", "a.c"}).output, "");
  // The last commit's copy of a file.
  const QString copy = temp.filePath("g-head.c");
  // An empty revision asks for the last commit. The target lies outside the working copy, so the
  // file there is not touched.
  EXPECT_TRUE(git->getFile("g.c", copy, QString()));
  QFile headCopy(copy);
  ASSERT_TRUE(headCopy.open(QIODevice::ReadOnly));
  EXPECT_EQ(headCopy.readAll(), QByteArray("int g_c;\n"));
  // A failure keeps its command and output for the report.
  git->beginOperation();
  // The failure inside the bracket of beginOperation and endOperation makes endOperation return
  // false as well, and the failed command and its output can still be read after it.
  EXPECT_FALSE(git->commit("no-such-file.c", "nothing"));
  EXPECT_FALSE(git->endOperation());
  EXPECT_TRUE(git->lastCommand().contains("commit")) << git->lastCommand().toStdString();
  EXPECT_FALSE(git->lastOutput().isEmpty());
  // The Git provider offers no locking, even for a clean, controlled file.
  EXPECT_FALSE(git->lockingAvailable(SourceControl::Lock, "g.c"));
}

TEST_F(SourceControlFixture, SubversionStatesEqualSvnStatus)
{
  if (!haveTools("svn", "svnadmin"))
    GTEST_SKIP() << "needs subversion";
  const QString repository = temp.filePath("repository");
  ASSERT_EQ(run(temp.path(), "svnadmin", {"create", repository}).status, 0);
  // Subversion addresses a repository by URL, so the local path is turned into a file URL.
  const QString url = QUrl::fromLocalFile(repository).toString();
  const QString wc = temp.filePath("wc"), other = temp.filePath("other");
  ASSERT_EQ(run(temp.path(), "svn", {"checkout", "-q", url, wc}).status, 0);
  for (const char *f : {"a.c", "b.c", "g.c", "h.c", "l.c"})
    write(wc + "/" + f, QByteArray("int ") + QByteArray(f).replace('.', '_') + ";\n");
  ASSERT_EQ(run(wc, "svn", {"add", "-q", "a.c", "b.c", "g.c", "h.c", "l.c"}).status, 0);
  ASSERT_EQ(run(wc, "svn", {"commit", "-q", "-m", "first"}).status, 0);
  // A conflict on h.c: another working copy commits first.
  ASSERT_EQ(run(temp.path(), "svn", {"checkout", "-q", url, other}).status, 0);
  // This becomes the newer revision of h.c. The first working copy still has the old one when it
  // edits the same line, so its next update has to merge two different texts.
  write(other + "/h.c", "int h = 1;\n");
  ASSERT_EQ(run(other, "svn", {"commit", "-q", "-m", "other"}).status, 0);
  write(wc + "/h.c", "int h = 2;\n");
  // Postponing leaves the conflict in place instead of asking how to settle it. The exit code is
  // not examined here; the "C" expected from `svn status` below shows that the conflict arose.
  run(wc, "svn", {"update", "-q", "--accept", "postpone"});
  write(wc + "/a.c", "int a = 3;\n");
  ASSERT_EQ(run(wc, "svn", {"rm", "-q", "b.c"}).status, 0);
  write(wc + "/e.c", "int e;\n");
  write(wc + "/f.c", "int f;\n");
  ASSERT_EQ(run(wc, "svn", {"add", "-q", "f.c"}).status, 0);
  ASSERT_EQ(run(wc, "svn", {"lock", "-q", "-m", "mine", "l.c"}).status, 0);

  // What svn says: the first column of `svn status`, and K for the lock.
  const ToolResult status = run(wc, "svn", {"status"});
  // A status line has seven one-character columns, a blank and then the path, hence left(7) and
  // mid(8). The lock mark is the sixth column, index 5. Other lines, such as the conflict summary,
  // end up under keys that no check looks up.
  std::map<QString, QString> columns;
  for (const QString &line : status.output.split('\n', Qt::SkipEmptyParts))
    columns[line.mid(8).trimmed()] = line.left(7);
  EXPECT_EQ(columns["a.c"].left(1), "M");
  EXPECT_EQ(columns["b.c"].left(1), "D");
  EXPECT_EQ(columns["e.c"].left(1), "?");
  EXPECT_EQ(columns["f.c"].left(1), "A");
  EXPECT_EQ(columns["h.c"].left(1), "C");
  EXPECT_EQ(columns["l.c"].mid(5, 1), "K");
  EXPECT_EQ(columns.count("g.c"), 0u);

  writeList("<providers><provider name=\"Subversion\" dll=\"libscsvn.so\"/></providers>");
  SourceCodeControlSystem system(install);
  system.readProviderList();
  system.loadProviders();
  QString information, root, sub;
  SourceCodeControlSystem::Provider *provider = system.providerFor(wc, information);
  ASSERT_NE(provider, nullptr);
  SourceCodeControlSystemProviderInterface *svn = provider->interface;
  ASSERT_TRUE(svn->login(QString(), QString(), information, root, sub));
  QList<SourceCodeControlStatus> records;
  ASSERT_EQ(svn->queryStatus(QString(), records), 0) << svn->lastCommand().toStdString() << svn->lastOutput().toStdString();
  const auto m = byPath(records);
  // l.c shows that a lock held by this working copy is not a change: its text stays "Clean" with
  // the lock appended. h.c likewise has a conflict without counting as modified.
  const std::pair<const char *, const char *> expected[] = {
      {"a.c", "Modified"}, {"b.c", "Removed"}, {"e.c", "Not Controlled"}, {"f.c", "Added"},
      {"g.c", "Clean"},    {"h.c", "Clean (conflict)"}, {"l.c", "Clean (locked)"},
  };
  for (const auto &e : expected)
    EXPECT_EQ(shown(m, e.first), e.second) << e.first;
  // A clean file has no line in plain `svn status`, yet its record must carry the author of its
  // last commit.
  EXPECT_EQ(m.at("g.c").lastAuthor.isEmpty(), false);
  EXPECT_TRUE(svn->lockingAvailable(SourceControl::Lock, "g.c"));

  // Resolve, revert, commit, unlock.
  EXPECT_TRUE(svn->resolved("h.c"));
  EXPECT_TRUE(svn->revert("a.c"));
  // Releases the lock taken above, after which l.c has neither a change nor a lock to show.
  EXPECT_TRUE(svn->unlock("l.c"));
  EXPECT_TRUE(svn->commit("f.c", "add f"));
  records.clear();
  ASSERT_EQ(svn->queryStatus(QString(), records), 0);
  const auto after = byPath(records);
  EXPECT_EQ(shown(after, "a.c"), "Clean");
  EXPECT_EQ(shown(after, "f.c"), "Clean");
  // Resolving keeps the working text, which still differs from the committed one, so h.c turns
  // from a conflict into an ordinary modification. That is also why the final `svn status` names
  // the other three files only.
  EXPECT_EQ(shown(after, "h.c"), "Modified");
  EXPECT_EQ(shown(after, "l.c"), "Clean");
  EXPECT_EQ(run(wc, "svn", {"status", "a.c", "f.c", "l.c"}).output, "");
}

namespace
{
// Drops the delay and the callback it is given, so no save scheduled by the settings ever runs
// during a test.
class NoSaving : public EnvironmentSettings::SaveScheduler
{
public:
  void start(int, std::function<void()>) override {}
};
} // namespace

// The providers' options are environment settings on the "Source Control"
// page; a change reaches the provider at once, without reloading it.
TEST_F(SourceControlFixture, ProviderOptionsAreSettingsAndChangesReachTheProvider)
{
  // The user directory is static and outlasts the test. It is pointed into the temporary directory
  // before the settings object is created, and restored after that object is gone.
  const QString before = EnvironmentSettings::rootUserDirectory();
  EnvironmentSettings::setRootUserDirectory(temp.filePath("user"));
  {
    // The inner block ends the lives of the settings and the system before the user directory is
    // put back. Within it the system is declared after the settings, so it is destroyed first,
    // while the settings it points to still exist.
    EnvironmentSettings settings(new NoSaving);
    settings.setSaveEnabled(false);
    settings.defineSettings();
    useShippedList();
    SourceCodeControlSystem system(install, &settings);
    system.readProviderList();
    ASSERT_EQ(system.providers().size(), 2);
    // The option can be found before loadProviders runs, so a provider's settings do not depend on
    // its library being loaded.
    EnvironmentPropertyValue *program = settings.option("Environment/Source Code Control/Git/Program");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->propertyClass()->page(), "Source Control");
    EXPECT_EQ(program->propertyValue(), "git");
    system.loadProviders();
    SourceCodeControlSystemProviderInterface *git = system.providers()[0]->interface;
    ASSERT_NE(git, nullptr);
    QString information;
    // Only the command line matters here, so the answer is ignored: the temporary directory is no
    // repository, and Git itself need not be installed for this test.
    git->controls(temp.path(), information);
    EXPECT_TRUE(git->lastCommand().startsWith("git ")) << git->lastCommand().toStdString();
    // Setting the value and calling optionChanged with the option's full key are two steps. The
    // same interface pointer is used before and after, which shows that the new program is taken
    // up without loading the library again.
    program->setPropertyValue(temp.filePath("no-such-git"));
    system.optionChanged("Environment/Source Code Control/Git/Program");
    // The program does not exist, so the question fails, but the attempted command must still be
    // recorded with the new path.
    EXPECT_FALSE(git->controls(temp.path(), information));
    EXPECT_TRUE(git->lastCommand().startsWith(temp.filePath("no-such-git"))) << git->lastCommand().toStdString();
  }
  EnvironmentSettings::setRootUserDirectory(before);
}

namespace
{
// A directory's subdirectories and files, from a list of the repository's
// paths with "/" after each directory.
struct Listing
{
  // Keys are directory paths without a trailing slash, with the empty string for the root. Values
  // are bare names in sorted order, so two listings can be compared with plain equality.
  std::map<QString, QStringList> directories, files;
};

// Splits each path into parent and name. "src/drv/uart.c" adds "uart.c" to the files of "src/drv",
// and "src/drv/" adds "drv" to the directories of "src". The trailing slash is the only sign of a
// directory, so the input must contain directory entries and not just files.
Listing listingOf(const QStringList &paths)
{
  Listing l;
  l.directories[QString()];
  for (QString path : paths) {
    const bool directory = path.endsWith('/');
    if (directory)
      path.chop(1);
    // The root printed as "/" becomes empty once its slash is removed; it has no parent to be
    // listed under.
    if (path.isEmpty())
      continue;
    const QString parent = path.contains('/') ? path.section('/', 0, -2) : QString();
    const QString name = path.section('/', -1);
    (directory ? l.directories : l.files)[parent] << name;
    if (directory) {
      // Looking up the key creates empty lists, so a directory without children is present too.
      // listedBy stores an entry for every directory it asks about, and the two maps would differ
      // without this.
      l.directories[path];
      l.files[path];
    }
  }
  // The tools and the providers may give names in different orders; sorting takes order out of the
  // comparison.
  for (auto *m : {&l.directories, &l.files})
    for (auto &entry : *m)
      entry.second.sort();
  return l;
}

// What the provider lists for every directory of a reference listing,
// asked with the explorer's paths (the root, then "/" and the names).
Listing listedBy(SourceCodeControlSystemProviderInterface *provider, const Listing &reference)
{
  Listing l;
  const QString root = provider->repositoryRoot();
  // Only directories of the reference are visited. A directory that only the provider knows still
  // shows, because its name appears in the list of its parent.
  for (const auto &entry : reference.directories) {
    const QString path = entry.first.isEmpty() ? root : root + '/' + entry.first;
    for (bool directories : {true, false}) {
      // The provider has to set the count. If it fails and leaves -1, the loop below reads no
      // names and the comparison fails later.
      int count = -1;
      EXPECT_TRUE(provider->list(path, directories, count))
          << path.toStdString() << ": " << provider->lastOutput().toStdString();
      QStringList names;
      // list prepares the names and nextName hands them out one at a time. Exactly count calls
      // give names, and the next one must return an empty string.
      for (int i = 0; i < count; ++i)
        names << provider->nextName();
      EXPECT_EQ(provider->nextName(), QString()) << "only " << count << " names";
      names.sort();
      (directories ? l.directories : l.files)[entry.first] = names;
    }
  }
  return l;
}
} // namespace

// The repository explorer's listings are what the repository holds: the
// last commit's tree (as `git archive` packs it) and the repository's
// latest revision (as `svnlook tree` prints it), not the working copy's
// untracked or unversioned files.  A new directory goes straight into a
// Subversion repository; git, which keeps no directories, refuses one.
TEST_F(SourceControlFixture, RepositoryListingsEqualTheRepositorysTree)
{
  if (!haveTools("git"))
    GTEST_SKIP() << "needs git";
  const QString repo = temp.filePath("git");
  QDir().mkpath(repo);
  ASSERT_EQ(run(repo, "git", {"init", "-q", "-b", "main"}).status, 0);
  const char *const committed[] = {"a.c", "with space.c", "src/main.c", "src/drv/uart.c", "src/drv/spi.c",
                                   "docs/readme.txt", "docs/img/logo.svg"};
  for (const char *f : committed)
    write(repo + "/" + f, "x\n");
  // Names git quotes, and one it doesn't with quotepath off.
  write(repo + "/src/quote\"d.c", "x\n");
  write(repo + "/src/back\\slash.c", "x\n");
  // The two escapes are the UTF-8 bytes of one accented letter. The second ends before the "l",
  // which is not a hexadecimal digit.
  write(repo + QString::fromUtf8("/src/mod\xc3\xbcl.c"), "x\n");
  ASSERT_EQ(run(repo, "git", {"add", "."}).status, 0);
  ASSERT_EQ(run(repo, "git", {"commit", "-q", "-m", "first"}).status, 0);
  // None of these three files is in the last commit. The staged one matters most: it is in the
  // index, so a listing taken from the index instead of the commit would show it.
  write(repo + "/untracked.c", "u\n");
  write(repo + "/tmp/build.o", "o\n");
  write(repo + "/src/staged.c", "s\n");
  ASSERT_EQ(run(repo, "git", {"add", "src/staged.c"}).status, 0);

  // The archive contains entries for directories with a trailing slash, which listingOf needs.
  // Literal quoting keeps tar from escaping the backslash and the accented letter. The exit code
  // is that of tar, the last command in the pipe.
  const ToolResult archive = run(repo, "sh", {"-c", "git archive --format=tar HEAD | tar --quoting-style=literal -tf -"});
  ASSERT_EQ(archive.status, 0) << archive.output.toStdString();
  const Listing gitReference = listingOf(archive.output.split('\n', Qt::SkipEmptyParts));
  // The reference is checked against known names first, since an empty or misread one could agree
  // with an equally wrong listing.
  ASSERT_EQ(gitReference.directories.at("src"), QStringList{"drv"});
  ASSERT_EQ(gitReference.files.at(""), (QStringList{"a.c", "with space.c"}));
  ASSERT_TRUE(gitReference.files.at("src").contains("quote\"d.c"));
  ASSERT_TRUE(gitReference.files.at("src").contains(QString::fromUtf8("mod\xc3\xbcl.c")));

  writeList("<providers><provider name=\"Git\" dll=\"libscgit.so\"/>"
            "<provider name=\"Subversion\" dll=\"libscsvn.so\"/></providers>");
  SourceCodeControlSystem system(install);
  system.readProviderList();
  system.loadProviders();
  {
    QString information, root, sub;
    SourceCodeControlSystem::Provider *provider = system.providerFor(repo, information);
    ASSERT_NE(provider, nullptr);
    SourceCodeControlSystemProviderInterface *git = provider->interface;
    ASSERT_TRUE(git->login(QString(), QString(), information, root, sub));
    EXPECT_EQ(QFileInfo(git->repositoryRoot()).canonicalFilePath(), QFileInfo(repo).canonicalFilePath());
    const Listing listed = listedBy(git, gitReference);
    EXPECT_EQ(listed.directories, gitReference.directories);
    EXPECT_EQ(listed.files, gitReference.files);
    int count = -1;
    // An unknown directory is a failure with a message, not an empty listing, and the count is set
    // to 0 so that a caller's loop reads nothing.
    EXPECT_FALSE(git->list(git->repositoryRoot() + "/nowhere", false, count));
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(git->lastOutput().isEmpty());
    // The refusal must also leave the working tree alone, as the check for src/new on disk shows.
    EXPECT_FALSE(git->createDirectory(git->repositoryRoot() + "/src", "new"));
    EXPECT_FALSE(git->lastOutput().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(repo + "/src/new"));
  }

  // The Git half has already run at this point, so a machine without Subversion still checks that
  // much before the test is marked as skipped.
  if (!haveTools("svn", "svnadmin") || !haveTools("svnlook"))
    GTEST_SKIP() << "needs subversion";
  const QString repository = temp.filePath("repository");
  ASSERT_EQ(run(temp.path(), "svnadmin", {"create", repository}).status, 0);
  const QString wc = temp.filePath("wc");
  ASSERT_EQ(run(temp.path(), "svn", {"checkout", "-q", QUrl::fromLocalFile(repository).toString(), wc}).status, 0);
  for (const char *f : committed)
    write(wc + "/" + f, "x\n");
  // Subversion reads "@" in a target as the start of a peg revision, and "%" introduces an escape
  // in URLs, so this name comes through only if both are handled. Adding "." below keeps it off
  // the test's own command line.
  write(wc + "/odd@name 100%.c", "x\n");
  ASSERT_EQ(run(wc, "svn", {"add", "-q", "--force", "."}).status, 0);
  ASSERT_EQ(run(wc, "svn", {"commit", "-q", "-m", "first"}).status, 0);
  write(wc + "/unversioned.c", "u\n");
  // Scheduled for addition but not committed, so it must not be listed; the reference for src is
  // expected to hold main.c alone.
  write(wc + "/src/added.c", "a\n");
  ASSERT_EQ(run(wc, "svn", {"add", "-q", "src/added.c"}).status, 0);
  // Reads the repository directly, without any working copy, and can be called again after each
  // change. Full paths are needed because the default output shows nesting by indentation, which
  // listingOf does not understand.
  auto svnlookListing = [&] {
    const ToolResult tree = run(temp.path(), "svnlook", {"tree", "--full-paths", repository});
    EXPECT_EQ(tree.status, 0) << tree.output.toStdString();
    return listingOf(tree.output.split('\n', Qt::SkipEmptyParts));
  };
  const Listing svnReference = svnlookListing();
  ASSERT_EQ(svnReference.files.at("src"), QStringList{"main.c"});
  ASSERT_TRUE(svnReference.files.at("").contains("odd@name 100%.c"));

  QString information, root, sub;
  // Git comes first in the list but does not control this directory, so the search goes on to the
  // second provider.
  SourceCodeControlSystem::Provider *provider = system.providerFor(wc, information);
  ASSERT_NE(provider, nullptr);
  ASSERT_EQ(provider->name, "Subversion");
  SourceCodeControlSystemProviderInterface *svn = provider->interface;
  ASSERT_TRUE(svn->login(QString(), QString(), information, root, sub));
  const Listing listed = listedBy(svn, svnReference);
  EXPECT_EQ(listed.directories, svnReference.directories);
  EXPECT_EQ(listed.files, svnReference.files);

  // A new directory is in the repository at once, and listed.
  EXPECT_TRUE(svn->createDirectory(svn->repositoryRoot() + "/src/drv", "usb host"))
      << svn->lastCommand().toStdString() << ": " << svn->lastOutput().toStdString();
  // A fresh look at the repository proves that the directory was created there, with no commit or
  // update of the working copy. The blank in its name must survive as well.
  const Listing after = svnlookListing();
  EXPECT_EQ(after.directories.at("src/drv"), QStringList{"usb host"});
  const Listing listedAfter = listedBy(svn, after);
  EXPECT_EQ(listedAfter.directories, after.directories);
  // A new directory's name has to be one plain component. An empty name, one with a slash and ".."
  // are each refused with a message, and the final comparison shows that the repository stayed as
  // it was.
  for (const char *bad : {"", "a/b", ".."}) {
    EXPECT_FALSE(svn->createDirectory(svn->repositoryRoot(), bad)) << bad;
    EXPECT_FALSE(svn->lastOutput().isEmpty());
  }
  EXPECT_EQ(svnlookListing().directories, after.directories);
}

namespace
{
// The commands the explorer offers for a record the provider gave.
QStringList offered(SourceCodeControlSystemProviderInterface *provider, const SourceCodeControlStatus &r)
{
  // Collects verbs for one record with the same rule as shown: without Reported the item counts as
  // not controlled. The item is taken to exist in every case, even for a file that has been
  // removed. Locking is asked for each command and path, because its availability belongs to the
  // provider.
  QStringList verbs;
  const int state = (r.flags & Reported) ? SourceControl::Controlled : SourceControl::NotControlled;
  for (int command = SourceControl::Commit; command <= SourceControl::Get; ++command)
    if (SourceControl::commandApplies(command, state, r.flags, true,
                                      provider->lockingAvailable(command, r.repositoryPath)))
      verbs << SourceControl::verb(command);
  return verbs;
}
} // namespace

// Every kind of Subversion conflict: in the text (with a property edit
// beside it), in the properties alone, and in the tree (a local edit
// against an incoming removal, which leaves the file scheduled for
// addition; a local removal against an incoming edit).  svn refuses to commit each; the provider reports each as a
// conflict, so Resolved is offered and Commit is not, and once resolved
// the file's other changes are offered for commit.
TEST_F(SourceControlFixture, SubversionConflictsOfEveryKindOfferResolvedAndNotCommit)
{
  if (!haveTools("svn", "svnadmin"))
    GTEST_SKIP() << "needs subversion";
  const QString repository = temp.filePath("repository");
  ASSERT_EQ(run(temp.path(), "svnadmin", {"create", repository}).status, 0);
  const QString url = QUrl::fromLocalFile(repository).toString();
  const QString wc = temp.filePath("wc"), other = temp.filePath("other");
  ASSERT_EQ(run(temp.path(), "svn", {"checkout", "-q", url, wc}).status, 0);
  // One file for each kind of conflict, named after it, plus clean.c as the control that must show
  // neither a change nor a conflict.
  for (const char *f : {"text.c", "props.c", "tree.c", "gone.c", "clean.c"})
    write(wc + "/" + f, QByteArray("int ") + QByteArray(f).replace('.', '_') + ";\n");
  ASSERT_EQ(run(wc, "svn", {"add", "-q", "text.c", "props.c", "tree.c", "gone.c", "clean.c"}).status, 0);
  ASSERT_EQ(run(wc, "svn", {"commit", "-q", "-m", "first"}).status, 0);
  ASSERT_EQ(run(temp.path(), "svn", {"checkout", "-q", url, other}).status, 0);
  // The other working copy commits its side first: a new text, a property, a removal and an edit,
  // each on its own file.
  write(other + "/text.c", "int text = 1;\n");
  ASSERT_EQ(run(other, "svn", {"propset", "-q", "owner", "them", "props.c"}).status, 0);
  ASSERT_EQ(run(other, "svn", {"rm", "-q", "tree.c"}).status, 0);
  write(other + "/gone.c", "int gone = 1;\n");
  ASSERT_EQ(run(other, "svn", {"commit", "-q", "-m", "theirs"}).status, 0);
  // The local side clashes with each of these. The "kind" property on text.c was not touched by
  // the other side, so it remains a plain property modification beside the text conflict.
  write(wc + "/text.c", "int text = 2;\n");
  ASSERT_EQ(run(wc, "svn", {"propset", "-q", "kind", "source", "text.c"}).status, 0);
  ASSERT_EQ(run(wc, "svn", {"propset", "-q", "owner", "us", "props.c"}).status, 0);
  write(wc + "/tree.c", "int tree = 2;\n");
  ASSERT_EQ(run(wc, "svn", {"rm", "-q", "gone.c"}).status, 0);
  run(wc, "svn", {"update", "-q", "--accept", "postpone"});

  // svn's columns: 1 the text, 2 the properties, 4 "+" history, 7 the tree.
  const ToolResult status = run(wc, "svn", {"status"});
  std::map<QString, QString> columns;
  // Keeps only lines with a blank in the eighth place and a path after it, which drops the counts
  // in svn's closing conflict summary.
  for (const QString &line : status.output.split('\n', Qt::SkipEmptyParts))
    if (line.size() > 8 && line.at(7) == ' ')
      columns[line.mid(8)] = line.left(7);
  EXPECT_EQ(columns["text.c"], "CM     ");
  EXPECT_EQ(columns["props.c"], " C     ");
  // Read by column: "A" for the addition in column 1, "+" for history in column 4 and "C" for the
  // tree conflict in column 7, with blanks between.
  EXPECT_EQ(columns["tree.c"], "A  +  C");
  EXPECT_EQ(columns["gone.c"], "D     C");
  EXPECT_EQ(columns.count("clean.c"), 0u);
  const ToolResult refused = run(wc, "svn", {"commit", "-q", "-m", "mine", "text.c", "props.c", "tree.c", "gone.c"});
  EXPECT_NE(refused.status, 0) << "svn commits no conflicted file";

  writeList("<providers><provider name=\"Subversion\" dll=\"libscsvn.so\"/></providers>");
  SourceCodeControlSystem system(install);
  system.readProviderList();
  system.loadProviders();
  QString information, root, sub;
  SourceCodeControlSystem::Provider *provider = system.providerFor(wc, information);
  ASSERT_NE(provider, nullptr);
  SourceCodeControlSystemProviderInterface *svn = provider->interface;
  ASSERT_TRUE(svn->login(QString(), QString(), information, root, sub));
  QList<SourceCodeControlStatus> records;
  ASSERT_EQ(svn->queryStatus(QString(), records), 0) << svn->lastOutput().toStdString();
  const auto m = byPath(records);

  // Columns 1, 2 or 7 holding "C" is a conflict; column 1 "A" an addition,
  // column 1 or 2 "M" a modification.
  for (const char *path : {"text.c", "props.c", "tree.c", "gone.c", "clean.c"}) {
    // Clean files need a record as well, since clean.c goes through the same checks as the
    // conflicted ones.
    ASSERT_EQ(m.count(path), 1u) << path;
    const SourceCodeControlStatus &r = m.at(path);
    // `svn status` prints nothing for clean.c, so seven blanks stand in for its columns and every
    // flag is expected to be off.
    const QString c = columns.count(path) ? columns.at(path) : QStringLiteral("       ");
    // Columns 1, 2 and 7 are indexes 0, 1 and 6. For gone.c, "D     C" has its only "C" at index
    // 6, so looking at the first two columns alone would miss it.
    const bool conflict = c.at(0) == 'C' || c.at(1) == 'C' || c.at(6) == 'C';
    EXPECT_EQ(bool(r.flags & Conflict), conflict) << path;
    EXPECT_EQ(bool(r.flags & Added), c.at(0) == 'A') << path;
    EXPECT_EQ(bool(r.flags & Modified), c.at(0) == 'M' || c.at(1) == 'M') << path;
    EXPECT_EQ(bool(r.flags & Removed), c.at(0) == 'D') << path;
    const QStringList verbs = offered(svn, r);
    EXPECT_EQ(verbs.contains("Resolved"), conflict) << path << ": " << verbs.join(' ').toStdString();
    // False for all five files: the conflict blocks four of them, and clean.c has nothing to
    // commit.
    EXPECT_EQ(verbs.contains("Commit"), false) << path << ": " << verbs.join(' ').toStdString();
    EXPECT_TRUE(verbs.contains("Get")) << path;
  }
  EXPECT_EQ(shown(m, "props.c"), "Clean (conflict)");
  EXPECT_EQ(shown(m, "tree.c"), "Added (conflict)");
  EXPECT_EQ(shown(m, "text.c"), "Modified (conflict)");

  // Resolved through the provider: svn shows no conflict, and what is
  // left to commit is offered.
  for (const char *path : {"text.c", "props.c", "tree.c", "gone.c"})
    EXPECT_TRUE(svn->resolved(path)) << path << ": " << svn->lastOutput().toStdString();
  const ToolResult resolved = run(wc, "svn", {"status", "text.c", "props.c", "tree.c", "gone.c"});
  // The three alternatives look for "C" in column 1, 2 or 7. The multiline option makes the anchor
  // match at the start of each line, not just at the start of the output.
  EXPECT_FALSE(resolved.output.contains(QRegularExpression("^(C|.C|......C)", QRegularExpression::MultilineOption)))
      << resolved.output.toStdString();
  records.clear();
  ASSERT_EQ(svn->queryStatus(QString(), records), 0);
  const auto after = byPath(records);
  for (const char *path : {"text.c", "props.c", "tree.c", "gone.c"}) {
    ASSERT_EQ(after.count(path), 1u) << path;
    EXPECT_FALSE(after.at(path).flags & Conflict) << path;
    // Each file keeps its local change after the conflict is settled, so Commit has to take the
    // place of Resolved for all four.
    const QStringList verbs = offered(svn, after.at(path));
    EXPECT_TRUE(verbs.contains("Commit")) << path << ": " << verbs.join(' ').toStdString();
    EXPECT_FALSE(verbs.contains("Resolved")) << path;
  }
  EXPECT_TRUE(svn->commit("text.c", "mine"));
  // Empty output means that the commit took both the text and the property change of text.c.
  EXPECT_EQ(run(wc, "svn", {"status", "text.c"}).output, "");
}

// Type changes, staged and not: a file become a symbolic link is a change
// to commit, as `git status --porcelain=v2` reports it ("T" in X or Y).
TEST_F(SourceControlFixture, GitTypeChangesAreChangesToCommit)
{
  if (!haveTools("git"))
    GTEST_SKIP() << "needs git";
  const QString repo = temp.filePath("git");
  QDir().mkpath(repo);
  ASSERT_EQ(run(repo, "git", {"init", "-q", "-b", "main"}).status, 0);
  for (const char *f : {"target.c", "staged.c", "unstaged.c", "both.c", "clean.c"})
    write(repo + "/" + f, QByteArray("int ") + QByteArray(f).replace('.', '_') + ";\n");
  ASSERT_EQ(run(repo, "git", {"add", "."}).status, 0);
  ASSERT_EQ(run(repo, "git", {"commit", "-q", "-m", "first"}).status, 0);
  // Each file is replaced by a link to target.c under the same name, so Git sees the path change
  // its type and not a removal.
  for (const char *f : {"staged.c", "unstaged.c", "both.c"}) {
    ASSERT_TRUE(QFile::remove(repo + "/" + f));
    ASSERT_TRUE(QFile::link("target.c", repo + "/" + f));
  }
  // unstaged.c is left out on purpose of the comparison: its index entry is still a regular file,
  // which puts the type change in the second position of its code.
  ASSERT_EQ(run(repo, "git", {"add", "staged.c", "both.c"}).status, 0);
  // both.c: staged as a link, then a file again in the working tree.
  ASSERT_TRUE(QFile::remove(repo + "/both.c"));
  write(repo + "/both.c", "int both = 2;\n");

  // "1 <XY> ..." for each changed entry, the path after the eighth field.
  const ToolResult porcelain = run(repo, "git", {"status", "--porcelain=v2"});
  ASSERT_EQ(porcelain.status, 0);
  // Splitting at blanks, field 0 is "1", field 1 the code and field 8 the path. Taking everything
  // from field 8 onward keeps a path with blanks whole.
  std::map<QString, QString> codes;
  for (const QString &line : porcelain.output.split('\n', Qt::SkipEmptyParts))
    if (line.startsWith("1 "))
      codes[line.section(' ', 8)] = line.section(' ', 1, 1);
  // In this format a dot means unchanged. "TT" for both.c says that the index differs in type from
  // the commit and the working tree differs in type from the index.
  EXPECT_EQ(codes["staged.c"], "T.");
  EXPECT_EQ(codes["unstaged.c"], ".T");
  EXPECT_EQ(codes["both.c"], "TT");
  EXPECT_EQ(codes.count("clean.c"), 0u);

  writeList("<providers><provider name=\"Git\" dll=\"libscgit.so\"/></providers>");
  SourceCodeControlSystem system(install);
  system.readProviderList();
  system.loadProviders();
  QString information, root, sub;
  SourceCodeControlSystem::Provider *provider = system.providerFor(repo, information);
  ASSERT_NE(provider, nullptr);
  SourceCodeControlSystemProviderInterface *git = provider->interface;
  ASSERT_TRUE(git->login(QString(), QString(), information, root, sub));
  QList<SourceCodeControlStatus> records;
  ASSERT_EQ(git->queryStatus(QString(), records), 0) << git->lastOutput().toStdString();
  const auto m = byPath(records);
  for (const char *path : {"target.c", "staged.c", "unstaged.c", "both.c", "clean.c"}) {
    ASSERT_EQ(m.count(path), 1u) << path;
    // Uses count because indexing would insert an entry for a clean file. target.c and clean.c
    // have no code and must read "Clean" without an offer to commit.
    const bool changed = codes.count(path) != 0;
    EXPECT_EQ(shown(m, path), changed ? "Modified" : "Clean") << path;
    EXPECT_EQ(offered(git, m.at(path)).contains("Commit"), changed) << path;
  }
  EXPECT_TRUE(git->commit("staged.c", "a link"));
  EXPECT_EQ(run(repo, "git", {"status", "--porcelain=v2", "--", "staged.c"}).output, "");
  // Git stores a symbolic link as a blob holding the target path without a newline, so this output
  // proves that the link itself was committed and not the contents of target.c.
  EXPECT_EQ(run(repo, "git", {"cat-file", "-p", "HEAD:staged.c"}).output, "target.c");
}
