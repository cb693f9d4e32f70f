#include "FileUtilities.h"

#include "Checksums.h"
#include "FileContentCache.h"
#include "HException.h"
#include "QCheckedFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace
{
void put(const QString &path, const QByteArray &bytes)
{
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  f.write(bytes);
}

QByteArray get(const QString &path)
{
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return QByteArray("<missing>");
  return f.readAll();
}

QByteArray randomBytes(int n)
{
  QByteArray b(n, 0);
  QRandomGenerator gen(12345);
  for (int i = 0; i < n; ++i)
    b[i] = char(gen.bounded(256));
  return b;
}

struct stat statOf(const QString &path)
{
  struct stat st;
  memset(&st, 0, sizeof st);
  stat(QFile::encodeName(path).constData(), &st);
  return st;
}

// Records the questions the file layer asks and answers from a script.
struct QuestionRecorder
{
  static QStringList asked;
  static int answer;
  static int hook(QWidget *, const QString &caption, const QString &heading, const QString &text, int, int, int)
  {
    asked << caption + "|" + heading + "|" + text;
    return answer;
  }
  QuestionRecorder(int reply)
  {
    asked.clear();
    answer = reply;
    messageWarningHook = hook;
    messageCriticalHook = hook;
  }
  ~QuestionRecorder()
  {
    messageWarningHook = defaultFileMessageHook;
    messageCriticalHook = defaultFileMessageHook;
  }
};
QStringList QuestionRecorder::asked;
int QuestionRecorder::answer = 0;

QStringList bashGlob(const QString &dir, const QString &pattern)
{
  QProcess bash;
  bash.setWorkingDirectory(dir);
  bash.start("bash", {"-c", "shopt -s nullglob; for f in " + pattern + "; do printf '%s\\n' \"$f\"; done"});
  EXPECT_TRUE(bash.waitForFinished(20000));
  QStringList lines = QString::fromUtf8(bash.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  lines.sort();
  return lines;
}
} // namespace

TEST(FileUtilities, CreateDirectoryPath)
{
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  EXPECT_TRUE(createDirectoryPath(tmp.path() + "/a/b/c"));
  EXPECT_TRUE(QFileInfo(tmp.path() + "/a/b/c").isDir());
  EXPECT_TRUE(createDirectoryPath(tmp.path() + "/a/b/c")) << "an existing directory is fine";
  EXPECT_TRUE(createDirectoryPath(QDir(tmp.path() + "/q/./r/../s")));
  EXPECT_TRUE(QFileInfo(tmp.path() + "/q/s").isDir());
  EXPECT_TRUE(createDirectoryPath(QStringLiteral("/")));
  put(tmp.path() + "/file", "x");
  EXPECT_FALSE(createDirectoryPath(tmp.path() + "/file/sub"));
  EXPECT_FALSE(createDirectoryPath(tmp.path() + "/file"));
  createParentDirectories(tmp.path() + "/p1/p2/name.txt");
  EXPECT_TRUE(QFileInfo(tmp.path() + "/p1/p2").isDir());
  EXPECT_FALSE(QFileInfo(tmp.path() + "/p1/p2/name.txt").exists());
  EXPECT_EQ(parentDirectory(QDir(tmp.path() + "/a/b")).absolutePath(), tmp.path() + "/a");
  EXPECT_EQ(parentDirectory(QDir("/usr")).absolutePath(), QStringLiteral("/"));
}

TEST(FileUtilities, CopyFile)
{
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString src = tmp.path() + "/src.bin";
  const QByteArray contents = randomBytes(300000); // more than two copy blocks
  put(src, contents);
  chmod(QFile::encodeName(src).constData(), 0754);
  struct utimbuf times = {1234567890, 1111111111};
  utime(QFile::encodeName(src).constData(), &times);
  const mode_t mask = umask(022);

  ASSERT_TRUE(QDir().mkdir(tmp.path() + "/into"));
  EXPECT_TRUE(copyFile(src, tmp.path() + "/into"));
  EXPECT_EQ(get(tmp.path() + "/into/src.bin"), contents) << "copied into a directory under its own name";
  // The copy gets the access time the source had before the copy read it.
  // The first copy's reading moved the source's access time to now: set it
  // back, and look at the copy's times before reading it, as reading a file
  // can move its access time too.
  utime(QFile::encodeName(src).constData(), &times);
  const struct stat before = statOf(src);
  ASSERT_EQ(before.st_atime, 1234567890);
  EXPECT_TRUE(copyFile(src, tmp.path() + "/renamed.bin"));
  const struct stat st = statOf(tmp.path() + "/renamed.bin");
  EXPECT_EQ(get(tmp.path() + "/renamed.bin"), contents);
  EXPECT_EQ(st.st_mtime, 1111111111);
  EXPECT_EQ(st.st_atime, before.st_atime);
  EXPECT_EQ(st.st_mode & 07777, mode_t(0754 & ~022));

  EXPECT_FALSE(copyFile(tmp.path() + "/none", tmp.path() + "/x"));
  EXPECT_FALSE(copyFile(src, tmp.path() + "/new/dir/copy.bin", false));
  EXPECT_TRUE(copyFile(src, tmp.path() + "/new/dir/copy.bin", true));
  EXPECT_EQ(get(tmp.path() + "/new/dir/copy.bin"), contents);
  put(tmp.path() + "/old.bin", "a much longer earlier content that the copy must truncate away entirely.....");
  put(src + ".small", "tiny");
  EXPECT_TRUE(copyFile(src + ".small", tmp.path() + "/old.bin"));
  EXPECT_EQ(get(tmp.path() + "/old.bin"), QByteArray("tiny"));
  const QString accented = tmp.path() + QString::fromUtf8("/\xc3\xbc" "ber \xe2\x82\xac.bin");
  EXPECT_TRUE(copyFile(src + ".small", accented));
  EXPECT_EQ(get(accented), QByteArray("tiny")) << "non-ASCII names are kept";
  EXPECT_TRUE(setFileWritable(accented, false));
  EXPECT_EQ(fileModificationTime(accented), fileModificationTime(src + ".small"));
  EXPECT_TRUE(removeFile(accented));
  umask(mask);
}

TEST(FileUtilities, CopyOntoItselfLeavesTheFileIntact)
{
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString src = tmp.path() + "/same.txt";
  put(src, "precious contents\n");
  ASSERT_EQ(link(QFile::encodeName(src).constData(), QFile::encodeName(tmp.path() + "/hard.txt").constData()), 0);
  ASSERT_TRUE(QFile::link(src, tmp.path() + "/soft.txt"));
  const QString targets[] = {src, tmp.path() + "/./same.txt", tmp.path() + "//same.txt", tmp.path(),
                             tmp.path() + "/hard.txt", tmp.path() + "/soft.txt"};
  for (const QString &to : targets)
  {
    EXPECT_FALSE(copyFile(src, to)) << to.toStdString();
    EXPECT_EQ(get(src), QByteArray("precious contents\n")) << to.toStdString();
  }
}

TEST(FileUtilities, RenameRemoveAndAttributes)
{
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString a = tmp.path() + "/a.txt", b = tmp.path() + "/b.txt";
  put(a, "A");
  put(b, "B");
  EXPECT_FALSE(renameFile(a, b, false));
  EXPECT_EQ(get(a), QByteArray("A"));
  EXPECT_EQ(get(b), QByteArray("B"));
  EXPECT_TRUE(moveFile(a, b, true));
  EXPECT_EQ(get(b), QByteArray("A"));
  EXPECT_FALSE(QFile::exists(a));
  EXPECT_TRUE(renameFile(b, a, false));

  EXPECT_TRUE(removeFileInDirectory(tmp.path(), "a.txt"));
  EXPECT_FALSE(QFile::exists(a));
  EXPECT_FALSE(removeFile(a));

  put(a, "A");
  EXPECT_TRUE(setFileWritable(a, false));
  EXPECT_EQ(statOf(a).st_mode & S_IWUSR, 0u);
  EXPECT_TRUE(setFileWritableIn(tmp.path(), "a.txt", true));
  EXPECT_NE(statOf(a).st_mode & S_IWUSR, 0u);
  EXPECT_FALSE(setFileWritable(tmp.path() + "/missing", true));

  EXPECT_TRUE(writeFileBytes(b, QByteArray("written"), true, 1000000000));
  EXPECT_EQ(get(b), QByteArray("written"));
  EXPECT_EQ(statOf(b).st_mtime, 1000000000);
  EXPECT_EQ(statOf(b).st_mode & S_IWUSR, 0u);
  EXPECT_FALSE(writeFileBytes(tmp.path() + "/no/dir/x", QByteArray("x"), false, 0));

  put(tmp.path() + "/c.txt", "C");
  chmod(QFile::encodeName(a).constData(), 0640);
  struct utimbuf times = {100, 200};
  utime(QFile::encodeName(a).constData(), &times);
  EXPECT_TRUE(copyTimesAndMode(a, tmp.path() + "/c.txt"));
  EXPECT_EQ(statOf(tmp.path() + "/c.txt").st_mtime, 200);
  EXPECT_FALSE(copyFileAttributes(tmp.path() + "/missing", tmp.path() + "/c.txt"));
}

TEST(FileUtilities, ModificationTimeIsNotShiftedByTimeZone)
{
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString f = tmp.path() + "/t.txt";
  put(f, "t");
  struct utimbuf times = {1700000000, 1700000000};
  utime(QFile::encodeName(f).constData(), &times);
  const char *old = getenv("TZ");
  const std::string saved = old ? old : "";
  for (const char *zone : {"UTC0", "EST5EDT", "JST-9", "NZST-12NZDT"})
  {
    setenv("TZ", zone, 1);
    tzset();
    EXPECT_EQ(fileModificationTime(f), time_t(1700000000)) << zone;
  }
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
  EXPECT_EQ(fileModificationTime(tmp.path() + "/missing"), time_t(0));
}

TEST(FileUtilities, DirectoriesCopyRemoveAndSize)
{
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString from = tmp.path() + "/from";
  put(from + "/one.c", "1");
  put(from + "/sub/two.c", "22");
  put(from + "/sub/deeper/three.h", "333");
  put(from + "/.hidden", "h");
  ASSERT_TRUE(QDir().mkpath(tmp.path() + "/to"));
  EXPECT_TRUE(copyDirectory(from, tmp.path() + "/to"));
  EXPECT_EQ(get(tmp.path() + "/to/sub/deeper/three.h"), QByteArray("333"));
  EXPECT_FALSE(QFile::exists(tmp.path() + "/to/.hidden")) << "hidden entries are not copied";
  EXPECT_FALSE(copyDirectory(from, tmp.path() + "/absent"));
  EXPECT_FALSE(copyDirectoryTree(tmp.path() + "/absent", tmp.path() + "/to"));
  ASSERT_TRUE(QDir().mkpath(tmp.path() + "/clash"));
  put(tmp.path() + "/clash/sub", "file where a directory goes");
  EXPECT_FALSE(copyDirectory(from, tmp.path() + "/clash"));
  // Into itself or its own subdirectory: refused before anything is copied.
  EXPECT_FALSE(copyDirectory(from, from + "/sub"));
  EXPECT_FALSE(QFileInfo::exists(from + "/sub/one.c"));
  EXPECT_FALSE(QFileInfo::exists(from + "/sub/sub"));
  EXPECT_FALSE(copyDirectory(from + "/sub/..", from));
  EXPECT_EQ(QDir(from).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"one.c", "sub"}));
  ASSERT_TRUE(QDir().mkpath(tmp.path() + "/from-other"));
  EXPECT_TRUE(copyDirectory(from, tmp.path() + "/from-other")) << "a sibling whose name begins alike";
  EXPECT_EQ(get(tmp.path() + "/from-other/sub/two.c"), QByteArray("22"));

  QStringList found;
  findFilesWithExtension(from, "c", found);
  found.sort();
  EXPECT_EQ(found, QStringList({from + "/one.c", from + "/sub/two.c"}));

  EXPECT_EQ(directorySize(from), 1 + 2 + 3 + 1);

  // Removing a tree does not follow a link into another tree.
  const QString keep = tmp.path() + "/keep";
  put(keep + "/important.txt", "keep me");
  ASSERT_TRUE(QFile::link(keep, tmp.path() + "/to/link-to-keep"));
  EXPECT_TRUE(removeDirectoryTree(tmp.path() + "/to"));
  EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/to"));
  EXPECT_EQ(get(keep + "/important.txt"), QByteArray("keep me"));

  // A hidden entry is not listed, so its directory stays.
  EXPECT_TRUE(removeDirectoryContents(from));
  EXPECT_EQ(QDir(from).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList({".hidden"}));
  EXPECT_FALSE(removeDirectoryTree(from));

  ASSERT_TRUE(QDir().mkpath(tmp.path() + "/e1/e2/e3"));
  put(tmp.path() + "/e1/stay.txt", "s");
  EXPECT_TRUE(removeEmptyDirectories(tmp.path() + "/e1/e2/e3"));
  EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/e1/e2"));
  EXPECT_TRUE(QFileInfo::exists(tmp.path() + "/e1/stay.txt"));
  EXPECT_TRUE(removeDirectory(tmp.path() + "/keep/../keep2") == false);
}

TEST(FileUtilities, DirectorySizeAboveTwoGigabytes)
{
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  // Sparse files: their sizes count, though they take no space.
  const qint64 big = qint64(3) << 30;
  for (const char *name : {"/big1.img", "/sub/big2.img"})
  {
    put(tmp.path() + name, "");
    ASSERT_EQ(truncate(QFile::encodeName(tmp.path() + name).constData(), off_t(big)), 0);
  }
  put(tmp.path() + "/small", "12345");
  EXPECT_EQ(directorySize(tmp.path()), 2 * big + 5);
}

TEST(FileUtilities, ContentsChecksumsAndLines)
{
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString check = tmp.path() + "/check.txt";
  put(check, "123456789");
  unsigned crc = 0;
  ASSERT_TRUE(fileCrc32(Path(check), crc));
  EXPECT_EQ(crc, 0xFC891918u);
  const QByteArray big = randomBytes(400000);
  put(tmp.path() + "/big.bin", big);
  ASSERT_TRUE(fileCrc32(Path(tmp.path() + "/big.bin"), crc));
  EXPECT_EQ(crc, crc32(big.constData(), (unsigned long)big.size()));
  EXPECT_FALSE(fileCrc32(Path(tmp.path() + "/missing"), crc));

  QProcess md5;
  md5.start("md5sum", {tmp.path() + "/big.bin"});
  ASSERT_TRUE(md5.waitForFinished(10000)) << "md5sum is needed for this test";
  EXPECT_EQ(fileMd5Hex(Path(tmp.path() + "/big.bin")), QString::fromLatin1(md5.readAllStandardOutput().left(32)));
  EXPECT_TRUE(fileMd5Hex(Path(tmp.path() + "/missing")).isEmpty());

  put(tmp.path() + "/lines.txt", "a\nb\n");
  EXPECT_EQ(readTextFileLines(tmp.path() + "/lines.txt"), QStringList({"a", "b", ""}));
  put(tmp.path() + "/crlf.txt", "a\r\n\r\nb");
  EXPECT_EQ(readTextFileLines(tmp.path() + "/crlf.txt"), QStringList({"a", "", "b"}));
  EXPECT_TRUE(readTextFileLines(tmp.path() + "/missing").isEmpty());

  put(tmp.path() + "/same1", big);
  put(tmp.path() + "/same2", big);
  QByteArray changed = big;
  changed[399999] = char(changed[399999] ^ 1);
  put(tmp.path() + "/diff", changed);
  EXPECT_TRUE(sameFileContents(tmp.path() + "/same1", tmp.path() + "/same2"));
  EXPECT_FALSE(sameFileContents(tmp.path() + "/same1", tmp.path() + "/diff"));
  EXPECT_FALSE(sameFileContents(tmp.path() + "/same1", check));
  EXPECT_FALSE(sameFileContents(tmp.path() + "/same1", tmp.path() + "/missing"));
}

TEST(FileUtilities, TemporaryNamesAndLocks)
{
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  QStringList names;
  for (int i = 0; i < 20; ++i)
  {
    const QString name = makeTempFileName(tmp.path());
    ASSERT_FALSE(name.isEmpty());
    EXPECT_TRUE(name.startsWith(tmp.path() + "/tmp"));
    EXPECT_EQ(name.size(), tmp.path().size() + 10);
    EXPECT_TRUE(QFileInfo(name).isFile()) << "the name is taken at once";
    EXPECT_EQ(statOf(name).st_mode & 0777, 0600u);
    names << name;
  }
  names.removeDuplicates();
  EXPECT_EQ(names.size(), 20);
  EXPECT_TRUE(makeTempFileName(tmp.path() + "/no/such/dir").isEmpty());

  const QString lockName = tmp.path() + "/lock";
  put(lockName, "l");
  QFile mine(lockName);
  ASSERT_TRUE(mine.open(QIODevice::ReadWrite));
  ASSERT_TRUE(lockFile(mine));
  auto otherProcessCanLock = [&]() {
    pid_t pid = fork();
    if (pid == 0)
    {
      QFile theirs(lockName);
      _exit(theirs.open(QIODevice::ReadWrite) && lockFile(theirs) ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  EXPECT_FALSE(otherProcessCanLock());
  EXPECT_TRUE(unlockFile(mine));
  EXPECT_TRUE(otherProcessCanLock());
  QFile closed(lockName);
  EXPECT_FALSE(lockFile(closed));
}

TEST(FileUtilities, PathTexts)
{
  struct Case
  {
    const char *in, *out;
  } cases[] = {{"a\\b\\c\\", "a/b/c"}, {"a/b/", "a/b"}, {"a//", "a/"}, {"/", "/"}, {"", ""}, {"c:\\x", "c:/x"}};
  for (const Case &c : cases)
  {
    QString text = c.in;
    toForwardSlashes(text);
    EXPECT_EQ(text.toStdString(), c.out) << c.in;
  }
  EXPECT_EQ(portablePath("x\\y", false), QStringLiteral("x/y"));
  EXPECT_EQ(portablePath("rel", true), QDir::currentPath() + "/rel");
  EXPECT_EQ(nativePath("a\\b"), QStringLiteral("a\\b"));
}

TEST(FileUtilities, WildcardsAgreeWithBash)
{
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString root = tmp.path();
  for (const char *f : {"src/main.c", "src/util.c", "src/util.h", "src/.hidden.c", "src/a.cpp", "src/b.c.bak",
                        "lib/libx.a", "x/lib/liby.a", "x/lib/libz.a", "longer-name/lib/libw.a", "y/lib/readme",
                        "y/nolib.a", "q1/file", "q22/file", ".dot/lib/libh.a", "sp ace/lib/l s.a",
                        "\xc3\xa9t\xc3\xa9/lib/libu.a", "src/sub/deep.c"})
    put(root + "/" + QString::fromUtf8(f), "x");
  ASSERT_TRUE(QFile::link(root + "/x", root + "/linked"));
  QStringList differences;
  for (const QString &line : readTextFileLines(MORVALEN_TEST_DATA "/WildcardDifferences.txt"))
    if (!line.startsWith('#') && line.contains('\t'))
      differences << line.section('\t', 0, 0);
  ASSERT_FALSE(differences.isEmpty());

  const char *patterns[] = {"src/*.c",   "*/lib/*.a", "src/*",       "src/?*.?",   "q?/file",     "q*/file",
                            "*/*/*.c",   "*",         "src/.*",      "*/lib",      "src/main.c",  "src/none.c",
                            "none/*.c",  "src/*.cpp", "*/lib/lib?.a", "src/*.c*", "*/nolib.a",  "*.none",
                            "sp*/lib/*", "src/sub/*", "?/lib/*.a"};
  int total = 0;
  for (const char *pattern : patterns)
  {
    QList<Path> found;
    expandWildcards(Path(root + "/" + pattern), found);
    QStringList ours;
    for (const Path &p : found)
    {
      ASSERT_TRUE(p.toString().startsWith(root + "/")) << p.toString().toStdString();
      ours << p.toString().mid(root.size() + 1);
    }
    ours.sort();
    const QStringList reference = bashGlob(root, QString::fromUtf8(pattern));
    if (differences.contains(QString::fromUtf8(pattern)))
    {
      EXPECT_TRUE(ours.isEmpty()) << pattern;
      EXPECT_EQ(reference, QStringList({QString::fromUtf8(pattern)})) << "the listed difference still holds";
    }
    else
      EXPECT_EQ(ours, reference) << pattern;
    total += int(ours.size());

    // A relative pattern gives the same names, relative.
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root));
    QList<Path> relative;
    expandWildcards(Path(pattern), relative);
    QDir::setCurrent(cwd);
    QStringList rel;
    for (const Path &p : relative)
      rel << p.toString();
    rel.sort();
    EXPECT_EQ(rel, ours) << pattern;
  }
  EXPECT_GT(total, 40) << "the patterns matched something";
}

TEST(FileUtilities, CompressedFormatRoundTrips)
{
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QByteArray samples[] = {QByteArray("x"), QByteArray(100000, 'a'), randomBytes(700000),
                                QByteArray("line one\nline two\n").repeated(5000)};
  for (const QByteArray &sample : samples)
  {
    put(tmp.path() + "/plain", sample);
    ASSERT_TRUE(compressFile(tmp.path() + "/plain", tmp.path() + "/packed"));
    const QByteArray packed = get(tmp.path() + "/packed");
    EXPECT_EQ(packed.left(8), QByteArray::fromHex("7af431b201000000"));
    EXPECT_EQ(packed.mid(8), qCompress(sample)) << "signature then Qt's length-prefixed zlib stream";
    EXPECT_TRUE(isCompressedFile(tmp.path() + "/packed"));
    EXPECT_FALSE(isCompressedFile(tmp.path() + "/plain"));
    ASSERT_TRUE(uncompressFile(tmp.path() + "/packed", tmp.path() + "/back"));
    EXPECT_EQ(get(tmp.path() + "/back"), sample);
  }

  // Bad input leaves an existing target alone and writes nothing new.
  put(tmp.path() + "/plain", randomBytes(50000));
  ASSERT_TRUE(compressFile(tmp.path() + "/plain", tmp.path() + "/packed"));
  const QByteArray good = get(tmp.path() + "/packed");
  QByteArray wrongLength = good;
  wrongLength[11] = char(wrongLength[11] ^ 0x10);
  QByteArray flipped = good;
  flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0xff);
  QByteArray hugeLength = good;
  hugeLength[8] = char(0x7f);
  const QByteArray bad[] = {QByteArray("not compressed at all"), good.left(good.size() / 2), good.left(10),
                            wrongLength, flipped, hugeLength, QByteArray::fromHex("7af431b201000000")};
  for (const QByteArray &b : bad)
  {
    put(tmp.path() + "/bad", b);
    put(tmp.path() + "/target", "old target");
    EXPECT_FALSE(uncompressFile(tmp.path() + "/bad", tmp.path() + "/target")) << b.size();
    EXPECT_EQ(get(tmp.path() + "/target"), QByteArray("old target"));
    EXPECT_FALSE(uncompressFile(tmp.path() + "/bad", tmp.path() + "/fresh"));
    EXPECT_FALSE(QFile::exists(tmp.path() + "/fresh"));
  }
  EXPECT_EQ(QDir(tmp.path()).entryList({"tmp*"}, QDir::Files), QStringList()) << "no temporary file left";
  EXPECT_FALSE(compressFile(tmp.path() + "/missing", tmp.path() + "/x"));
}

TEST(FileUtilities, CheckedFileAsksBeforeWriting)
{
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString existing = tmp.path() + "/exists.txt";
  put(existing, "original");
  {
    QuestionRecorder q(FileMessageNo);
    QTx::QCheckedFile reader(tmp.path() + "/missing/dir/file.txt");
    EXPECT_FALSE(reader.open(QIODevice::ReadOnly));
    QTx::QCheckedFile read2(existing);
    EXPECT_TRUE(read2.open(QIODevice::ReadOnly));
    EXPECT_TRUE(q.asked.isEmpty()) << "reading never asks";

    QTx::QCheckedFile writer(existing);
    EXPECT_FALSE(writer.open(QIODevice::WriteOnly));
    EXPECT_EQ(get(existing), QByteArray("original"));
    ASSERT_EQ(q.asked.size(), 1);
    EXPECT_EQ(q.asked[0], "Warning|File 'exists.txt' exists|The file '" + existing +
                              "' already exists.\n\nDo you want to replace it?");

    q.asked.clear();
    QTx::QCheckedFile inMissing(tmp.path() + "/new/file.txt");
    EXPECT_FALSE(inMissing.open(QIODevice::WriteOnly));
    EXPECT_EQ(q.asked, QStringList({"Warning|Directory does not exist|The directory '" + tmp.path() +
                                    "/new' does not exist.\n\nDo you want to create it?"}));
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/new"));
  }
  {
    QuestionRecorder q(FileMessageYes);
    QTx::QCheckedFile writer(existing);
    ASSERT_TRUE(writer.open(QIODevice::WriteOnly));
    writer.write("replaced");
    writer.close();
    EXPECT_EQ(get(existing), QByteArray("replaced"));
    QTx::QCheckedFile inMissing(tmp.path() + "/new/deeper/file.txt");
    EXPECT_TRUE(inMissing.open(QIODevice::WriteOnly));
    EXPECT_TRUE(QFileInfo(tmp.path() + "/new/deeper").isDir());

    q.asked.clear();
    EXPECT_FALSE(confirmFileWrite(existing + "/under/a/file.txt", QIODevice::WriteOnly));
    ASSERT_EQ(q.asked.size(), 2);
    EXPECT_EQ(q.asked[1], "Error|Can't create directory|Cannot create directory '" + existing + "/under/a'.");
  }
  // Without a user to ask, the default hooks go ahead.
  EXPECT_TRUE(confirmFileWrite(existing, QIODevice::WriteOnly));
  EXPECT_TRUE(confirmFileWrite(tmp.path() + "/auto/made.txt", QIODevice::WriteOnly));
  EXPECT_TRUE(QFileInfo(tmp.path() + "/auto").isDir());
}

TEST(FileUtilities, ContentCache)
{
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString name = tmp.path() + "/cached.txt";
  put(name, "first");
  struct utimbuf t1 = {1000, 1000};
  utime(QFile::encodeName(name).constData(), &t1);
  FileContentCache cache;
  EXPECT_EQ(cache.text(Path(name), "k"), QStringLiteral("first"));
  put(name, "other");
  utime(QFile::encodeName(name).constData(), &t1);
  EXPECT_EQ(cache.text(Path(name), "k"), QStringLiteral("first")) << "same path, time and key";
  EXPECT_EQ(cache.text(Path(name), "k2"), QStringLiteral("other")) << "a new key reads again";
  put(name, "third");
  struct utimbuf t2 = {2000, 2000};
  utime(QFile::encodeName(name).constData(), &t2);
  EXPECT_EQ(cache.text(Path(name), "k2"), QStringLiteral("third")) << "a new time reads again";
  EXPECT_EQ(cache.data(Path(name), "k2"), QByteArray("third"));
  try
  {
    cache.text(Path(tmp.path() + "/gone.txt"), "k");
    ADD_FAILURE() << "no exception";
  }
  catch (const HException &e)
  {
    EXPECT_EQ(e.message, ("Cannot open " + tmp.path() + "/gone.txt").toStdString());
  }
  EXPECT_THROW(cache.data(Path(tmp.path() + "/gone.txt"), "k"), HException);
}
