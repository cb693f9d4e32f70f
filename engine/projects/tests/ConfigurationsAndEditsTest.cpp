/*
 * Builds small solutions through a TreeBuilder, asks the project system to query or edit them, and
 * compares the answers with literal lists. Before each test the fixture makes a solution with
 * three configurations and one project, in the same project system that the test then queries. The
 * dynamic folder tests create real files in a temporary directory, have setDynamicFolder read it,
 * and collect the resulting names. Most of those names are compared with what the external find
 * command prints for the same patterns, so that command must be available. Both sides are sorted
 * first, because the order of a directory listing is not part of the contract.
 */
#include "TestProjectSystem.h"

#include "ProjectLoadProgressInterface.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

namespace {

// No test declares Common in a solution: it is reported by flag 1 of configurationNames, and nodes
// keep values under it that hold for the other configurations.
const QString Common = QStringLiteral("Common");
const QString Debug = QStringLiteral("Debug");

class Configurations : public ::testing::Test
{
protected:
  void SetUp() override
  {
    s = tb.solution(QStringLiteral("/w/s.kqp"));
    tb.configuration(s, QStringLiteral("Debug"));
    tb.configuration(s, QStringLiteral("Release"));
    // The last argument makes THUMB a hidden configuration: flag 2 lists it and flag 4 does not.
    tb.configuration(s, QStringLiteral("THUMB"), QString(), true);
    // Release carries a platform and Debug none; both are expected in the lists, unlike Host with
    // LINUX, which NamesByFlags adds later.
    tb.set(s, QStringLiteral("Release"), QStringLiteral("Platform"), QStringLiteral("ARM"));
    p = tb.project(s, QStringLiteral("P"));
  }
  TestProjectSystem ps;
  // Members are initialised in declaration order, so ps has to stay above the builder that is
  // constructed from it.
  TreeBuilder tb{ps};
  ProjectElement *s = nullptr, *p = nullptr;
};

QStringList list(std::initializer_list<const char *> items)
{
  QStringList result;
  for (const char *item : items)
    result << QString::fromUtf8(item);
  return result;
}

// The file paths a dynamic folder holds, relative to its directory text.
void collectFiles(ProjectElement *node, const QString &prefix, QStringList &out)
{
  // fileNodes also reaches files in nested folders, which is why one call is enough for a
  // recursive folder.
  for (ProjectElement *file : ProjectSystem::fileNodes(node)) {
    QString name = ProjectSystem::fileNameText(file);
    // Cuts the directory text and the slash after it: with prefix "src", "src/a/b/c.c" loses 4
    // characters and becomes "a/b/c.c". The prefix itself is not compared, so a name from
    // elsewhere would be cut just the same.
    out << name.mid(prefix.size() + 1);
  }
}

// What find(1) lists under the same patterns: files matching one of the
// name patterns and no exclude pattern, directories matching an exclude
// pattern pruned.
QStringList findFiles(const QString &directory, const QStringList &patterns,
                      const QStringList &excludes, bool recurse)
{
  // The arguments reach find without a shell, so parentheses and patterns need no quoting. For
  // "*.c;*.h" without "skip*", recursive, the command is: find . -mindepth 1 ( -type d ( -name
  // skip* ) -prune ) -o ( -type f ( -name *.c -o -name *.h ) ! -name skip* -print ).
  QStringList arguments{QStringLiteral(".")};
  if (!recurse)
    arguments << QStringLiteral("-maxdepth") << QStringLiteral("1");
  // Keeps the starting directory "." out of the tests, so no exclude pattern can prune the whole
  // walk.
  arguments << QStringLiteral("-mindepth") << QStringLiteral("1");
  if (!excludes.isEmpty()) {
    arguments << QStringLiteral("(") << QStringLiteral("-type") << QStringLiteral("d")
              << QStringLiteral("(");
    for (int i = 0; i < excludes.size(); ++i) {
      if (i)
        arguments << QStringLiteral("-o");
      arguments << QStringLiteral("-name") << excludes[i];
    }
    // A directory that matches is pruned and the left side is true, so find skips the right side
    // for it; anything else falls through to the file test.
    arguments << QStringLiteral(")") << QStringLiteral("-prune") << QStringLiteral(")")
              << QStringLiteral("-o");
  }
  arguments << QStringLiteral("(") << QStringLiteral("-type") << QStringLiteral("f");
  // With no patterns the group is left out altogether, since find rejects empty parentheses; each
  // regular file then qualifies.
  if (!patterns.isEmpty()) {
    arguments << QStringLiteral("(");
    for (int i = 0; i < patterns.size(); ++i) {
      if (i)
        arguments << QStringLiteral("-o");
      arguments << QStringLiteral("-name") << patterns[i];
    }
    arguments << QStringLiteral(")");
  }
  // Pruning above covers directories alone; the exclude patterns have to be repeated here to drop
  // files such as "skip.c" under "skip*".
  for (const QString &exclude : excludes)
    arguments << QStringLiteral("!") << QStringLiteral("-name") << exclude;
  // The explicit print belongs to the file branch. Without it find would print for the whole
  // expression and list the pruned directories as well.
  arguments << QStringLiteral("-print") << QStringLiteral(")");
  QProcess find;
  find.setWorkingDirectory(directory);
  // Patterns match characters, not bytes, in file names of any script.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
  find.setProcessEnvironment(environment);
  find.start(QStringLiteral("find"), arguments);
  // The result is not looked at here: a find that did not start gives an empty list, and the
  // callers check that theirs is not empty.
  find.waitForFinished(30000);
  QStringList files;
  // Started in the directory itself, find prints "./a/b/c.c"; dropping two characters leaves the
  // relative form that collectFiles yields.
  for (const QString &line :
       QString::fromUtf8(find.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    files << line.mid(2);
  files.sort();
  return files;
}

// Returns void because ASSERT_TRUE needs that. A failure ends this helper but not the calling
// test, which goes on with the file absent.
void touch(const QString &path)
{
  // Opening a file for writing does not create its parent directories, so they are made first.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

} // namespace

TEST_F(Configurations, NamesByFlags)
{
  // The flags are bits: 1 adds Common, 2 the hidden configurations and 4 the shown ones. Thus 5
  // gives Common and the shown names, and 6 gives shown and hidden together.
  EXPECT_EQ(ps.configurationNames(s, 4), list({"Debug", "Release"}));
  EXPECT_EQ(ps.configurationNames(s, 2), list({"THUMB"}));
  EXPECT_EQ(ps.configurationNames(s, 5), list({"Common", "Debug", "Release"}));
  EXPECT_EQ(ps.configurationNames(s, 6), list({"Debug", "Release", "THUMB"}));
  EXPECT_EQ(ps.configurationNames(s, 1), list({"Common"}));
  // Without a node the answer is the same as for s, the one solution in this project system.
  EXPECT_EQ(ps.configurationNames(nullptr, 4), list({"Debug", "Release"}));
  // Another platform is not offered; a sub-solution lists its own and the
  // enclosing ones, each name once.
  tb.configuration(s, QStringLiteral("Host"));
  tb.set(s, QStringLiteral("Host"), QStringLiteral("Platform"), QStringLiteral("LINUX"));
  ProjectElement *sub = tb.subSolution(s, QStringLiteral("Sub"));
  tb.configuration(sub, QStringLiteral("Debug"));
  tb.configuration(sub, QStringLiteral("Extra"));
  // Debug exists in both solutions and appears once, Extra comes from the sub-solution and Release
  // from the enclosing one. The next check shows that Extra does not travel upwards.
  EXPECT_EQ(ps.configurationNames(sub, 4), list({"Debug", "Extra", "Release"}));
  EXPECT_EQ(ps.configurationNames(s, 4), list({"Debug", "Release"}));

  TestProjectSystem empty;
  TreeBuilder b(empty);
  ProjectElement *none = b.solution(QStringLiteral("/w/e.kqp"));
  // All eight flag combinations fall back to Common when nothing is declared, even 0 and those
  // without bit 1.
  for (int flags = 0; flags < 8; ++flags)
    EXPECT_EQ(empty.configurationNames(none, flags), list({"Common"}));

  EXPECT_TRUE(ProjectSystem::isShownConfiguration(s->configurationNode(Debug)));
  EXPECT_FALSE(ProjectSystem::isShownConfiguration(s->configurationNode(QStringLiteral("THUMB"))));
  EXPECT_TRUE(ProjectSystem::isHiddenConfiguration(s->configurationNode(QStringLiteral("THUMB"))));
  // The solution node itself passes both tests, whereas the project node fails the shown one.
  EXPECT_TRUE(ProjectSystem::isShownConfiguration(s));
  EXPECT_TRUE(ProjectSystem::isHiddenConfiguration(s));
  EXPECT_FALSE(ProjectSystem::isShownConfiguration(p));
}

TEST_F(Configurations, BatchLists)
{
  // Two more names that contain "Rel": "*Rel*" must pick up "ARM Release" but leave out Relaxed,
  // which is hidden.
  tb.configuration(s, QStringLiteral("ARM Release"));
  tb.configuration(s, QStringLiteral("Relaxed"), QString(), true);
  struct Case
  {
    const char *batch;
    QStringList expected;
  };
  // Plain names match in any case ("debug" finds Debug) while wildcards are case-sensitive
  // ("*rel*" finds nothing). The order of the entries is kept and a name given twice stays twice.
  // Common counts when it stands alone, but is dropped beside Debug.
  const Case cases[] = {
      {"Debug;*Rel*", list({"Debug", "ARM Release", "Release"})},
      {"debug", list({"Debug"})},
      {"Common", list({"Common"})},
      {"Common;Debug", list({"Debug"})},
      {"Debug;Debug", list({"Debug", "Debug"})},
      {"THUMB", {}},
      {"*ebu?", list({"Debug"})},
      {"[DR]*", list({"Debug", "Release"})},
      {"*rel*", {}},
      {"Missing", {}},
      {"", {}},
  };
  for (const Case &c : cases) {
    tb.set(p, Debug, QStringLiteral("batch_build_configurations"), QString::fromLatin1(c.batch));
    EXPECT_EQ(ps.batchBuildConfigurations(p, Debug), c.expected) << c.batch;
  }
}

TEST_F(Configurations, InheritanceListsAndRemoval)
{
  int changed = 0;
  // Counts signals for this solution alone, so the totals below show both that a change was
  // announced and that it was announced once.
  QObject::connect(&ps, &ProjectSystem::configurationsChanged,
                   [&](ProjectElement *solution) { changed += solution == s; });
  // The call names the project, yet the list is stored on the solution's Release node, joined with
  // semicolons.
  ps.setInheritedConfigurations(p, QStringLiteral("Release"), list({"Debug", "THUMB"}));
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(ProjectSystem::attribute(s->configurationNode(QStringLiteral("Release")),
                                     QStringLiteral("inherited_configurations")),
            QStringLiteral("Debug;THUMB"));
  EXPECT_EQ(ProjectSystem::inheritedConfigurations(p, QStringLiteral("Release")),
            list({"Debug", "THUMB"}));
  ps.setInheritedConfigurations(p, QStringLiteral("Release"), list({"Debug", "THUMB"}));
  EXPECT_EQ(changed, 1) << "the same list changes nothing";
  // New does not exist yet; setting its inheritance creates the configuration, and the count rises
  // to 2.
  ps.setInheritedConfigurations(s, QStringLiteral("New"), list({"Debug"}));
  EXPECT_NE(s->configurationNode(QStringLiteral("New")), nullptr);
  EXPECT_EQ(changed, 2);

  ProjectElement *folder = tb.folder(p, QStringLiteral("F"));
  ProjectElement *f = tb.file(folder, QStringLiteral("a.c"));
  // Puts a Debug child on four levels, so the removal has to walk from the solution down to a file
  // in a folder. The file's Common child is there to prove that other configurations survive.
  for (ProjectElement *node : {s, p, folder, f})
    tb.set(node, Debug, QStringLiteral("x"), QStringLiteral("1"));
  tb.set(f, Common, QStringLiteral("x"), QStringLiteral("2"));
  ps.removeConfigurationEverywhere(s, Debug);
  for (ProjectElement *node : {s, p, folder, f})
    EXPECT_EQ(node->configurationNode(Debug), nullptr);
  EXPECT_NE(f->configurationNode(Common), nullptr);
  // Four nodes lost their child, but the whole removal is announced by one signal.
  EXPECT_EQ(changed, 3);
  EXPECT_EQ(ps.configurationNames(s, 4), list({"New", "Release"}));
}

TEST_F(Configurations, AddingFilesAndFolders)
{
  ProjectElement *source = ps.findOrCreateFolder(p, QStringLiteral("Source Files"),
                                                 QStringLiteral("c;cpp"));
  ProjectElement *headers = ps.findOrCreateFolder(p, QStringLiteral("Header Files"), QStringLiteral("h"));
  // An existing folder is returned as it is: the new filter "x" is ignored and "c;cpp" stays.
  EXPECT_EQ(ps.findOrCreateFolder(p, QStringLiteral("Source Files"), QStringLiteral("x")), source);
  EXPECT_EQ(ProjectSystem::attribute(source->configurationNode(Common), QStringLiteral("filter")),
            QStringLiteral("c;cpp"));
  // An empty filter leaves the folder without a Common child. The filter is then put on the node
  // itself, so the cases below also cover that place and the comma as separator.
  ProjectElement *own = ps.findOrCreateFolder(p, QStringLiteral("Own"), QString());
  ProjectSystem::setAttribute(own, QStringLiteral("filter"), QStringLiteral("s,S"));
  EXPECT_EQ(own->configurationNode(Common), nullptr);

  struct Case
  {
    const char *path;
    ProjectElement *folder;
  };
  // Extensions are compared without regard to case, so "x/y.C" matches "c". They come from the
  // file name and not from a directory, so "dir.c/readme" has none and lands in the project, as do
  // files that no filter takes.
  const Case cases[] = {{"x/y.C", source},  {"a.cpp", source}, {"b.h", headers},
                        {"x/y.txt", p},     {"noext", p},      {"start.s", own},
                        {"dir.c/readme", p}};
  for (const Case &c : cases) {
    ProjectElement *file = ps.addFile(p, QString::fromLatin1(c.path));
    EXPECT_EQ(ProjectSystem::parent(file), c.folder) << c.path;
    EXPECT_EQ(ProjectSystem::fileNameText(file), QString::fromLatin1(c.path));
  }
  EXPECT_EQ(ProjectSystem::parent(ps.addFile(headers, QStringLiteral("z.c"))), headers)
      << "a folder takes any file";
}

TEST_F(Configurations, NewProjectDirectories)
{
  // The solution lies in /w, so /w/p is stored as "p". A directory outside, such as /other/p
  // below, is stored in full, and projectDirectory gives back an absolute path for both.
  ProjectElement *near = ps.newProject(s, QStringLiteral("p"), QStringLiteral("/w/p"),
                                       QStringLiteral("Library"));
  ProjectElement *commonChild = near->configurationNode(Common);
  ASSERT_NE(commonChild, nullptr);
  EXPECT_EQ(ProjectSystem::attribute(commonChild, QStringLiteral("project_directory")),
            QStringLiteral("p"));
  EXPECT_EQ(ProjectSystem::attribute(commonChild, QStringLiteral("project_type")),
            QStringLiteral("Library"));
  EXPECT_EQ(ps.projectKey(near), QStringLiteral("p"));
  ProjectElement *far = ps.newProject(s, QStringLiteral("q"), QStringLiteral("/other/p"),
                                      QStringLiteral("Executable"));
  EXPECT_EQ(ProjectSystem::attribute(far->configurationNode(Common),
                                     QStringLiteral("project_directory")),
            QStringLiteral("/other/p"));
  EXPECT_EQ(ps.projectDirectory(far), QStringLiteral("/other/p"));
  EXPECT_EQ(ps.projectDirectory(near), QStringLiteral("/w/p"));
}

TEST_F(Configurations, DynamicFolderTakesWhatFindLists)
{
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  const QString root = temp.path() + QStringLiteral("/src");
  // The names cover hidden files, blanks, non-ASCII letters and literal wildcard characters. The
  // word skip occurs as a directory and in "skip.c", which separates the pattern "skip" from
  // "skip*".
  const char *const files[] = {"a.c",         "b.h",          ".hidden.c",       "with blank.c",
                               "a/b/c.c",     "a/b/deep.txt", "a/skip/x.c",      "a/.dot/y.c",
                               "e/f g/h.c",   "e/notes.md",   "Z.C",             "ü/ñ.c",
                               "a/skip.c",    "a/b/skip/z.c", "[x].c",           "q?.c"};
  for (const char *f : files)
    touch(root + QLatin1Char('/') + QString::fromUtf8(f));
  // Makes the relative "src" given to the folders resolve to root.
  tb.set(p, Common, QStringLiteral("project_directory"), temp.path());

  struct Case
  {
    const char *filter;
    const char *exclude;
    bool recurse;
  };
  // "*.C" must take Z.C alone, as matching is case-sensitive. "?.c" must take "ü/ñ.c", one
  // character though two bytes. In the last filter the backslash makes the question mark literal,
  // leaving "q?.c".
  const Case cases[] = {{"", "", false},           {"*.c", "", true},
                        {"*.c;*.h", "skip*", true}, {"*", "skip;.dot;b", true},
                        {"?.c", "", true},          {"[a-c]*", "", true},
                        {"*.C", "", true},          {"*\\?.c", "", true}};
  for (const Case &c : cases) {
    ProjectElement *folder = tb.folder(p, QStringLiteral("D"));
    // A file from before the folder became dynamic has to vanish. If it stayed, collectFiles would
    // cut it to "e.c", which find does not list.
    tb.file(folder, QStringLiteral("stale.c"));
    ps.setDynamicFolder(folder, QStringLiteral("src"), QString::fromLatin1(c.filter), c.recurse,
                        QString::fromLatin1(c.exclude));
    EXPECT_EQ(ProjectSystem::attribute(folder, QStringLiteral("recurse")),
              c.recurse ? QStringLiteral("Yes") : QStringLiteral("No"));
    QStringList taken;
    collectFiles(folder, QStringLiteral("src"), taken);
    taken.sort();
    const QStringList expected =
        findFiles(root, QString::fromLatin1(c.filter).split(QLatin1Char(';'), Qt::SkipEmptyParts),
                  QString::fromLatin1(c.exclude).split(QLatin1Char(';'), Qt::SkipEmptyParts),
                  c.recurse);
    // Two empty lists would compare equal, so a failed find or a filter that matches nothing must
    // not pass unnoticed.
    EXPECT_FALSE(expected.isEmpty()) << c.filter;
    EXPECT_EQ(taken, expected) << "filter " << c.filter << " exclude " << c.exclude;
    ps.removeNode(folder, true);
  }

  // The tree mirrors the directories; names keep the directory as written.
  ProjectElement *folder = tb.folder(p, QStringLiteral("Tree"));
  ps.setDynamicFolder(folder, QStringLiteral("src/a"), QStringLiteral("*.c"), true,
                      QStringLiteral("skip"));
  ProjectElement *a = ps.childFolder(folder, QStringLiteral("b"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(ProjectSystem::attribute(a, QStringLiteral("path")), QStringLiteral("src/a/b"));
  ProjectElement *c = ProjectSystem::findFileChild(a, QStringLiteral("src/a/b/c.c"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(ps.filePath(c, Debug), root + QStringLiteral("/a/b/c.c"));
  // An excluded directory leaves no empty folder behind, neither at the top nor one level down.
  EXPECT_EQ(ps.childFolder(folder, QStringLiteral("skip")), nullptr);
  EXPECT_EQ(ps.childFolder(a, QStringLiteral("skip")), nullptr);
  // A directory written with a build macro is listed through it, and the
  // names keep the macro, so they follow the directory when it moves.
  ProjectElement *macro = tb.folder(p, QStringLiteral("Macro"));
  ps.setDynamicFolder(macro, QStringLiteral("$(ProjectDir)/src/e"), QStringLiteral("*.c"), true,
                      QString());
  // Fatal on a mismatch, because first() below needs a non-empty list. The other file under e is
  // notes.md, which the filter drops.
  ASSERT_EQ(ProjectSystem::fileNodes(macro).size(), 1);
  ProjectElement *h = ProjectSystem::fileNodes(macro).first();
  EXPECT_EQ(ProjectSystem::fileNameText(h), QStringLiteral("$(ProjectDir)/src/e/f g/h.c"));
  EXPECT_EQ(ps.filePath(h, Debug), root + QStringLiteral("/e/f g/h.c"));

  // Configuration children survive a new setting; a missing directory
  // leaves the folder empty.
  tb.set(folder, Common, QStringLiteral("x"), QStringLiteral("1"));
  ps.setDynamicFolder(folder, QStringLiteral("missing"), QString(), true, QString());
  EXPECT_EQ(ProjectSystem::fileNodes(folder).size(), 0);
  EXPECT_NE(folder->configurationNode(Common), nullptr);
  // The refresh returns the resolved directory even though it does not exist.
  EXPECT_EQ(ps.refreshDynamicFolder(folder), temp.path() + QStringLiteral("/missing"));
}

TEST_F(Configurations, RecursiveDynamicFolderEndsOnALinkLoop)
{
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  const QString root = temp.path() + QStringLiteral("/loop");
  touch(root + QStringLiteral("/a/x.c"));
  touch(root + QStringLiteral("/other/o.c"));
  ASSERT_TRUE(QFile::link(root, root + QStringLiteral("/a/back")));
  // The directory other is reached directly and through this link, so o.c is expected under both
  // names.
  ASSERT_TRUE(QFile::link(root + QStringLiteral("/other"), root + QStringLiteral("/a/side")));
  ASSERT_TRUE(QFile::link(root + QStringLiteral("/nowhere"), root + QStringLiteral("/a/broken")));
  ProjectElement *folder = tb.folder(p, QStringLiteral("L"));
  ps.setDynamicFolder(folder, root, QString(), true, QString());
  QStringList taken;
  collectFiles(folder, root, taken);
  taken.sort();
  // The link back to a parent is not entered; a link to a directory off
  // the walk is.
  EXPECT_EQ(taken, list({"a/side/o.c", "a/x.c", "other/o.c"}));
}

// Links that meet again (each level links twice to the next, as /sys
// does) are entered once: each real file is listed once, where the
// folder would otherwise hold 2^levels copies of the deepest file (and
// never finish filling a tree as /sys).
TEST_F(Configurations, RecursiveDynamicFolderEntersMeetingLinksOnce)
{
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  const QString top = temp.path() + QStringLiteral("/top");
  const QString store = temp.path() + QStringLiteral("/store");
  // With two links on each of 12 levels, 2^12 = 4096 paths lead to the deepest file, while 12 real
  // files exist.
  const int levels = 12;
  QString from = top;
  for (int level = 1; level <= levels; ++level) {
    const QString next = store + QStringLiteral("/d") + QString::number(level);
    // Creates the level's directory along with its file, so that the links made next have an
    // existing target.
    touch(next + QStringLiteral("/f") + QString::number(level) + QStringLiteral(".c"));
    QDir().mkpath(from);
    for (const char *name : {"/a", "/b"})
      ASSERT_TRUE(QFile::link(next, from + QLatin1String(name)));
    from = next;
  }
  ProjectElement *folder = tb.folder(p, QStringLiteral("Links"));
  ps.setDynamicFolder(folder, top, QString(), true, QString());
  QStringList taken;
  collectFiles(folder, top, taken);
  QStringList real;
  // Which of the two links is entered is left open, so the names are resolved to real paths.
  // Repeats are not removed: a file listed twice makes the comparison fail.
  for (QString &name : taken)
    real << QFileInfo(top + QLatin1Char('/') + name).canonicalFilePath();
  real.sort();
  // What find(1) lists in the linked directories themselves.
  QStringList expected;
  // By default find does not follow symbolic links, so the walk through store meets each real file
  // once.
  for (const QString &name : findFiles(store, {}, {}, true))
    expected << QFileInfo(store + QLatin1Char('/') + name).canonicalFilePath();
  expected.sort();
  ASSERT_EQ(expected.size(), levels);
  EXPECT_EQ(real, expected);
}
