/*
 * Runs tables and small scenarios through the path text functions and the Path value type. The
 * tables pair an input with the exact text wanted, and a loop feeds each row to the code, so a new
 * rule usually needs just a new row. Later tests cover what Path adds to the text: normalisation
 * on demand, state shared between copies, and file information kept until something renews it. The
 * last test takes its expected values from external tools run on the same texts.
 */
#include "Path.h"
#include "ReferenceTool.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QHash>
#include <QVariant>
#include <QFile>
#include <QTemporaryDir>

namespace
{
struct NormaliseCase
{
  const char *text;
  const char *expected;
};

// Normalising is purely textual: no row needs its path to exist. A ".." removes the name before
// it, and one with nothing left to remove stays. In "x/y/../../../z" the first two ".." cancel y
// and x, the third remains, and the result is "../z". At the root, "/x/../y" gives "/y" but
// "/../a" keeps its "..". A backslash is an ordinary character, and a relative text that cancels
// out becomes empty, not ".".
const NormaliseCase normaliseCases[] = {
    {"a//b/./c/", "a/b/c"},
    {"/x/../y", "/y"},
    {"a/../..", ".."},
    {"../../a", "../../a"},
    {"/../a", "/../a"},
    {"/", "/"},
    {"/a/..", "/"},
    {"//", "/"},
    {"/./", "/"},
    {"/a/b/../..", "/"},
    {".", ""},
    {"", ""},
    {"a/..", ""},
    {"/usr/lib", "/usr/lib"},
    {"/usr/lib/", "/usr/lib"},
    {"a\\b/./c", "a\\b/c"},
    {"A/./B", "A/B"},
    {"x/y/../../../z", "../z"},
    // Dots inside names are no "." or ".." parts.
    {"a/.b/..c/.../d.", "a/.b/..c/.../d."},
    {"/.hidden/x..", "/.hidden/x.."},
    {"./a", "a"},
    {"a/.", "a"},
    {"//a", "/a"},
    {"a/b/..", "a"},
    {"a//", "a"},
};

struct RelativeCase
{
  const char *from;
  const char *to;
  // False when no relative path is offered, as from "/usr/a" to "/home/b", which differ in their
  // very first name. The result must then be empty.
  bool ok;
  const char *expected;
};

// Both sides are normalised before they are compared, so "/a/./b" to "/a/b/c" gives "c". From
// "/a/b/c" to "/a/d/e" only "a" is common: two ".." leave c and b, then "d/e" is appended. An
// empty result together with true means there is nothing to walk, so callers must look at the flag
// to tell it from a failure.
const RelativeCase relativeDirCases[] = {
    {"/home/u/proj", "/home/u/lib/x", true, "../lib/x"},
    {"/a/b", "/a", true, ".."},
    {"/a/b", "/a/b", true, ""},
    {"/a/b/", "/a/b", true, ""},
    {"/usr/a", "/home/b", false, ""},
    {"/x", ".", true, ""},
    {"/a/b/c", "/a/d/e", true, "../../d/e"},
    {"/a/./b", "/a/b/c", true, "c"},
};
} // namespace

TEST(PathNormalise, TableOfTexts)
{
  for (const NormaliseCase &c : normaliseCases)
  {
    // The free function and the class are held to the same table, so their rules cannot drift
    // apart.
    EXPECT_EQ(normalisePath(QString::fromUtf8(c.text)).toStdString(), c.expected) << "input " << c.text;
    EXPECT_EQ(Path(c.text).toString().toStdString(), c.expected) << "input " << c.text;
  }
}

TEST(PathNormalise, UnchangedTextIsReturnedAsIs)
{
  const QString text = QStringLiteral("../../a");
  EXPECT_EQ(normalisePath(text), text);
  EXPECT_TRUE(samePath(QStringLiteral("/tmp/x/../y"), QStringLiteral("/tmp/y")));
  // Comparison respects case, even where the file system might not.
  EXPECT_FALSE(samePath(QStringLiteral("/tmp/Y"), QStringLiteral("/tmp/y")));
  EXPECT_TRUE(isPathSeparator(QLatin1Char('/')));
  EXPECT_FALSE(isPathSeparator(QLatin1Char('\\')));
}

TEST(PathValue, EqualityAndOrderingUseNormalisedText)
{
  EXPECT_EQ(Path("/tmp/x/../y"), Path("/tmp/y"));
  EXPECT_NE(Path("/tmp/Y"), Path("/tmp/y"));
  EXPECT_EQ(Path("/tmp/dir/"), Path("/tmp/dir"));
  EXPECT_TRUE(Path("/a/b") < Path("/a/c"));
  EXPECT_FALSE(Path("/a/c") < Path("/a/b"));
  Path p("/q");
  Path copy = p;
  // Ordering has to be strict: a value is never less than its own copy, or sorted containers would
  // break.
  EXPECT_FALSE(p < copy);
  EXPECT_TRUE(p == copy);
}

TEST(PathValue, EmptinessIsOfStoredText)
{
  EXPECT_TRUE(Path().isEmpty());
  // A default Path yields an empty but non-null QString, which matters to callers that test
  // isNull().
  EXPECT_FALSE(Path().toString().isNull());
  // Emptiness looks at the text as given, not at the normalised one. "." is therefore not empty
  // although its toString() is.
  EXPECT_FALSE(Path(".").isEmpty());
  EXPECT_EQ(Path(".").toString(), QString());
  EXPECT_FALSE(Path("/").isEmpty());
  EXPECT_TRUE(Path(QString()).isEmpty());
}

TEST(PathValue, CopiesShareNormalisationButNotNewText)
{
  Path a("x//y/./z");
  Path b = a;
  EXPECT_EQ(a.toString(), QStringLiteral("x/y/z"));
  EXPECT_EQ(b.toString(), QStringLiteral("x/y/z"));
  // Giving the copy a new text must detach it first; otherwise a would change along with b.
  b.setPath("other");
  EXPECT_EQ(a.toString(), QStringLiteral("x/y/z"));
  EXPECT_EQ(b.toString(), QStringLiteral("other"));
  Path c;
  c = a;
  c = c; // self-assignment keeps the value
  EXPECT_EQ(c.toString(), QStringLiteral("x/y/z"));
}

TEST(PathValue, ConcatenationAndSuffix)
{
  // Concatenation joins plain text and adds no separator, hence "/ab" and not "/a/b".
  EXPECT_EQ((Path("/a") + QStringLiteral("b")).toString(), QStringLiteral("/ab"));
  Path p("/a/./");
  // The stored text becomes "/a/.//c", and normalising it afterwards yields "/a/c". Appending must
  // also drop any normalised text kept from before.
  p += QStringLiteral("/c");
  EXPECT_EQ(p.toString(), QStringLiteral("/a/c"));
  // The suffix is matched by characters, not by whole names, so "xfoo.c" ends with "foo.c".
  EXPECT_TRUE(Path("/a/xfoo.c").endsWith(Path("foo.c")));
  EXPECT_FALSE(Path("/a/foo.c").endsWith(Path("Foo.c")));
}

TEST(PathValue, NameParts)
{
  struct Case
  {
    const char *path;
    // base stops at the first dot and completeBase at the last; ext follows the last dot and
    // completeExt the first. For "main.tar.gz" this gives main, main.tar, gz and tar.gz. A bare
    // name has the directory ".".
    const char *fileName, *base, *completeBase, *ext, *completeExt, *dir;
  } cases[] = {
      {"/src/main.tar.gz", "main.tar.gz", "main", "main.tar", "gz", "tar.gz", "/src"},
      {"name.c", "name.c", "name", "name", "c", "c", "."},
      {"dir/Makefile", "Makefile", "Makefile", "Makefile", "", "", "dir"},
  };
  for (const Case &c : cases)
  {
    Path p(c.path);
    EXPECT_EQ(p.fileName().toStdString(), c.fileName) << c.path;
    EXPECT_EQ(p.baseName(false).toStdString(), c.base) << c.path;
    EXPECT_EQ(p.baseName(true).toStdString(), c.completeBase) << c.path;
    EXPECT_EQ(p.extension(false).toStdString(), c.ext) << c.path;
    EXPECT_EQ(p.extension(true).toStdString(), c.completeExt) << c.path;
    EXPECT_EQ(p.dirPath(false).toStdString(), c.dir) << c.path;
  }
  // Components leave out the root and empty parts, so the list alone does not tell an absolute
  // path from a relative one.
  EXPECT_EQ(Path("/a//b/c.txt").components(false), QStringList({"a", "b", "c.txt"}));
  EXPECT_EQ(Path("/a/b/c.txt").dirComponents(false), QStringList({"a", "b"}));
  EXPECT_TRUE(Path("rel/x").isRelative());
  EXPECT_FALSE(Path("/abs/x").isRelative());
  EXPECT_EQ(Path("rel/x").absFilePath(), QDir::currentPath() + "/rel/x");
}

TEST(PathValue, FileInformationCachedUntilRefresh)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString name = dir.path() + "/later.txt";
  // The QFile is closed when the lambda returns, so the bytes are on disk before the next query.
  auto writeFile = [&](const char *bytes) {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  };
  Path p(name);
  EXPECT_FALSE(p.exists());
  writeFile("12345");
  EXPECT_TRUE(p.exists()) << "exists notices a file created after the first query";
  EXPECT_EQ(p.size(), 5);
  writeFile("12345678");
  EXPECT_EQ(p.size(), 5) << "size answers from the earlier reading";
  // The copy's exists() renews the information it shares with p, which is why p.size() moves from
  // 5 to 8 without p being asked to refresh.
  Path copy = p;
  EXPECT_TRUE(copy.exists());
  EXPECT_EQ(p.size(), 8) << "copies share one file information";
  // A directory takes the place of the file under the same name, so a stale answer can be told
  // from a fresh one. Refreshing through the copy is enough for p as well.
  QFile::remove(name);
  QDir().mkdir(name);
  EXPECT_FALSE(p.isDir()) << "isDir answers from the earlier reading";
  copy.refresh();
  EXPECT_TRUE(p.isDir());
  Path other = p;
  other.setPath(name + "/x");
  EXPECT_TRUE(p.isDir()) << "the original keeps its information";
  EXPECT_FALSE(other.exists());
  EXPECT_TRUE(p.lastModified().isValid());
}

TEST(PathRelative, DirectoryTable)
{
  for (const RelativeCase &c : relativeDirCases)
  {
    // Starts with a wrong text to prove that the result is overwritten on failure too.
    QString result = QStringLiteral("junk");
    bool ok = relativeDirPath(QString::fromUtf8(c.from), QString::fromUtf8(c.to), result);
    EXPECT_EQ(ok, c.ok) << c.from << " -> " << c.to;
    EXPECT_EQ(result.toStdString(), c.expected) << c.from << " -> " << c.to;
  }
}

TEST(PathRelative, FilesAndFallback)
{
  QString result;
  // A name without a directory is returned unchanged, whatever the starting directory.
  EXPECT_TRUE(relativeFilePath("/any/where", "name.c", result));
  EXPECT_EQ(result, QStringLiteral("name.c"));
  EXPECT_TRUE(relativeFilePath("/home/u/proj", "/home/u/lib/x/a.c", result));
  EXPECT_EQ(result, QStringLiteral("../lib/x/a.c"));
  EXPECT_TRUE(relativeFilePath("/home/u/proj", "/home/u/proj/a.c", result));
  EXPECT_EQ(result, QStringLiteral("a.c"));
  EXPECT_FALSE(relativeFilePath("/usr/a", "/home/b/c.h", result));
  EXPECT_TRUE(result.isEmpty());
  // With no common first name the fallback returns the target's own absolute path.
  EXPECT_EQ(relativeOrAbsolutePath("/usr/a", "/home/b/c.h"), QStringLiteral("/home/b/c.h"));
  EXPECT_EQ(relativeOrAbsolutePath("/home/b/x", "/home/b/c.h"), QStringLiteral("../c.h"));
}

TEST(PathValue, ComparesWithTextsAndWorksAsKey)
{
  const Path p("/a/./b");
  EXPECT_TRUE(p == QStringLiteral("/a/b/"));
  EXPECT_TRUE(p == "/a//b");
  EXPECT_TRUE(p != "/a/c");
  const QString text = p;
  EXPECT_EQ(text, QStringLiteral("/a/b"));
  QHash<Path, int> byPath;
  // Hashing has to use the same normalised text as equality; otherwise "/x/../y" and "/y" would be
  // equal keys in different buckets.
  byPath[Path("/x/../y")] = 1;
  EXPECT_EQ(byPath.value(Path("/y")), 1);
  QVariant v = QVariant::fromValue(p);
  EXPECT_EQ(v.value<Path>(), Path("/a/b"));
}

// The parts of a name are found whatever the length of the whole text: the
// file information of Qt loses them past 32,767 characters.  The expected
// parts come from coreutils' basename and dirname and from Python's path
// functions, on the same texts.
TEST(PathValue, PartsOfNamesOfAnyLength)
{
  const std::string basename = ReferenceTool::requireTool("basename");
  const std::string dirname = ReferenceTool::requireTool("dirname");
  const std::string python = ReferenceTool::requireTool("python3");
  ASSERT_FALSE(basename.empty() || dirname.empty() || python.empty());
  // Prints five fields split by "|": last extension, everything after the first dot, everything
  // before it, name without the last extension, and absolute directory. For "archive.tar.gz" the
  // first four are gz, tar.gz, archive and archive.tar. The field order must match the parts[]
  // indexes below.
  const char *script = "import sys, os.path\n"
                       "for p in sys.stdin.read().split('\\n'):\n"
                       "    n = os.path.basename(p)\n"
                       "    print(os.path.splitext(n)[1][1:], n.partition('.')[2], n.partition('.')[0],\n"
                       "          os.path.splitext(n)[0], os.path.dirname(os.path.abspath(p)), sep='|')\n";
  struct Case
  {
    QString directory;
    const char *name;
  };
  const QString deep = QString("d/").repeated(20000);
  // Two rows lie just on either side of 32,767 characters. The last has a dot in its directory,
  // which must not be taken for the extension of "noext".
  const Case cases[] = {
      {"src/", "main.c"},
      {QString("d/").repeated(16382), "main.c"},  // 32,770 characters
      {QString("d/").repeated(16380), "x.c"},     // 32,763 characters
      {deep, "main.c"},
      {deep, "archive.tar.gz"},
      {deep, "Makefile"},
      {"/" + deep, "a.b.c.s"},
      {QString("e").repeated(40000) + "/", "startup.s"},
      {"/tmp/" + QString("f").repeated(33000) + ".dir/", "noext"},
  };
  for (const Case &c : cases)
  {
    const QString text = c.directory + c.name;
    const std::string bytes = text.toStdString();
    const std::string label = std::to_string(text.size()) + " characters, " + c.name;
    const Path p(text);
    // The tools end their output with a newline, so one is added to the value compared with it.
    EXPECT_EQ(p.fileName().toStdString() + "\n", ReferenceTool::runTool({basename, bytes})) << label;
    EXPECT_EQ(p.dirPath().toStdString() + "\n", ReferenceTool::runTool({dirname, bytes})) << label;
    // split keeps empty fields, so a name without an extension still yields five parts.
    const QStringList parts = QString::fromStdString(ReferenceTool::runTool({python, "-c", script}, bytes))
                                  .trimmed()
                                  .split('|');
    ASSERT_EQ(parts.size(), 5) << label;
    EXPECT_EQ(p.extension(false), parts[0]) << label;
    EXPECT_EQ(p.extension(true), parts[1]) << label;
    EXPECT_EQ(p.baseName(false), parts[2]) << label;
    EXPECT_EQ(p.baseName(true), parts[3]) << label;
    EXPECT_EQ(p.dirPath(true).toStdString(), parts[4].toStdString()) << label;
  }
}
