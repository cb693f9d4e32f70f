#include "PackageArchive.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>

#include <sys/stat.h>
#include <utime.h>

namespace
{
struct Result
{
  int status;
  QByteArray out;
  QByteArray err;
};

class BoxtoolTest : public ::testing::Test
{
protected:
  // Runs a shell command in the work directory with boxtool on the path
  // as "boxtool", the umask 022, the C locale and UTC.
  Result sh(const QString &command)
  {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C");
    env.insert("TZ", "UTC");
    env.insert("BOXTOOL", BOXTOOL);
    env.insert("SOLUTION", MORVALEN_TEST_DATA "/solution");
    env.insert("ARCHIVE_TOOL", ARCHIVE_TOOL);
    // The packages directory of "-kqr" goes below the work directory.
    env.insert("MORVALEN_ROOT_USER_DIR", dir.path() + "/user");
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dir.path());
    process.start("sh", {"-c", "umask 022; boxtool() { \"$BOXTOOL\" \"$@\"; }; " + command});
    EXPECT_TRUE(process.waitForFinished(120000));
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
  }
  Result box(const QString &arguments) { return sh("boxtool " + arguments); }
  QString path(const QString &name) const { return dir.path() + "/" + name; }
  void write(const QString &name, const QByteArray &bytes, mode_t mode = 0644, time_t time = 1000000000)
  {
    QDir().mkpath(QFileInfo(path(name)).path());
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    const QByteArray local = QFile::encodeName(path(name));
    ASSERT_EQ(chmod(local.constData(), mode), 0);
    struct utimbuf times = {time, time};
    ASSERT_EQ(utime(local.constData(), &times), 0);
  }
  QByteArray read(const QString &name)
  {
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  QJsonObject listing(const QString &name)
  {
    QProcess process;
    process.start("python3", {ARCHIVE_TOOL, "list", path(name)});
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
  }
  QStringList memberNames(const QString &name)
  {
    QStringList names;
    for (const QJsonValue &v : listing(name)["members"].toArray())
      names << v.toObject()["name"].toString();
    return names;
  }
  void makeTree()
  {
    write("tree/readme.txt", "read me\n", 0644, 1000000000);
    write("tree/bin/run.sh", "#!/bin/sh\necho hi\n", 0755, 1100000000);
    write("tree/bin/Secret", "private", 0600, 1200000000);
    write("tree/docs/ro.html", "<p>read only</p>", 0444, 1300000000);
    write("tree/docs/empty", "", 0640, 1400000000);
    write(QString::fromUtf8("tree/docs/Größe.txt"), "Latin-1 name", 0644, 1500000000);
    QByteArray binary;
    for (int i = 0; i < 300000; ++i)
      binary += char((unsigned(i) * 7919u) % 251u);
    write("tree/data/blob.bin", binary, 0644, 1600000000);
    write("tree/.hidden", "hidden", 0644);
    write("tree/.git/config", "hidden dir", 0644);
  }
  QByteArray snapshot(const QString &folder);
  QTemporaryDir dir;
};
} // namespace

TEST_F(BoxtoolTest, CreateAndExtractRoundTrip)
{
  makeTree();
  for (const QString &options : {QString(), QStringLiteral("-bzip2")})
  {
    SCOPED_TRACE(options.toStdString());
    sh("rm -rf out p.kqq");
    Result created = box("-c " + options + " p.kqq tree");
    ASSERT_EQ(created.status, 0) << created.err.constData();
    const QJsonObject archive = listing("p.kqq");
    EXPECT_EQ(archive["algorithm"].toInt(), options.isEmpty() ? 0 : 1);
    EXPECT_EQ(archive["version"].toInt(), options.isEmpty() ? 1 : 2);
    // Format 2 keeps the directories too, each before its contents.
    const QStringList files = {"tree/bin/run.sh", "tree/bin/Secret", "tree/data/blob.bin", "tree/docs/empty",
                               QString::fromUtf8("tree/docs/Größe.txt"), "tree/docs/ro.html", "tree/readme.txt"};
    const QStringList withDirectories = {"tree", "tree/bin", "tree/bin/run.sh", "tree/bin/Secret", "tree/data",
                                         "tree/data/blob.bin", "tree/docs", "tree/docs/empty",
                                         QString::fromUtf8("tree/docs/Größe.txt"), "tree/docs/ro.html", "tree/readme.txt"};
    EXPECT_EQ(memberNames("p.kqq"), options.isEmpty() ? files : withDirectories);
    Result extracted = box("-x p.kqq out");
    ASSERT_EQ(extracted.status, 0) << extracted.err.constData();
    Result diff = sh("diff -r -x '.*' tree out/tree");
    EXPECT_EQ(diff.status, 0) << diff.out.constData();
    // Modes survive in format 2; format 1 keeps only the read-only flag.
    const Result source = sh("cd tree && find . -type f ! -path '*/.*' -exec stat -c '%a %Y %s %n' {} + | sort");
    const Result copy = sh("cd out/tree && find . -type f -exec stat -c '%a %Y %s %n' {} + | sort");
    if (!options.isEmpty())
      EXPECT_EQ(copy.out, source.out);
    else
      EXPECT_EQ(sh("cd out/tree && find . -type f -exec stat -c '%Y %s %n' {} + | sort").out,
                sh("cd tree && find . -type f ! -path '*/.*' -exec stat -c '%Y %s %n' {} + | sort").out);
    EXPECT_EQ(sh("stat -c %a out/tree/docs/ro.html").out, "444\n");
    // Extracting again stops at the first existing file.
    Result again = box("-x p.kqq out");
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, "error: cannot overwrite file out/tree/bin/run.sh\n");
  }
}

TEST_F(BoxtoolTest, ListingAndSummary)
{
  write("a.txt", "hello", 0644, 978307200 + 86400); // 2 Jan 2001
  write("b/c.dat", QByteArray(1234, 'x'), 0751, 978307200);
  ASSERT_EQ(sh("touch -d @978307200 b").status, 0);
  ASSERT_EQ(box("-c -format 2 p.kqq a.txt b").status, 0);
  const QDateTime now = QDateTime::currentDateTimeUtc();
  write("now.txt", "new", 0600, time_t(now.toSecsSinceEpoch()));
  ASSERT_EQ(box("-r p.kqq now.txt").status, 0);
  Result listed = box("-t p.kqq");
  ASSERT_EQ(listed.status, 0) << listed.err.constData();
  const QString today = QString::asprintf("%s %2d %02d:%02d", QLocale::c().monthName(now.date().month(), QLocale::ShortFormat)
                                                                .toLatin1()
                                                                .constData(),
                                          now.date().day(), now.time().hour(), now.time().minute());
  // Format 2 keeps the directory "b" as a member of its own.
  EXPECT_EQ(QString::fromLatin1(listed.out), "-rw-r--r--         5  Jan  2  2001  a.txt\n"
                                             "drwxr-xr-x         0  Jan  1  2001  b\n"
                                             "-rwxr-x--x      1234  Jan  1  2001  b/c.dat\n"
                                             "-rw-------         3  " +
                                               today +
                                               "  now.txt\n"
                                               "4 Files, 1242 Bytes\n");
  EXPECT_EQ(box("-t p.kqq 'b/*'").out, "-rwxr-x--x      1234  Jan  1  2001  b/c.dat\n1 Files, 1234 Bytes\n");
  EXPECT_EQ(box("-t p.kqq ''").out.count('\n'), 5);
  ASSERT_EQ(box("-c empty.kqq does-not-exist").status, 0);
  EXPECT_EQ(box("-t empty.kqq").out, "0 Files, 0 Bytes\n");
}

TEST_F(BoxtoolTest, ReplaceRemoveFilesAndInfo)
{
  write("one", "first");
  write("two", "second");
  write("pkg_package.xml", "<package name=\"demo\" version=\"1.2.3\" sarnel_versions=\"8:3.0-\" build_version=\"42\"/>");
  ASSERT_EQ(box("-c p.kqq one two pkg_package.xml").status, 0);
  write("two", "second, changed");
  write("three", "third");
  Result replaced = box("-v -r p.kqq two three");
  ASSERT_EQ(replaced.status, 0);
  EXPECT_EQ(replaced.out, "Adding two\nAdding three\nSaving p.kqq\n");
  EXPECT_EQ(memberNames("p.kqq"), QStringList({"one", "two", "pkg_package.xml", "three"}));
  EXPECT_EQ(box("-f p.kqq two").out, "second, changed");
  EXPECT_EQ(box("-f p.kqq 't*'").out, "second, changedthird");
  EXPECT_EQ(box("-f p.kqq").status, 1); // a package without a pattern
  Result noPattern = box("-f p.kqq ''");
  EXPECT_EQ(noPattern.err, "error: wildcard expected\n");
  Result removed = box("-v -d p.kqq one missing");
  EXPECT_EQ(removed.status, 0);
  EXPECT_EQ(removed.out, "Removing one\nRemoving missing\nSaving p.kqq\n");
  EXPECT_EQ(removed.err, "warning: cannot remove missing\n");
  EXPECT_EQ(memberNames("p.kqq"), QStringList({"two", "pkg_package.xml", "three"}));
  EXPECT_EQ(box("-info p.kqq").out, "1,demo,1.2.3,8:3.0-,42\n");
  ASSERT_EQ(box("-c bare.kqq one").status, 0);
  EXPECT_EQ(box("-info bare.kqq").out, "1,,,,\n");
  EXPECT_FALSE(QFileInfo::exists(path("p.kqq.part")));
}

TEST_F(BoxtoolTest, OptionsOfTheArchive)
{
  write("src/a.c", "int a;\n", 0644);
  write("src/gen/b.c", "int b;\n", 0644);
  write("src/gen/skip/c.c", "int c;\n", 0644);
  write("src/x.xml", "<x/>");
  write("y.xml", "<y/>");
  write("z.XML", "<z/>");
  QByteArray text;
  for (int i = 0; i < 20000; ++i)
    text += "line " + QByteArray::number(i % 97) + "\n";
  write("big.txt", text);

  ASSERT_EQ(box("-c -format 2 -readonly ro.kqq src/a.c").status, 0);
  ASSERT_EQ(box("-r ro.kqq y.xml").status, 0);
  EXPECT_EQ(listing("ro.kqq")["members"].toArray()[0].toObject()["mode"].toInt(), 0100444);
  EXPECT_EQ(listing("ro.kqq")["members"].toArray()[1].toObject()["mode"].toInt(), 0100644);

  ASSERT_EQ(box("-c ex.kqq -exclude src/gen/skip src/").status, 0);
  EXPECT_EQ(memberNames("ex.kqq"), QStringList({"src/a.c", "src/gen/b.c", "src/x.xml"}));
  ASSERT_EQ(box("-c ex.kqq -exclude src/gen ./src").status, 0);
  EXPECT_EQ(memberNames("ex.kqq"), QStringList({"src/a.c", "src/x.xml"}));

  ASSERT_EQ(box("-c pat.kqq '*.xml' 'src/*.c' nothing-here").status, 0);
  EXPECT_EQ(memberNames("pat.kqq"), QStringList({"./y.xml", "src/a.c"}));
  EXPECT_EQ(box("-c bad.kqq 'nodir/*.c'").err, "error: can't open nodir/*.c\n");

  Result bz = box("-v -c -bzip2 -format 1 bz.kqq y.xml");
  EXPECT_EQ(bz.out, "Adding y.xml\nSetting file format to version 2\nSaving bz.kqq\n");
  EXPECT_EQ(listing("bz.kqq")["version"].toInt(), 2);
  EXPECT_EQ(listing("bz.kqq")["algorithm"].toInt(), 1);
  ASSERT_EQ(box("-c -format 2 v2.kqq y.xml").status, 0);
  EXPECT_EQ(listing("v2.kqq")["algorithm"].toInt(), 0);
  EXPECT_EQ(listing("v2.kqq")["version"].toInt(), 2);

  ASSERT_EQ(box("-c -compress 9 c9.kqq big.txt").status, 0);
  ASSERT_EQ(box("-c -compress none c0.kqq big.txt").status, 0);
  EXPECT_GT(QFileInfo(path("c0.kqq")).size(), text.size());
  EXPECT_LT(QFileInfo(path("c9.kqq")).size(), text.size() / 5);
  EXPECT_EQ(box("-f c0.kqq big.txt").out, text);
}

TEST_F(BoxtoolTest, UsageAndErrors)
{
  for (const char *arguments : {"", "-c", "p.kqq", "-v -t"})
  {
    Result r = box(arguments);
    EXPECT_EQ(r.status, 1) << arguments;
    EXPECT_TRUE(r.err.contains("Package Maintainer")) << arguments;
    EXPECT_TRUE(r.err.contains("\nUsage:\n  boxtool [options] package file...\n")) << arguments;
    EXPECT_TRUE(r.err.contains("  -x               extract files from package\n\n")) << arguments;
    // What a walk leaves out, and why.
    EXPECT_TRUE(r.err.contains("Hidden names (those beginning with\n\".\", such as .git) are left out")) << arguments;
    EXPECT_TRUE(r.err.contains("format 1 keeps files only")) << arguments;
    EXPECT_TRUE(r.out.isEmpty());
  }
  write("f", "x");
  struct Case
  {
    const char *arguments;
    const char *error;
  };
  const Case cases[] = {
    {"-q p.kqq f", "error: unknown option q\n"},
    {"-c p.kqq f -compress", "error: argument expected\n"},
    {"-c p.kqq -exclude", "error: argument expected\n"},
    {"-t missing.kqq", "error: missing.kqq does not exist\n"},
    {"-t f", "error: unsupported package file format\n"},
    {"-x f.kqq", "error: output directory not specified\n"},
  };
  ASSERT_EQ(box("-c f.kqq f").status, 0);
  for (const Case &c : cases)
  {
    Result r = box(c.arguments);
    EXPECT_EQ(r.status, 1) << c.arguments;
    EXPECT_EQ(r.err, c.error) << c.arguments;
  }
  Result version = box("-V -t f.kqq");
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.out.contains("Package Maintainer"));
  EXPECT_TRUE(version.out.endsWith("1 Files, 1 Bytes\n"));
}

TEST_F(BoxtoolTest, FailedSaveAndFailedMove)
{
  write("f", "contents");
  ASSERT_EQ(box("-c p.kqq f").status, 0);
  const QByteArray before = read("p.kqq");
  // bzip2 refuses level 0: the old package stays, no ".part" is left.
  Result failed = box("-r -bzip2 -compress 0 p.kqq f");
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err, "error: cannot initialise deflate\n");
  EXPECT_EQ(read("p.kqq"), before);
  EXPECT_FALSE(QFileInfo::exists(path("p.kqq.part")));
  // The final move onto a directory of that name fails: reported, status 1.
  write("taken/inside", "x");
  Result moved = box("-c taken f");
  EXPECT_EQ(moved.status, 1);
  EXPECT_EQ(moved.err, "error: cannot move taken.part to taken\n");
  EXPECT_FALSE(QFileInfo::exists(path("taken.part")));
  EXPECT_EQ(read("taken/inside"), QByteArray("x"));
  // Names with characters beyond one byte are refused, not stored altered.
  write(QString::fromUtf8("euro€.txt"), "x");
  Result euro = box(QString::fromUtf8("-c e.kqq euro€.txt"));
  EXPECT_EQ(euro.status, 1);
  EXPECT_EQ(QString::fromUtf8(euro.err), QString::fromUtf8("error: file name cannot be stored: euro€.txt\n"));
  EXPECT_FALSE(QFileInfo::exists(path("e.kqq")));
}

// Everything below a folder as find(1) and sha256sum(1) see it: kind,
// path, mode, link target and contents of each entry.
QByteArray BoxtoolTest::snapshot(const QString &folder)
{
  const Result r = sh("cd '" + folder + "' && find . -printf '%y %p %m %l\\n' | sort && "
                      "find . -type f -exec sha256sum {} + | sort -k 2");
  EXPECT_EQ(r.status, 0) << r.err.constData();
  return r.out;
}

// An archive that -x refuses part way writes nothing at all: every name,
// the layout of the members among themselves and on disk, and the contents
// are checked before the first file is written.  -t lists such an archive
// as it is.
TEST_F(BoxtoolTest, RefusedArchivesWriteNothing)
{
  QDir().mkpath(path("outside"));
  QDir().mkpath(path("out/sub"));
  write("out/keep", "already here");
  write("out/sub/old", "old");
  ASSERT_EQ(symlink("../outside", QFile::encodeName(path("out/link")).constData()), 0);
  const QByteArray before = snapshot(path("out"));
  // Data that does not compress, so that a damaged byte lies in a member's
  // contents and not in the table.
  QByteArray noise(200000, 0);
  quint32 state = 12345;
  for (char &c : noise)
  {
    state = state * 1103515245u + 12345u;
    c = char(state >> 24);
  }
  const QString noiseHex = QString::fromLatin1(noise.toHex());
  struct Case
  {
    const char *what;
    QStringList members; // JSON member objects of the archive
    const char *error;
    bool damage = false; // a byte of the last member's stored contents flipped
    // A name leaves the directory: listing says the archive is refused
    // after its members and fails.
    bool refused = false;
  };
  auto file = [](const char *name, const char *hex = "6f6b", int mode = 0100644) {
    return QStringLiteral("{\"name\": \"%1\", \"data\": \"%2\", \"mode\": %3, \"time\": 1000000000}")
        .arg(name, hex)
        .arg(mode);
  };
  const Case cases[] = {
      {"up", {file("a"), file("../x")}, "error: unsafe file name in archive: ../x\n", false, true},
      {"absolute", {file("a"), file("/abs/path")}, "error: unsafe file name in archive: /abs/path\n", false, true},
      {"up inside", {file("a"), file("s/../../b")}, "error: unsafe file name in archive: s/../../b\n", false, true},
      {"through a link", {file("a"), file("link/through")}, "error: cannot create output file out/link/through\n"},
      {"through a file", {file("a"), file("keep/under")}, "error: cannot create output file out/keep/under\n"},
      {"existing file", {file("a"), file("sub/old")}, "error: cannot overwrite file out/sub/old\n"},
      {"existing link", {file("a"), file("link")}, "error: cannot overwrite file out/link\n"},
      {"duplicate", {file("a"), file("b"), file("a")}, "error: duplicate file name in archive: a\n"},
      {"file then directory", {file("a"), file("d"), file("d/e")},
       "error: file name in archive is both a file and a directory: d\n"},
      {"directory then file", {file("a"), file("d", "", 040755), file("d")},
       "error: file name in archive is both a file and a directory: d\n"},
      {"damaged data", {file("a"), file("big", noiseHex.toLatin1().constData())}, nullptr, true},
  };
  for (const Case &c : cases)
  {
    for (const char *form : {"1", "2", "2bz"})
    {
      const bool directories = std::any_of(c.members.begin(), c.members.end(),
                                           [](const QString &m) { return m.contains("\"mode\": 16877"); });
      if (directories && QString(form) == "1")
        continue; // format 1 keeps no directories
      SCOPED_TRACE(std::string(c.what) + ", format " + form);
      QFile spec(path("spec.json"));
      ASSERT_TRUE(spec.open(QIODevice::WriteOnly | QIODevice::Truncate));
      spec.write("{\"members\": [" + c.members.join(", ").toUtf8() + "]}");
      spec.close();
      ASSERT_EQ(sh(QString("python3 \"$ARCHIVE_TOOL\" write %1 o.kqq spec.json").arg(form)).status, 0);
      if (c.damage)
      {
        QFile archive(path("o.kqq"));
        ASSERT_TRUE(archive.open(QIODevice::ReadWrite));
        QByteArray bytes = archive.readAll();
        bytes[bytes.size() * 3 / 4] = char(bytes[bytes.size() * 3 / 4] ^ 0x20);
        archive.seek(0);
        archive.write(bytes);
        archive.close();
        // The reference reader refuses it too.
        EXPECT_NE(sh("python3 \"$ARCHIVE_TOOL\" list o.kqq").status, 0);
      }
      Result r = box("-x o.kqq out");
      EXPECT_EQ(r.status, 1);
      if (c.error)
        EXPECT_EQ(r.err.toStdString(), c.error);
      else
        EXPECT_TRUE(r.err.startsWith("error: ")) << r.err.constData();
      EXPECT_EQ(snapshot(path("out")), before);
      EXPECT_TRUE(QDir(path("outside")).isEmpty());
      EXPECT_FALSE(QFileInfo::exists(path("x")) || QFileInfo::exists(path("b")));
      if (!c.damage)
      {
        // Listing shows every member as stored; it fails, naming the
        // refusal, exactly when the archive itself is refused.
        Result listed = box("-t o.kqq");
        EXPECT_EQ(listed.status, c.refused ? 1 : 0) << listed.err.constData();
        if (c.refused)
          EXPECT_EQ(listed.err.toStdString(),
                    "error: archive refused for extraction: " + std::string(c.error).substr(strlen("error: ")));
        else
          EXPECT_EQ(listed.err.toStdString(), "");
        EXPECT_TRUE(listed.out.endsWith(QByteArray::number(c.members.size()) + " Files, " +
                                        QByteArray::number(2 * (c.members.size() - (directories ? 1 : 0))) +
                                        " Bytes\n"))
            << listed.out.constData();
      }
    }
  }
  // The same archive without its refused member extracts.
  QFile spec(path("spec.json"));
  ASSERT_TRUE(spec.open(QIODevice::WriteOnly | QIODevice::Truncate));
  spec.write("{\"members\": [" + file("a").toUtf8() + ", " + file("d/e").toUtf8() + "]}");
  spec.close();
  ASSERT_EQ(sh("python3 \"$ARCHIVE_TOOL\" write 2 o.kqq spec.json").status, 0);
  Result ok = box("-x o.kqq out");
  EXPECT_EQ(ok.status, 0) << ok.err.constData();
  EXPECT_EQ(read("out/a"), "ok");
  EXPECT_EQ(read("out/d/e"), "ok");
}

// Archives made by tar from files on disk (a name leaving the directory,
// an absolute name, a link member with a member below it), each after a
// good member and written in the package format: extraction writes
// nothing, and listing fails, naming the member, for the names that leave
// the directory.
TEST_F(BoxtoolTest, TarMadeArchivesWithUnsafeMembersWriteNothing)
{
  QDir().mkpath(path("outside"));
  QDir().mkpath(path("out"));
  write("out/keep", "already here");
  const QByteArray before = snapshot(path("out"));
  struct Case
  {
    const char *what;
    const char *make;    // run in the staging folder
    const char *members; // tar's options and members
    const char *error;   // "$PWD" stands for the work directory
    bool refusedByListing;
  };
  const Case cases[] = {
      {"up", "echo a > a && echo x > ../x", "a ../x", "error: unsafe file name in archive: ../x\n", true},
      {"absolute", "echo a > a && echo abs > abs.txt",
       "--transform=\"s|^abs\\.txt\\$|$PWD/abs.txt|\" a abs.txt",
       "error: unsafe file name in archive: $PWD/abs.txt\n", true},
      {"below a link", "echo a > a && ln -s \"$PWD/outside\" lnk && echo e > esc",
       "--transform='s|^esc$|lnk/escape|' a lnk esc",
       "error: file name in archive is both a file and a directory: lnk\n", false},
      {"below a FIFO", "echo a > a && mkfifo fifo && echo e > esc", "--transform='s|^esc$|fifo/escape|' a fifo esc",
       "error: file name in archive is both a file and a directory: fifo\n", false},
  };
  for (const Case &c : cases)
  {
    for (const char *form : {"2", "2bz"})
    {
      SCOPED_TRACE(std::string(c.what) + ", format " + form);
      const QString error = QString::fromLatin1(c.error).replace("$PWD", dir.path());
      ASSERT_EQ(sh(QString("rm -rf stage && mkdir -p stage/in && (cd stage/in && %1) && "
                           "tar -cPf stage/t.tar -C stage/in %2 && "
                           "python3 \"$ARCHIVE_TOOL\" fromtar %3 o.kqq stage/t.tar")
                       .arg(c.make, c.members, form))
                    .status,
                0);
      const Result tarListing = sh("tar --quoting-style=literal -tPf stage/t.tar");
      const QString refused = error.mid(error.lastIndexOf(": ") + 2).trimmed();
      ASSERT_TRUE(tarListing.out.contains(refused.toUtf8() + "\n")) << tarListing.out.constData();

      Result r = box("-x o.kqq out");
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(QString::fromLocal8Bit(r.err), error);
      EXPECT_EQ(snapshot(path("out")), before);
      EXPECT_TRUE(QDir(path("outside")).isEmpty());
      EXPECT_FALSE(QFileInfo::exists(path("x")) || QFileInfo::exists(path("abs.txt")));

      Result listed = box("-t o.kqq");
      EXPECT_EQ(listed.status, c.refusedByListing ? 1 : 0);
      // Every member listed, as the archive's other reader counts them.
      qint64 bytes = 0;
      const QJsonArray members = listing("o.kqq")["members"].toArray();
      for (const QJsonValue &m : members)
        bytes += m.toObject()["size"].toInteger();
      EXPECT_EQ(members.size(), tarListing.out.count('\n'));
      EXPECT_TRUE(listed.out.endsWith(QByteArray::number(members.size()) + " Files, " + QByteArray::number(bytes) +
                                      " Bytes\n"))
          << listed.out.constData();
      EXPECT_EQ(QString::fromLocal8Bit(listed.err),
                c.refusedByListing ? "error: archive refused for extraction: " + error.mid(strlen("error: ")) : QString());
    }
  }
}

namespace
{
// The members of the package of the fixture solution, in the order of its
// tree: the solution file, the imported solution and its file, the project's
// files (each once; the macro name and the file of another tree left out),
// then the description file.
const char *const solutionMembers[] = {"blinky.kqp",        "lib/drivers.kqp", "lib/gpio.c",
                                       "main.c",            "src/led.c",       "src/Größe.c",
                                       "include/board.h",   "blinky_package.xml"};
} // namespace

TEST_F(BoxtoolTest, PackagedSolutionHoldsTheSolutionAndItsFiles)
{
  sh("cp -R \"$SOLUTION\" sol && touch -d @1500000000 sol/main.c");
  Result made = box("-kqr sol/blinky.kqp");
  ASSERT_EQ(made.status, 0) << made.err.constData();
  EXPECT_TRUE(made.out.isEmpty());
  // The independent reader: names, contents and times of the sources.
  const QJsonObject archive = listing("blinky.kqr");
  EXPECT_EQ(archive["version"].toInt(), 1);
  EXPECT_EQ(archive["algorithm"].toInt(), 0);
  const QJsonArray members = archive["members"].toArray();
  ASSERT_EQ(members.size(), int(std::size(solutionMembers)));
  for (int i = 0; i < members.size(); ++i)
  {
    const QString name = QString::fromUtf8(solutionMembers[i]);
    const QJsonObject member = members[i].toObject();
    EXPECT_EQ(member["name"].toString(), name);
    EXPECT_EQ(QByteArray::fromHex(member["data"].toString().toLatin1()), read("sol/" + name)) << name.toStdString();
    EXPECT_EQ(member["time"].toInteger(), QFileInfo(path("sol/" + name)).lastModified().toSecsSinceEpoch())
        << name.toStdString();
  }
  // Our reader sees the same, and extraction gives back the solution.
  EXPECT_TRUE(box("-t blinky.kqr").out.endsWith("8 Files, " +
                                                QByteArray::number(sh("cd sol && cat blinky.kqp lib/drivers.kqp "
                                                                      "lib/gpio.c main.c src/*.c include/board.h "
                                                                      "blinky_package.xml | wc -c")
                                                                       .out.trimmed()
                                                                       .toInt()) +
                                                " Bytes\n"));
  EXPECT_EQ(box("-info blinky.kqr").out, "1,Blinky,1.0,,\n");
  ASSERT_EQ(box("-x blinky.kqr out").status, 0);
  Result diff = sh("diff -r -x notes.txt sol out");
  EXPECT_EQ(diff.status, 0) << diff.out.constData();
  EXPECT_EQ(sh("stat -c %Y out/main.c").out, "1500000000\n");

  // The named output; the extracted copy packages the same way, and a
  // package written again replaces the old one.
  ASSERT_EQ(box("-kqr out/blinky.kqp again.kqr").status, 0);
  EXPECT_EQ(memberNames("again.kqr"), memberNames("blinky.kqr"));
  sh("echo 'int extra;' >> sol/src/led.c");
  ASSERT_EQ(box("-kqr sol/blinky.kqp again.kqr").status, 0);
  EXPECT_EQ(sh("boxtool -f again.kqr src/led.c").out, read("sol/src/led.c"));
  // Without a description file there is no such member.
  sh("rm sol/blinky_package.xml");
  ASSERT_EQ(box("-kqr sol/blinky.kqp bare.kqr").status, 0);
  EXPECT_EQ(memberNames("bare.kqr").size(), members.size() - 1);
  EXPECT_FALSE(memberNames("bare.kqr").contains("blinky_package.xml"));
}

TEST_F(BoxtoolTest, PackagedSolutionErrorsLeaveNoArchive)
{
  sh("cp -R \"$SOLUTION\" sol");
  // A package of that name from before must survive every failure.
  write("old.kqr", "old package");
  sh("sed 's/<\\/project>/<\\/projekt>/' sol/blinky.kqp > sol/badxml.kqp");
  sh("sed 's/src\\/led.c/src\\/gone.c/' sol/blinky.kqp > sol/missing_file.kqp");
  sh("sed 's/src\\/led.c/src/' sol/blinky.kqp > sol/directory.kqp");
  sh("printf 'not a solution' > sol/text.kqp");
  const QString root = QFileInfo(dir.path()).canonicalFilePath();
  struct Case
  {
    const char *arguments;
    QString error;
  };
  const Case cases[] = {
    {"-kqr sol/nothing.kqp old.kqr", "error: " + root + "/sol/nothing.kqp does not exist\n"},
    {"-kqr sol/badxml.kqp old.kqr", "error: " + root + "/sol/badxml.kqp:21: "},
    {"-kqr sol/text.kqp old.kqr", "error: " + root + "/sol/text.kqp"},
    {"-kqr sol/missing_file.kqp old.kqr", "error: cannot read " + root + "/sol/src/gone.c\n"},
    {"-kqr sol/directory.kqp old.kqr", "error: cannot read " + root + "/sol/src\n"},
    {"-kqr sol/blinky.kqp no/such/dir/p.kqr", "error: cannot open output file\n"},
    {"-kqr", ""},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.arguments);
    Result r = box(c.arguments);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(QString::fromUtf8(r.err).startsWith(c.error)) << r.err.constData();
    EXPECT_EQ(read("old.kqr"), QByteArray("old package"));
    // Nothing else appeared: no default-named package, no temporary file.
    EXPECT_EQ(sh("ls -A | grep -v '^sol$\\|^user$\\|^old.kqr$'").out, QByteArray());
  }
}

// Links in a tree are followed; one that leads back up, a broken one and
// what is neither file nor directory are left out with a warning naming
// them, and the archive is made.
TEST_F(BoxtoolTest, LinksAndSpecialFilesNeverAbortTheArchive)
{
  write("shared/inc/common.h", "#define X 1\n", 0644);
  write("tree/main.c", "int main;\n", 0644);
  write("tree/sub/a.c", "int a;\n", 0644);
  ASSERT_EQ(sh("ln -s ../shared/inc tree/inc && ln -s .. tree/sub/up && ln -s nowhere tree/broken && "
               "ln -s main.c tree/alias.c && mkfifo tree/pipe").status, 0);
  for (const QString &format : {QStringLiteral("1"), QStringLiteral("2")})
  {
    SCOPED_TRACE(format.toStdString());
    sh("rm -rf out p.kqq");
    Result r = box("-c -format " + format + " p.kqq tree");
    ASSERT_EQ(r.status, 0) << r.err.constData();
    EXPECT_TRUE(r.err.contains("warning: broken link tree/broken left out\n")) << r.err.constData();
    EXPECT_TRUE(r.err.contains("warning: link tree/sub/up leads back to a directory above it, left out\n"))
      << r.err.constData();
    EXPECT_TRUE(r.err.contains("warning: tree/pipe is neither a file nor a directory, left out\n")) << r.err.constData();
    QStringList expected = {"tree/alias.c", "tree/inc/common.h", "tree/main.c", "tree/sub/a.c"};
    if (format == "2")
      expected = QStringList{"tree", "tree/alias.c", "tree/inc", "tree/inc/common.h", "tree/main.c", "tree/sub",
                             "tree/sub/a.c"};
    EXPECT_EQ(memberNames("p.kqq"), expected);
    ASSERT_EQ(box("-x p.kqq out").status, 0);
    EXPECT_EQ(read("out/tree/inc/common.h"), QByteArray("#define X 1\n"));
    EXPECT_EQ(read("out/tree/alias.c"), QByteArray("int main;\n"));
  }
  // A link given as the argument is walked like the directory it names.
  ASSERT_EQ(sh("ln -s tree linked").status, 0);
  Result linked = box("-c -format 2 l.kqq linked");
  ASSERT_EQ(linked.status, 0) << linked.err.constData();
  EXPECT_TRUE(memberNames("l.kqq").contains("linked/sub/a.c"));
}

// Names are listed as tar -t lists them: a newline in a name cannot make
// a line of its own.
TEST_F(BoxtoolTest, ListedNamesAreEscapedAsTarDoes)
{
  const QList<QByteArray> names = {"new\nline", "tab\there", "bell\x07", "ctl\x01x", "back\\slash",
                                   "esc\x1b[31mred", "del\x7f", "cr\rend", "plain name"};
  PackageArchive archive;
  archive.setVersion(2);
  QDir().mkpath(path("t"));
  for (const QByteArray &name : names)
  {
    archive.addData("x", QDateTime::fromSecsSinceEpoch(978307200), 0100644, QString::fromLatin1(name));
    write("t/" + QString::fromLatin1(name), "x");
  }
  archive.save(path("names.kqq"));
  const Result tar = sh("cd t && tar cf ../names.tar * && tar -tf ../names.tar");
  ASSERT_EQ(tar.status, 0) << tar.err.constData();
  const Result listed = box("-t names.kqq");
  ASSERT_EQ(listed.status, 0) << listed.err.constData();
  QList<QByteArray> ours;
  for (const QByteArray &line : listed.out.split('\n'))
    if (line.startsWith("-rw"))
      ours << line.mid(line.indexOf("2001  ") + 6);
  QList<QByteArray> theirs = tar.out.split('\n');
  theirs.removeAll(QByteArray());
  std::sort(ours.begin(), ours.end());
  std::sort(theirs.begin(), theirs.end());
  EXPECT_EQ(ours, theirs);
  EXPECT_EQ(listed.out.count('\n'), names.size() + 1);
}

// Format 2 keeps empty directories and directory modes and times; format
// 1 cannot, and stores the files alone.
TEST_F(BoxtoolTest, DirectoriesKeepTheirModesWhereTheFormatCan)
{
  write("tree/locked/inside.txt", "in", 0644, 1000000000);
  QDir().mkpath(path("tree/empty"));
  ASSERT_EQ(sh("chmod 0750 tree/empty && chmod 0555 tree/locked && touch -d @1200000000 tree/empty tree/locked").status, 0);
  ASSERT_EQ(box("-c -format 2 d.kqq tree").status, 0);
  EXPECT_EQ(memberNames("d.kqq"), QStringList({"tree", "tree/empty", "tree/locked", "tree/locked/inside.txt"}));
  const Result listed = box("-t d.kqq 'tree/*'");
  EXPECT_TRUE(listed.out.startsWith("drwxr-x---         0  ")) << listed.out.constData();
  Result x = box("-x d.kqq out");
  ASSERT_EQ(x.status, 0) << x.err.constData();
  EXPECT_EQ(sh("stat -c '%a %Y %F' out/tree/empty out/tree/locked").out,
            "750 1200000000 directory\n555 1200000000 directory\n");
  EXPECT_EQ(read("out/tree/locked/inside.txt"), QByteArray("in"));
  // The same through the engine's extractAll.
  PackageArchive archive(path("d.kqq"));
  archive.extractAll(path("engine"), false);
  EXPECT_EQ(sh("stat -c '%a %Y' engine/tree/empty engine/tree/locked").out, "750 1200000000\n555 1200000000\n");
  sh("chmod -R u+w out engine");

  ASSERT_EQ(box("-c d1.kqq tree").status, 0);
  EXPECT_EQ(memberNames("d1.kqq"), QStringList({"tree/locked/inside.txt"}));
  // Re-saved as format 1, a format-2 archive leaves its directories out.
  ASSERT_EQ(box("-d -format 1 d.kqq nothing").status, 0);
  EXPECT_EQ(memberNames("d.kqq"), QStringList({"tree/locked/inside.txt"}));
  sh("chmod -R u+w tree");
}

namespace
{
// A format-2 archive of count empty members named "m" whose contents all
// point at the end of the table, written by Python's zlib.
QString writeWideTable(const QString &file, int count)
{
  return QStringLiteral("python3 -c \"import struct,zlib,sys;n=%1;entry=struct.pack('<HIIII',1,20+19*n,0,0o100644,0)+b'm';"
                        "open('%2','wb').write(struct.pack('<IHH',0x71F5C6B1,2,0)+zlib.compress(struct.pack('<I',n)+b'\\\\0'*16+entry*n,9))\"")
    .arg(count)
    .arg(file);
}
} // namespace

// A table is bounded by what the file can hold, read one entry at a time
// by -t, -f and -x, and refused by an open that holds it past the limit.
TEST_F(BoxtoolTest, HugeTablesAreStreamedOrRefused)
{
  // Four billion entries claimed by a file of a few bytes: refused at once.
  const QString spec = path("spec.json");
  QFile specFile(spec);
  ASSERT_TRUE(specFile.open(QIODevice::WriteOnly));
  specFile.write(R"({"count": 4294967295, "members": [{"name": "a", "data": "00"}]})");
  specFile.close();
  for (const char *form : {"1", "2", "2bz", "plain"})
  {
    ASSERT_EQ(sh(QString("python3 \"$ARCHIVE_TOOL\" write %1 claim.kqq spec.json").arg(form)).status, 0);
    Result r = box("-t claim.kqq");
    EXPECT_EQ(r.status, 1) << form;
    EXPECT_EQ(r.err, "error: bad table of contents\n") << form;
  }

  // A million real entries (19 MB of table from a 50 KB file): listed in
  // the memory of a few members.  The sanitizers' quarantine of freed
  // blocks is turned off, so that the figure is the program's own.
  const int count = 4 * PackageArchive::maxHeldMembers;
  ASSERT_EQ(sh(writeWideTable("wide.kqq", count)).status, 0);
  ASSERT_LT(QFileInfo(path("wide.kqq")).size(), 200000);
  Result listed = sh("ASAN_OPTIONS=\"$ASAN_OPTIONS:quarantine_size_mb=0\" /usr/bin/time -f 'peak %M' \"$BOXTOOL\" -t wide.kqq nomatch");
  ASSERT_EQ(listed.status, 0) << listed.err.constData();
  EXPECT_EQ(listed.out, "0 Files, 0 Bytes\n");
  const QByteArray peak = listed.err.mid(listed.err.lastIndexOf("peak ") + 5).trimmed();
  // Holding the table took about 390 MB here; reading it entry by entry
  // leaves the program's own size.
  EXPECT_LT(peak.toLongLong(), 100 * 1024) << "peak resident kilobytes " << peak.constData();
  // An open that holds the table stops at the limit with a message.
  Result held = box("-info wide.kqq");
  EXPECT_EQ(held.status, 1);
  EXPECT_EQ(held.err, "error: table of contents too large: more than " + QByteArray::number(PackageArchive::maxHeldMembers) +
                        " members\n");
}

// Members that point back or overlap are refused, so that reading in
// table order decompresses the stream once.
TEST_F(BoxtoolTest, OverlappingMembersAreRefused)
{
  const QByteArray data(2000, 'a');
  struct Case
  {
    const char *members;
    const char *error;
  };
  const QString first = "{\"name\": \"first\", \"data\": \"" + QString::fromLatin1(data.toHex()) + "\"}";
  const Case cases[] = {
    {"{\"name\": \"first\", \"data\": \"6161\", \"size\": 2000, \"offset\": 3000}, "
     "{\"name\": \"again\", \"data\": \"6262\", \"offset\": 3100}",
     "error: bad table of contents: again overlaps first\n"},
    // Out of order: the later member in the table overlaps the earlier one's
    // start.
    {"{\"name\": \"late\", \"data\": \"6262\", \"offset\": 3001}, "
     "{\"name\": \"early\", \"data\": \"6161\", \"offset\": 3000}",
     "error: bad table of contents: late overlaps early\n"},
    {"%1, {\"name\": \"again\", \"data\": \"6262\", \"offset\": 60}", "error: bad table of contents: again starts inside the table\n"},
    {"{\"name\": \"early\", \"data\": \"6262\", \"offset\": 3}, %1", "error: bad table of contents: early starts inside the table\n"},
  };
  for (const Case &c : cases)
  {
    for (const char *form : {"1", "2", "2bz", "plain"})
    {
      QFile specFile(path("spec.json"));
      ASSERT_TRUE(specFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
      QString members = QString::fromLatin1(c.members);
      if (members.contains("%1"))
        members = members.arg(first);
      specFile.write("{\"members\": [" + members.toUtf8() + "]}");
      specFile.close();
      ASSERT_EQ(sh(QString("python3 \"$ARCHIVE_TOOL\" write %1 o.kqq spec.json").arg(form)).status, 0);
      for (const char *mode : {"-t", "-x", "-info"})
      {
        sh("rm -rf out");
        Result r = box(QString(mode) + " o.kqq" + (QString(mode) == "-x" ? " out" : ""));
        EXPECT_EQ(r.status, 1) << form << mode;
        EXPECT_EQ(r.err, c.error) << form << mode;
        // The whole table is checked first: a refused archive lists and
        // writes nothing.
        if (QString(mode) != "-info")
        {
          EXPECT_EQ(r.out, "") << form << mode;
        }
        EXPECT_FALSE(QFileInfo::exists(path("out/first")) || QFileInfo::exists(path("out/late")) ||
                     QFileInfo::exists(path("out/early")))
          << form << mode;
      }
    }
  }
  // Adjacent members stored out of order are no overlap: every form reads
  // them back.  The table lists "second" first, its contents placed after
  // those of "first" (the blobs are written in table order, so "second"
  // carries both members' bytes and "first" none).
  for (const char *form : {"1", "2", "2bz", "plain"})
  {
    const bool one = QString(form) == "1" || QString(form) == "plain";
    const int tableEnd = one ? 8 + 1040 * 2 : 20 + 18 * 2 + int(strlen("second") + strlen("first"));
    QFile specFile(path("spec.json"));
    ASSERT_TRUE(specFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    specFile.write(QString("{\"members\": [{\"name\": \"second\", \"data\": \"6161616262\", \"size\": 2, \"offset\": %1},"
                           " {\"name\": \"first\", \"size\": 3, \"offset\": %2}]}")
                     .arg(tableEnd + 3)
                     .arg(tableEnd)
                     .toUtf8());
    specFile.close();
    ASSERT_EQ(sh(QString("python3 \"$ARCHIVE_TOOL\" write %1 order.kqq spec.json").arg(form)).status, 0);
    sh("rm -rf out");
    Result r = box("-x order.kqq out");
    ASSERT_EQ(r.status, 0) << form << r.err.constData();
    QFile second(path("out/second")), firstFile(path("out/first"));
    ASSERT_TRUE(second.open(QIODevice::ReadOnly) && firstFile.open(QIODevice::ReadOnly)) << form;
    EXPECT_EQ(second.readAll(), "bb") << form;
    EXPECT_EQ(firstFile.readAll(), "aaa") << form;
    EXPECT_EQ(box("-f order.kqq '*'").out, "bbaaa") << form;
  }

  // In order, members of every size read back, the empty one too.
  PackageArchive archive;
  archive.setVersion(2);
  archive.addData("abc", QDateTime::fromSecsSinceEpoch(1), 0100644, "a");
  archive.addData("", QDateTime::fromSecsSinceEpoch(1), 0100644, "empty");
  archive.addData("z", QDateTime::fromSecsSinceEpoch(1), 0100644, "z");
  archive.save(path("fine.kqq"));
  EXPECT_EQ(box("-f fine.kqq '*'").out, "abcz");
}
