// File names that a line-based reading of git's and svn's output gets
// wrong: blanks, quotes, " -> ", line ends, non-ASCII letters and "@".
// The states the providers give are those `git status --porcelain=v2 -z`
// and `svn status --xml` give for the same working copies.

#include "SourceCodeControlSystem.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <map>

namespace
{
using namespace SourceControlFlags;

struct Result
{
  int status = -1;
  QByteArray output;
};

Result tool(const QString &directory, const QString &program, const QStringList &arguments)
{
  QProcess p;
  p.setWorkingDirectory(directory);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("GIT_AUTHOR_NAME", "Test");
  env.insert("GIT_AUTHOR_EMAIL", "test@example.com");
  env.insert("GIT_COMMITTER_NAME", "Test");
  env.insert("GIT_COMMITTER_EMAIL", "test@example.com");
  env.insert("GIT_CONFIG_NOSYSTEM", "1");
  env.insert("LC_ALL", "C.UTF-8");
  p.setProcessEnvironment(env);
  p.start(program, arguments);
  Result r;
  if (!p.waitForFinished(60000))
    return r;
  r.status = p.exitCode();
  r.output = p.readAllStandardOutput();
  return r;
}

void write(const QString &path, const QByteArray &text)
{
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  f.write(text);
}

bool have(const char *program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

class NamesFixture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    qputenv("GIT_AUTHOR_NAME", "Test");
    qputenv("GIT_AUTHOR_EMAIL", "test@example.com");
    qputenv("GIT_COMMITTER_NAME", "Test");
    qputenv("GIT_COMMITTER_EMAIL", "test@example.com");
    qputenv("GIT_CONFIG_NOSYSTEM", "1");
    install = temp.filePath("install");
    QDir().mkpath(install + "/bin");
    for (const char *library : {"libscgit.so", "libscsvn.so"})
      ASSERT_TRUE(QFile::link(QStringLiteral(MORVALEN_BUILD_DIR "/install/bin/") + library,
                              install + "/bin/" + library));
    write(install + "/bin/scproviders.xml", "<providers><provider name=\"Git\" dll=\"libscgit.so\"/>"
                                            "<provider name=\"Subversion\" dll=\"libscsvn.so\"/></providers>");
  }

  SourceCodeControlSystemProviderInterface *provider(SourceCodeControlSystem &system, const QString &directory)
  {
    system.readProviderList();
    system.loadProviders();
    QString information, root, sub;
    SourceCodeControlSystem::Provider *p = system.providerFor(directory, information);
    if (!p)
      return nullptr;
    p->interface->login(QString(), QString(), information, root, sub);
    return p->interface;
  }

  QTemporaryDir temp;
  QString install;
};

std::map<QString, SourceCodeControlStatus> byPath(const QList<SourceCodeControlStatus> &records)
{
  std::map<QString, SourceCodeControlStatus> m;
  for (const SourceCodeControlStatus &r : records) {
    EXPECT_EQ(m.count(r.repositoryPath), 0u) << "two records for " << r.repositoryPath.toStdString();
    m[r.repositoryPath] = r;
  }
  return m;
}

QString shown(const std::map<QString, SourceCodeControlStatus> &m, const QString &path)
{
  const auto it = m.find(path);
  if (it == m.end())
    return "(no record)";
  if (!(it->second.flags & Reported))
    return SourceControl::statusText(SourceControl::NotControlled, 0);
  QString text = SourceControl::statusText(SourceControl::Controlled, it->second.flags);
  if (it->second.flags & Conflict)
    text += " (conflict)";
  if (it->second.flags & Locked)
    text += " (locked)";
  return text;
}

// `git status --porcelain=v2 -z`: the XY code of each path ("." as a
// blank, as version 1 writes it; "??" for untracked), and each rename's
// original path with code "D ".
std::map<QString, QString> gitReference(const QString &repo)
{
  const Result r = tool(repo, "git", {"status", "--porcelain=v2", "-z", "--untracked-files=all"});
  EXPECT_EQ(r.status, 0);
  const QList<QByteArray> fields = r.output.split('\0');
  std::map<QString, QString> codes;
  for (int i = 0; i < fields.size(); ++i) {
    const QByteArray &f = fields[i];
    if (f.isEmpty())
      continue;
    const QString path = QString::fromUtf8(f.mid(f.indexOf(' ') + 1));
    switch (f[0]) {
    case '?':
      codes[path] = "??";
      break;
    case '1': // 1 XY sub mH mI mW hH hI path
      codes[QString::fromUtf8(f.split(' ').mid(8).join(' '))] = QString::fromLatin1(f.mid(2, 2)).replace('.', ' ');
      break;
    case '2': // 2 XY sub mH mI mW hH hI Xscore path, then the original path
      codes[QString::fromUtf8(f.split(' ').mid(9).join(' '))] = QString::fromLatin1(f.mid(2, 2)).replace('.', ' ');
      codes[QString::fromUtf8(fields.value(++i))] = "D ";
      break;
    case 'u': // u XY sub m1 m2 m3 mW h1 h2 h3 path
      codes[QString::fromUtf8(f.split(' ').mid(10).join(' '))] = QString::fromLatin1(f.mid(2, 2));
      break;
    default:
      ADD_FAILURE() << "unknown entry " << f.constData();
    }
  }
  return codes;
}
} // namespace

TEST_F(NamesFixture, GitStatesOfOddNamesEqualGitStatus)
{
  if (!have("git"))
    GTEST_SKIP() << "needs git";
  const QString repo = temp.filePath("git repo");
  QDir().mkpath(repo);
  ASSERT_EQ(tool(repo, "git", {"init", "-q", "-b", "main"}).status, 0);
  const QString unicode = QString::fromUtf8("\xc3\xbcnic\xc3\xb8" "de.c");
  const QStringList committed = {"spmod ace.c", "q\"uote.c", "old name.c", "new\nline.c", unicode,
                                 "back\\slash.c", "tab\tname.c", "dir with space/inner file.c", "clean one.c"};
  for (const QString &f : committed)
    write(repo + "/" + f, "int x;\n");
  ASSERT_EQ(tool(repo, "git", {"add", "."}).status, 0);
  ASSERT_EQ(tool(repo, "git", {"commit", "-q", "-m", "first"}).status, 0);
  for (const QString &f : {QString("spmod ace.c"), QString("q\"uote.c"), QString("new\nline.c"), unicode,
                           QString("tab\tname.c"), QString("dir with space/inner file.c")})
    write(repo + "/" + f, "int y;\n");
  ASSERT_EQ(tool(repo, "git", {"mv", "old name.c", "new name.c"}).status, 0);
  ASSERT_EQ(tool(repo, "git", {"rm", "-q", "back\\slash.c"}).status, 0);
  write(repo + "/un tracked.c", "u\n");
  write(repo + "/arrow -> name.c", "u\n");
  write(repo + "/staged \"q\".c", "s\n");
  ASSERT_EQ(tool(repo, "git", {"add", "staged \"q\".c"}).status, 0);

  SourceCodeControlSystem system(install);
  SourceCodeControlSystemProviderInterface *git = provider(system, repo);
  ASSERT_NE(git, nullptr);
  QList<SourceCodeControlStatus> records;
  ASSERT_EQ(git->queryStatus(QString(), records), 0) << git->lastOutput().toStdString();
  auto m = byPath(records);

  // Every path git reports has one record with git's code; every other
  // record is a clean tracked file.
  const std::map<QString, QString> reference = gitReference(repo);
  EXPECT_EQ(reference.size(), 12u);
  for (const auto &[path, code] : reference) {
    ASSERT_EQ(m.count(path), 1u) << "no record for " << path.toStdString();
    EXPECT_EQ(m.at(path).providerStatus, code) << path.toStdString();
  }
  for (const auto &[path, r] : m) {
    if (!reference.count(path)) {
      EXPECT_TRUE(committed.contains(path) && r.flags == Reported) << "phantom or wrong record " << path.toStdString();
    }
  }

  const std::pair<QString, const char *> expected[] = {
      {"spmod ace.c", "Modified"},   {"q\"uote.c", "Modified"},     {"new\nline.c", "Modified"},
      {unicode, "Modified"},         {"tab\tname.c", "Modified"},   {"dir with space/inner file.c", "Modified"},
      {"old name.c", "Removed"},     {"new name.c", "Added"},       {"back\\slash.c", "Removed"},
      {"un tracked.c", "Not Controlled"}, {"arrow -> name.c", "Not Controlled"}, {"staged \"q\".c", "Added"},
      {"clean one.c", "Clean"},
  };
  for (const auto &[path, state] : expected)
    EXPECT_EQ(shown(m, path), state) << path.toStdString();

  // The provider's own commands on such names.
  EXPECT_TRUE(git->add("un tracked.c")) << git->lastOutput().toStdString();
  EXPECT_TRUE(git->add("arrow -> name.c"));
  EXPECT_TRUE(git->revert("q\"uote.c")) << git->lastOutput().toStdString();
  records.clear();
  ASSERT_EQ(git->queryStatus(QString(), records), 0);
  m = byPath(records);
  EXPECT_EQ(shown(m, "un tracked.c"), "Added");
  EXPECT_EQ(shown(m, "arrow -> name.c"), "Added");
  EXPECT_EQ(shown(m, "q\"uote.c"), "Clean");
  EXPECT_EQ(gitReference(repo).count("q\"uote.c"), 0u);
  EXPECT_TRUE(git->commit("spmod ace.c", "one file")) << git->lastOutput().toStdString();
  records.clear();
  ASSERT_EQ(git->queryStatus(QString(), records), 0);
  EXPECT_EQ(shown(byPath(records), "spmod ace.c"), "Clean");

  // The last commit's copy of a file, byte for byte as git holds it.
  const QByteArray crlf = "line one\r\nline two\r\nno end";
  write(repo + "/crlf file.txt", crlf);
  ASSERT_EQ(tool(repo, "git", {"add", "crlf file.txt"}).status, 0);
  ASSERT_EQ(tool(repo, "git", {"commit", "-q", "-m", "crlf"}).status, 0);
  const QString copy = temp.filePath("copy.txt");
  ASSERT_TRUE(git->getFile("crlf file.txt", copy, QString()));
  QFile copied(copy);
  ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
  EXPECT_EQ(copied.readAll(), tool(repo, "git", {"show", "HEAD:crlf file.txt"}).output);

  // The explorer's listing of the last commit's tree equals ls-tree's.
  const Result tree = tool(repo, "git", {"ls-tree", "-z", "--name-only", "HEAD"});
  QStringList treeFiles;
  for (const QByteArray &name : tree.output.split('\0'))
    if (!name.isEmpty() && name != "dir with space")
      treeFiles << QString::fromUtf8(name);
  treeFiles.sort();
  int count = -1;
  ASSERT_TRUE(git->list(git->repositoryRoot(), false, count));
  QStringList listed;
  for (int i = 0; i < count; ++i)
    listed << git->nextName();
  listed.sort();
  EXPECT_EQ(listed, treeFiles);
  EXPECT_TRUE(listed.contains("new\nline.c"));
}

// svn reads the text after a name's last "@" as a peg revision; every
// command of the provider still reaches a file whose name holds one.
TEST_F(NamesFixture, SubversionCommandsReachNamesWithAt)
{
  if (!have("svn") || !have("svnadmin"))
    GTEST_SKIP() << "needs subversion";
  const QString repository = temp.filePath("repository");
  ASSERT_EQ(tool(temp.path(), "svnadmin", {"create", repository}).status, 0);
  const QString wc = temp.filePath("wc");
  ASSERT_EQ(tool(temp.path(), "svn", {"checkout", "-q", QUrl::fromLocalFile(repository).toString(), wc}).status, 0);
  const QStringList names = {"user@host.c", "two@at@signs.c", "sub dir@2/file@1.c", "plain.c"};
  for (const QString &n : names)
    write(wc + "/" + n, "int a;\r\nint b;");

  SourceCodeControlSystem system(install);
  SourceCodeControlSystemProviderInterface *svn = provider(system, wc);
  ASSERT_NE(svn, nullptr);
  // svn's own answer for a path: the item state and whether it is locked.
  auto svnStatus = [&](const QString &path) {
    const Result r = tool(wc, "svn", {"status", "-v", "--xml", path + "@"});
    QDomDocument d;
    d.setContent(r.output);
    const QDomElement wcStatus = d.elementsByTagName("wc-status").item(0).toElement();
    QString state = wcStatus.attribute("item");
    if (!wcStatus.firstChildElement("lock").isNull())
      state += " locked";
    return state;
  };

  EXPECT_TRUE(svn->add("sub dir@2")) << svn->lastCommand().toStdString() << ": " << svn->lastOutput().toStdString();
  for (const QString &n : {QString("user@host.c"), QString("two@at@signs.c"), QString("plain.c")})
    EXPECT_TRUE(svn->add(n)) << svn->lastCommand().toStdString() << ": " << svn->lastOutput().toStdString();
  EXPECT_EQ(svnStatus("user@host.c"), "added");
  EXPECT_EQ(svnStatus("sub dir@2/file@1.c"), "added");
  for (const QString &n : {QString("user@host.c"), QString("two@at@signs.c"), QString("plain.c"), QString("sub dir@2")})
    EXPECT_TRUE(svn->commit(n, "add " + n)) << svn->lastCommand().toStdString() << ": " << svn->lastOutput().toStdString();
  EXPECT_EQ(svnStatus("two@at@signs.c"), "normal");

  write(wc + "/user@host.c", "changed\n");
  write(wc + "/two@at@signs.c", "changed\n");
  QList<SourceCodeControlStatus> records;
  ASSERT_EQ(svn->queryStatus(QString(), records), 0);
  auto m = byPath(records);
  EXPECT_EQ(svnStatus("user@host.c"), "modified");
  EXPECT_EQ(shown(m, "user@host.c"), "Modified");
  EXPECT_EQ(shown(m, "sub dir@2/file@1.c"), "Clean");
  records.clear();
  ASSERT_EQ(svn->queryStatus("sub dir@2", records), 0) << svn->lastCommand().toStdString();
  EXPECT_EQ(records.size(), 1);

  EXPECT_TRUE(svn->revert("user@host.c")) << svn->lastOutput().toStdString();
  EXPECT_EQ(svnStatus("user@host.c"), "normal");
  EXPECT_TRUE(svn->lock("sub dir@2/file@1.c", "mine")) << svn->lastOutput().toStdString();
  EXPECT_EQ(svnStatus("sub dir@2/file@1.c"), "normal locked");
  EXPECT_TRUE(svn->unlock("sub dir@2/file@1.c")) << svn->lastOutput().toStdString();
  EXPECT_EQ(svnStatus("sub dir@2/file@1.c"), "normal");
  EXPECT_TRUE(svn->update("two@at@signs.c")) << svn->lastOutput().toStdString();
  const QString copy = temp.filePath("copy.c");
  EXPECT_TRUE(svn->getFile("two@at@signs.c", copy, QString())) << svn->lastOutput().toStdString();
  QFile copied(copy);
  ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
  EXPECT_EQ(copied.readAll(), tool(wc, "svn", {"cat", "two@at@signs.c@"}).output);
  EXPECT_EQ(copied.size(), qint64(strlen("int a;\r\nint b;")));
  EXPECT_TRUE(svn->commit("two@at@signs.c", "change")) << svn->lastOutput().toStdString();
  EXPECT_TRUE(svn->remove("plain.c"));
  EXPECT_TRUE(svn->remove("user@host.c")) << svn->lastOutput().toStdString();
  EXPECT_EQ(svnStatus("user@host.c"), "deleted");
}
