#include "Path.h"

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
  bool ok;
  const char *expected;
};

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
    EXPECT_EQ(normalisePath(QString::fromUtf8(c.text)).toStdString(), c.expected) << "input " << c.text;
    EXPECT_EQ(Path(c.text).toString().toStdString(), c.expected) << "input " << c.text;
  }
}

TEST(PathNormalise, UnchangedTextIsReturnedAsIs)
{
  const QString text = QStringLiteral("../../a");
  EXPECT_EQ(normalisePath(text), text);
  EXPECT_TRUE(samePath(QStringLiteral("/tmp/x/../y"), QStringLiteral("/tmp/y")));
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
  EXPECT_FALSE(p < copy);
  EXPECT_TRUE(p == copy);
}

TEST(PathValue, EmptinessIsOfStoredText)
{
  EXPECT_TRUE(Path().isEmpty());
  EXPECT_FALSE(Path().toString().isNull());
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
  EXPECT_EQ((Path("/a") + QStringLiteral("b")).toString(), QStringLiteral("/ab"));
  Path p("/a/./");
  p += QStringLiteral("/c");
  EXPECT_EQ(p.toString(), QStringLiteral("/a/c"));
  EXPECT_TRUE(Path("/a/xfoo.c").endsWith(Path("foo.c")));
  EXPECT_FALSE(Path("/a/foo.c").endsWith(Path("Foo.c")));
}

TEST(PathValue, NameParts)
{
  struct Case
  {
    const char *path;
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
  Path copy = p;
  EXPECT_TRUE(copy.exists());
  EXPECT_EQ(p.size(), 8) << "copies share one file information";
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
    QString result = QStringLiteral("junk");
    bool ok = relativeDirPath(QString::fromUtf8(c.from), QString::fromUtf8(c.to), result);
    EXPECT_EQ(ok, c.ok) << c.from << " -> " << c.to;
    EXPECT_EQ(result.toStdString(), c.expected) << c.from << " -> " << c.to;
  }
}

TEST(PathRelative, FilesAndFallback)
{
  QString result;
  EXPECT_TRUE(relativeFilePath("/any/where", "name.c", result));
  EXPECT_EQ(result, QStringLiteral("name.c"));
  EXPECT_TRUE(relativeFilePath("/home/u/proj", "/home/u/lib/x/a.c", result));
  EXPECT_EQ(result, QStringLiteral("../lib/x/a.c"));
  EXPECT_TRUE(relativeFilePath("/home/u/proj", "/home/u/proj/a.c", result));
  EXPECT_EQ(result, QStringLiteral("a.c"));
  EXPECT_FALSE(relativeFilePath("/usr/a", "/home/b/c.h", result));
  EXPECT_TRUE(result.isEmpty());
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
  byPath[Path("/x/../y")] = 1;
  EXPECT_EQ(byPath.value(Path("/y")), 1);
  QVariant v = QVariant::fromValue(p);
  EXPECT_EQ(v.value<Path>(), Path("/a/b"));
}
