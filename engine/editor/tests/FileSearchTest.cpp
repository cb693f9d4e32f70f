// Find in files over folder trees, compared with grep on the project's own
// sources; link loops, FIFOs, binary and unreadable files.
#include "FileSearch.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString sourceRoot() { return QDir::cleanPath(QStringLiteral(MORVALEN_TEST_DATA "/../../..")); }

typedef QSet<QPair<QString, int>> Hits;

Hits grepHits(const QStringList &options, const QString &pattern, const QStringList &folders) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("LC_ALL", "C");
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(sourceRoot());
  p.start("grep", QStringList{"-rn", "-I"} + options + QStringList{"-e", pattern, "--"} + folders);
  p.waitForStarted(30000);
  p.waitForFinished(120000);
  Hits hits;
  for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
    const int a = line.indexOf(':');
    const int b = line.indexOf(':', a + 1);
    if (a < 0 || b < 0) continue;
    hits.insert({QDir::cleanPath(sourceRoot() + '/' + QString::fromUtf8(line.left(a))), line.mid(a + 1, b - a - 1).toInt()});
  }
  return hits;
}

Hits ourHits(int flags, const QString &text, const QString &types, const QStringList &folders, int *files = nullptr) {
  FileSearch search;
  FindParameters p;
  p.findText = text;
  p.flags = flags;
  search.setParameters(p);
  search.setFileTypes(types);
  Hits hits;
  int withMatches = 0;
  for (const QString &folder : folders)
    search.searchFolder(sourceRoot() + '/' + folder, true, [&](const FileSearchResult &r) {
      ++withMatches;
      for (const FileSearchMatch &m : r.matches) hits.insert({QDir::cleanPath(r.file), m.line});
    });
  if (files) *files = withMatches;
  return hits;
}

void writeFile(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(bytes);
}

} // namespace

TEST(FileSearch, SameLinesAsGrepOnTheProjectSources) {
  if (QStandardPaths::findExecutable("grep").isEmpty()) GTEST_SKIP() << "grep is not installed";
  const QStringList folders{"engine", "tools", "gui", "ide"};
  const struct {
    const char *text;
    int flags;
    const char *types;
    QStringList grep;
  } cases[] = {
      {"return", FindParameters::MatchCase, "*.c", {"-F", "--include=*.c"}},
      {"uint32_t", FindParameters::MatchCase, "*.c", {"-F", "--include=*.c"}},
      {"int", FindParameters::MatchCase | FindParameters::WholeWord, "*.c", {"-F", "-w", "--include=*.c"}},
      {"Main", 0, "*.c", {"-F", "-i", "--include=*.c"}},
      {"for (", 0, "*.c", {"-F", "-i", "--include=*.c"}},
      {"codebufferposition", FindParameters::WholeWord, "C++ Files (*.cpp *.h)",
       {"-F", "-i", "-w", "--include=*.cpp", "--include=*.h"}},
      {"a.b", FindParameters::MatchCase, "*.cpp", {"-F", "--include=*.cpp"}},
  };
  for (const auto &c : cases) {
    int files = 0;
    const Hits ours = ourHits(c.flags, c.text, c.types, folders, &files);
    const Hits theirs = grepHits(c.grep, c.text, folders);
    EXPECT_GT(theirs.size(), 0) << c.text;
    EXPECT_EQ(ours.size(), theirs.size()) << c.text;
    EXPECT_TRUE(ours == theirs) << c.text;
    for (const auto &h : theirs)
      if (!ours.contains(h)) {
        ADD_FAILURE() << "missed " << h.first.toStdString() << ":" << h.second << " for " << c.text;
        break;
      }
  }
  // Regular expressions too (grep -P matches as our engine does).
  const Hits ours = ourHits(FindParameters::RegExp | FindParameters::MatchCase, "^#include\\s+<std[a-z]+\\.h>", "*.c",
                            folders);
  const Hits theirs = grepHits({"-P", "--include=*.c"}, "^#include\\s+<std[a-z]+\\.h>", folders);
  EXPECT_GT(theirs.size(), 0);
  EXPECT_TRUE(ours == theirs);
  // A lookahead is tried line by line.
  EXPECT_TRUE(ourHits(FindParameters::RegExp | FindParameters::MatchCase, "return(?! 0;)\\s*$", "*.c", folders) ==
              grepHits({"-P", "--include=*.c"}, "return(?! 0;)\\s*$", folders));
}

// A system tree with links in it: grep -R follows them as we do.
TEST(FileSearch, SameLinesAsGrepOnTheLibstdcxxHeaders) {
  const QString tree = QStringLiteral("/usr/include/c++");
  if (!QDir(tree).exists() || QStandardPaths::findExecutable("grep").isEmpty()) GTEST_SKIP() << "no " << tree.toStdString();
  const struct {
    const char *text;
    int flags;
    QStringList grep;
  } cases[] = {
      {"noexcept", FindParameters::MatchCase, {"-F"}},
      {"Allocator", FindParameters::WholeWord, {"-F", "-w", "-i"}},
      {"std::[a-z]+_t\\b", FindParameters::MatchCase | FindParameters::RegExp, {"-P"}},
  };
  for (const auto &c : cases) {
    FileSearch search;
    FindParameters p;
    p.findText = c.text;
    p.flags = c.flags;
    search.setParameters(p);
    Hits ours;
    search.searchFolder(tree, true, [&](const FileSearchResult &r) {
      for (const FileSearchMatch &m : r.matches) ours.insert({r.file, m.line});
    });
    QProcess g;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C");
    g.setProcessEnvironment(env);
    g.start("grep", QStringList{"-R", "-n", "-I"} + c.grep + QStringList{"-e", c.text, tree});
    ASSERT_TRUE(g.waitForFinished(120000));
    Hits theirs;
    for (const QByteArray &line : g.readAllStandardOutput().split('\n')) {
      const int a = line.indexOf(':'), b = line.indexOf(':', a + 1);
      if (a > 0 && b > a) theirs.insert({QString::fromUtf8(line.left(a)), line.mid(a + 1, b - a - 1).toInt()});
    }
    EXPECT_GT(theirs.size(), 100) << c.text;
    EXPECT_EQ(ours.size(), theirs.size()) << c.text;
    EXPECT_TRUE(ours == theirs) << c.text;
  }
}

TEST(FileSearch, HostileTreesEndAndSkipWhatCannotBeRead) {
  QTemporaryDir dir;
  const QString root = dir.path();
  ASSERT_TRUE(QDir(root).mkpath("a/b/c"));
  writeFile(root + "/a/one.c", "x\nneedle here\n");
  writeFile(root + "/a/b/c/two.c", "needle\r\nno\nneedle again");
  writeFile(root + "/a/bin.c", QByteArray("needle\0binary", 13));
  writeFile(root + "/a/other.txt", "needle\n");
  // Loops: to an ancestor, to itself, and two folders linking to each other.
  ASSERT_EQ(::symlink("../..", QFile::encodeName(root + "/a/b/c/up").constData()), 0);
  ASSERT_EQ(::symlink(".", QFile::encodeName(root + "/a/self").constData()), 0);
  ASSERT_TRUE(QDir(root).mkpath("p"));
  ASSERT_TRUE(QDir(root).mkpath("q"));
  ASSERT_EQ(::symlink("../q", QFile::encodeName(root + "/p/toq").constData()), 0);
  ASSERT_EQ(::symlink("../p", QFile::encodeName(root + "/q/top").constData()), 0);
  ASSERT_EQ(::symlink("nowhere", QFile::encodeName(root + "/a/dangling.c").constData()), 0);
  // A FIFO would block a reader that opened it.
  ASSERT_EQ(::mkfifo(QFile::encodeName(root + "/a/fifo.c").constData(), 0600), 0);
  writeFile(root + "/a/secret.c", "needle\n");
  ASSERT_EQ(::chmod(QFile::encodeName(root + "/a/secret.c").constData(), 0), 0);
  const bool rootUser = ::geteuid() == 0;

  FileSearch search;
  FindParameters p;
  p.findText = "needle";
  p.flags = FindParameters::MatchCase;
  search.setParameters(p);
  search.setFileTypes("*.c");
  QStringList files;
  QList<FileSearchMatch> matches;
  search.searchFolder(root, true, [&](const FileSearchResult &r) {
    files << QDir(root).relativeFilePath(r.file);
    for (const FileSearchMatch &m : r.matches) matches << m;
  });
  QStringList want{"a/b/c/two.c", "a/one.c"};
  if (rootUser) want << "a/secret.c";
  files.sort();
  want.sort();
  EXPECT_EQ(files, want);
  EXPECT_GE(search.foldersSkipped(), 3); // the loops
  EXPECT_GE(search.filesSkipped(), rootUser ? 1 : 2); // binary, unreadable
  // Line numbers and columns from 1; the CR of a CR LF line is not part of the text.
  bool sawTwo = false;
  for (const FileSearchMatch &m : matches)
    if (m.text == "needle again") {
      sawTwo = true;
      EXPECT_EQ(m.line, 3);
      EXPECT_EQ(m.column, 1);
    } else if (m.text == "needle here") {
      EXPECT_EQ(m.line, 2);
    }
  EXPECT_TRUE(sawTwo);
  ASSERT_EQ(::chmod(QFile::encodeName(root + "/a/secret.c").constData(), 0600), 0);
}

TEST(FileSearch, FileTypePatternsAndOpenDocuments) {
  FileSearch s;
  s.setFileTypes("C Files (*.c *.h)");
  EXPECT_EQ(s.filePatterns(), (QStringList{"*.c", "*.h"}));
  EXPECT_TRUE(s.matchesFileName("main.c"));
  EXPECT_FALSE(s.matchesFileName("main.cpp"));
  s.setFileTypes("*.*");
  EXPECT_TRUE(s.matchesFileName("Makefile"));
  s.setFileTypes("*.s;*.S");
  EXPECT_TRUE(s.matchesFileName("start.S"));
  FindParameters p;
  p.findText = "ab";
  p.flags = FindParameters::WholeWord;
  s.setParameters(p);
  FileSearchResult r;
  s.searchLines({"xab", "x AB y", "ab ab"}, r);
  ASSERT_EQ(r.matches.size(), 2);
  EXPECT_EQ(r.matches[0].line, 2);
  EXPECT_EQ(r.matches[0].column, 3);
  EXPECT_EQ(r.matches[1].line, 3);
}

// Progress counts every file the search takes, with a match or without, one
// step per file in order, out of the files find(1) lists for the pattern.
TEST(FileSearch, ProgressCountsEachFileOfTheSearchInOrder) {
  if (QStandardPaths::findExecutable("find").isEmpty()) GTEST_SKIP() << "find is not installed";
  QTemporaryDir dir;
  const QString root = dir.path();
  ASSERT_TRUE(QDir(root).mkpath("sub/deeper"));
  writeFile(root + "/one.c", "needle\n");
  writeFile(root + "/two.c", "nothing\n");
  writeFile(root + "/sub/three.c", "a needle\n");
  writeFile(root + "/sub/deeper/four.c", "none\n");
  writeFile(root + "/sub/deeper/five.c", "needle needle\n");
  writeFile(root + "/sub/notes.txt", "needle\n");
  QProcess finder;
  finder.start("find", {root, "-type", "f", "-name", "*.c"});
  ASSERT_TRUE(finder.waitForFinished(30000));
  const int listed = int(finder.readAllStandardOutput().trimmed().split('\n').size());
  ASSERT_EQ(listed, 5);

  for (int threads : {1, 3}) {
    FileSearch search;
    FindParameters p;
    p.findText = "needle";
    search.setParameters(p);
    search.setFileTypes("*.c");
    search.setThreads(threads);
    QList<QPair<int, int>> steps;
    int delivered = 0, doneAtLastDelivery = -1;
    search.setProgressReceiver([&](int done, int total) { steps << qMakePair(done, total); });
    search.searchFolder(root, true, [&](const FileSearchResult &) {
      ++delivered;
      // A file's rows come before its step.
      doneAtLastDelivery = steps.isEmpty() ? 0 : steps.last().first;
    });
    QList<QPair<int, int>> want;
    for (int i = 1; i <= listed; ++i) want << qMakePair(i, listed);
    EXPECT_EQ(steps, want) << threads << " threads";
    EXPECT_EQ(delivered, 3);
    EXPECT_LT(doneAtLastDelivery, listed);
  }
}
