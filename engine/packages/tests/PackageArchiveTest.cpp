/*
 * Checks PackageArchive in both directions: archives it saves are read by listArchive, and
 * archives built by forgeArchive are read back through it, so a matching mistake in its own reader
 * and writer cannot hide. Sample members pass through specOf as JSON with hex data for forging, or
 * through addData for saving, and expectMembers compares what comes back. Other tests cover
 * limits, error texts, damaged input, failed saves and extraction to disk. Each test works in a
 * temporary directory of its own, so fixed file names such as "cut.kqq" can be used again freely.
 */
#include "HException.h"
#include "PackageArchive.h"
#include "PackageArchiveCompressedBzOutputFile.h"
#include "PackageArchiveCompressedGzInputFile.h"
#include "PackageArchiveCompressedGzOutputFile.h"
#include "PackagesTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>

#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

using namespace PackagesTest;

namespace
{
// What a test puts into an archive and expects back. The mode may carry the file type bits as stat
// reports them (0100644), and the time is in seconds since the epoch.
struct Member
{
  QString name;
  QByteArray data;
  uint32_t mode;
  qint64 time;
};

// Gives the same bytes for the same size and seed, so a test can call it again for the expected
// value instead of keeping a copy. About one byte in seven comes from the generator and the others
// cycle through 'a' to 'm' by index, which leaves data that compresses, but not down to nothing.
QByteArray pseudoRandom(int size, unsigned seed)
{
  std::mt19937 generator(seed);
  QByteArray bytes(size, '\0');
  for (int i = 0; i < size; ++i)
    bytes[i] = char(generator() % 7 == 0 ? generator() : 'a' + i % 13);
  return bytes;
}

// Mixes the cases that tend to break a format: empty members in the middle and at the end, a
// read-only mode, a nested path, a name outside ASCII and a member of 70000 bytes. Tests refer to
// entries by index, for instance members[2] as the large one, so the order matters.
QList<Member> sampleMembers()
{
  // The Latin-1 literal is split before "e.html" because a hex escape takes in every hex digit
  // that follows, and 'e' is one.
  return {
    {QStringLiteral("readme.txt"), QByteArray("Package archives\n"), 0100644, 1000000000},
    {QStringLiteral("empty"), QByteArray(), 0100444, 1200000000},
    {QStringLiteral("src/deep/dir/main.c"), pseudoRandom(70000, 1), 0100755, 1700000000},
    {QString::fromLatin1("docs/Gr\xf6\xdf" "e.html"), pseudoRandom(333, 2), 0100600, 1500000000},
    {QStringLiteral("also-empty"), QByteArray(), 0100644, 86400},
  };
}

QString hex(const QByteArray &bytes)
{
  return QString::fromLatin1(bytes.toHex());
}

// Data travels as hex because a JSON string cannot hold arbitrary bytes. Callers add keys such as
// "prefix", "suffix", "version" or "algorithm" to the returned object before forging.
QJsonObject specOf(const QList<Member> &members)
{
  QJsonArray list;
  for (const Member &m : members)
    list.append(QJsonObject{{"name", m.name}, {"data", hex(m.data)}, {"mode", int(m.mode)}, {"time", m.time}});
  return QJsonObject{{"members", list}};
}

// Expects the archive's members to be the given ones, mode as the form keeps it.
void expectMembers(PackageArchive &archive, const QList<Member> &members, bool format1)
{
  // The sizes must agree before the loop indexes files(). A failed ASSERT leaves only this helper,
  // and the calling test goes on.
  ASSERT_EQ(archive.files().size(), members.size());
  for (int i = 0; i < members.size(); ++i)
  {
    PackageArchiveFile *file = archive.files()[i];
    SCOPED_TRACE(members[i].name.toStdString());
    EXPECT_EQ(file->name(), members[i].name);
    EXPECT_EQ(file->size(), uint32_t(members[i].data.size()));
    // Form 1 keeps no more of the mode than whether any write bit is set: 0100755 & 0222 is 0200,
    // so 0666 is expected, while 0100444 gives 0444. Form 2 returns the mode unchanged, type bits
    // included.
    EXPECT_EQ(file->mode(), format1 ? ((members[i].mode & 0222) ? 0666u : 0444u) : members[i].mode);
    EXPECT_EQ(file->lastModified().toSecsSinceEpoch(), members[i].time);
    EXPECT_EQ(archive.fileData(file), members[i].data);
  }
}

// The directory is created with the fixture and deleted with it. Several tests list its entire
// contents to find leftovers, so a test must account for each file it puts there.
class PackageArchiveTest : public ::testing::Test
{
protected:
  QString path(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }
  QTemporaryDir dir;
};

// A subclass with a header of its own before the archive's.
class HeaderArchive : public PackageArchive
{
protected:
  void writeUserHeader(FILE *file) override { fwrite("USERHDR!", 1, 8, file); }
  void readUserHeader(FILE *file) override
  {
    // Takes exactly the eight bytes that writeUserHeader puts out, so the file position ends up
    // where the archive's own header starts.
    char header[8];
    if (fread(header, 1, 8, file) != 8 || memcmp(header, "USERHDR!", 8) != 0)
      throw HException("bad user header");
  }
};
} // namespace

TEST_F(PackageArchiveTest, OurArchivesReadByTheIndependentReader)
{
  struct Form
  {
    int version;
    int algorithm;
  };
  // Algorithm 1 is paired only with version 2; version 1 is tried with algorithm 0 alone.
  for (Form form : {Form{1, 0}, Form{2, 0}, Form{2, 1}})
  {
    SCOPED_TRACE(form.version * 10 + form.algorithm);
    PackageArchive archive;
    const QList<Member> members = sampleMembers();
    for (const Member &m : members)
      archive.addData(m.data, QDateTime::fromSecsSinceEpoch(m.time), m.mode, m.name);
    // One member from a disk file, with its mode and time from stat.
    const QString disk = path("disk.bin");
    writeAll(disk, pseudoRandom(40000, 3));
    // Setting the mode explicitly makes the later check for 0100640 independent of the umask under
    // which the file was created.
    ASSERT_EQ(chmod(QFile::encodeName(disk).constData(), 0640), 0);
    archive.addFile(disk, QStringLiteral("from/disk.bin"));
    archive.setVersion(form.version);
    archive.setAlgorithm(form.algorithm);
    const QString file = path(QStringLiteral("out%1%2.kqq").arg(form.version).arg(form.algorithm));
    archive.save(file, -1);

    const QJsonObject listing = listArchive(file);
    EXPECT_EQ(listing["version"].toInt(), form.version);
    EXPECT_EQ(listing["algorithm"].toInt(), form.algorithm);
    EXPECT_EQ(listing["trailing"].toInt(), 0);
    const QJsonArray list = listing["members"].toArray();
    ASSERT_EQ(list.size(), members.size() + 1);
    // Follows the offsets from the listing's first one, adding each size, so data must lie in
    // member order without gaps. "readme.txt" has 17 bytes: "empty" starts at first + 17, and so
    // does "src/deep/dir/main.c", since an empty member moves nothing.
    int offset = listing["first"].toInt();
    for (int i = 0; i < members.size(); ++i)
    {
      const QJsonObject entry = list[i].toObject();
      EXPECT_EQ(entry["name"].toString(), members[i].name);
      EXPECT_EQ(entry["size"].toInt(), members[i].data.size());
      EXPECT_EQ(entry["offset"].toInt(), offset);
      EXPECT_EQ(entry["time"].toInteger(), members[i].time);
      EXPECT_EQ(uint32_t(entry["mode"].toInt()),
                form.version == 1 ? ((members[i].mode & 0222) ? 0666u : 0444u) : members[i].mode);
      EXPECT_EQ(entry["data"].toString(), hex(members[i].data));
      offset += members[i].data.size();
    }
    // The disk member's time is compared with a fresh stat of the file, as the test never sets
    // that time itself.
    struct stat info;
    ASSERT_EQ(stat(QFile::encodeName(disk).constData(), &info), 0);
    const QJsonObject last = list.last().toObject();
    EXPECT_EQ(last["data"].toString(), hex(readAll(disk)));
    EXPECT_EQ(last["time"].toInteger(), qint64(info.st_mtime));
    if (form.version == 2)
    {
      EXPECT_EQ(last["mode"].toInt(), 0100640);
    }
    // After the loop the offset is where the disk member starts. Adding its 40000 bytes must reach
    // the end of the stream, so nothing may follow the last member.
    EXPECT_EQ(listing["streamSize"].toInt(), offset + 40000);
    if (form.version == 1)
    {
      // Each member counts 1040 twice, plus its size. Here 6 members with 110350 bytes in total
      // give 6240 + 110350 + 6240 = 122830; one percent in integer division is 1228, and with 13
      // more the estimate is 124071.
      qint64 e = 1040 * list.size();
      for (const QJsonValue &v : list)
        e += v.toObject()["size"].toInt() + 1040;
      EXPECT_EQ(listing["estimate"].toInteger(), e + e / 100 + 13);
    }
  }
}

TEST_F(PackageArchiveTest, ArchivesOfTheIndependentWriterReadBack)
{
  const QList<Member> members = sampleMembers();
  struct Case
  {
    const char *form;
    int version;
    QByteArray prefix;
    // Equals the length of the prefix, and is handed to open as the place where the archive
    // begins.
    int offset;
  };
  const Case cases[] = {
    {"1", 1, QByteArray(), 0},       {"plain", 1, QByteArray(), 0},       {"2", 2, QByteArray(), 0},
    {"2bz", 2, QByteArray(), 0},     {"2", 2, QByteArray(777, 'P'), 777}, {"plain", 1, QByteArray(99, 'Q'), 99},
    {"2bz", 2, QByteArray(1000, 'R'), 1000},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(std::string(c.form) + " at " + std::to_string(c.offset));
    QJsonObject spec = specOf(members);
    spec["prefix"] = hex(c.prefix);
    // Bytes after the archive must not disturb reading, so the reader cannot take the end of the
    // file for the end of the archive.
    spec["suffix"] = hex(QByteArray("trailing bytes after the archive"));
    const QString file = path("forged.kqq");
    forgeArchive(QLatin1String(c.form), file, spec);
    // isPackageArchive is given no offset, so it is asked only about files whose archive starts at
    // byte 0.
    EXPECT_TRUE(c.offset != 0 || PackageArchive::isPackageArchive(file));
    PackageArchive archive;
    archive.open(file, uint32_t(c.offset), PackageArchive::BuildNameIndex);
    EXPECT_EQ(archive.version(), c.version);
    expectMembers(archive, members, c.version == 1);
    // Reading backwards restarts the stream.
    EXPECT_EQ(archive.fileData(members[0].name), members[0].data);
    // Compares pointers: the lookup must return the very object held in files(), not an equal
    // copy.
    EXPECT_EQ(archive.findFile(members[2].name), archive.files()[2]);
  }

  // Behind a header of a subclass, both ways.
  HeaderArchive writer;
  for (const Member &m : members)
    writer.addData(m.data, QDateTime::fromSecsSinceEpoch(m.time), m.mode, m.name);
  writer.setVersion(2);
  writer.save(path("user.kqq"));
  EXPECT_TRUE(readAll(path("user.kqq")).startsWith("USERHDR!"));
  HeaderArchive reader;
  reader.open(path("user.kqq"));
  expectMembers(reader, members, false);
  // The plain class does not skip the user header and meets it where it expects the archive's own.
  EXPECT_EQ(errorOf([&] { PackageArchive().open(path("user.kqq")); }), "unsupported package file format");
  QJsonObject spec = specOf(members);
  // The forged prefix plays the part of the user header. The same reader is opened a second time,
  // and the size check in expectMembers shows that the members of the first archive are gone.
  spec["prefix"] = hex("USERHDR!");
  forgeArchive("1", path("user1.kqq"), spec);
  reader.open(path("user1.kqq"));
  expectMembers(reader, members, true);
}

TEST_F(PackageArchiveTest, EmptyArchivesAndEmptyMembers)
{
  for (int version : {1, 2})
  {
    PackageArchive archive;
    archive.setVersion(version);
    const QString file = path(QStringLiteral("empty%1.kqq").arg(version));
    archive.save(file);
    const QByteArray bytes = readAll(file);
    // The compressed stream starts after 12 bytes in version 1 and after 8 in version 2.
    const int header = version == 1 ? 12 : 8;
    // The whole decompressed content expected for an archive without members: 8 bytes in version
    // 1, the first four of them set below, or 20 zero bytes in version 2.
    QByteArray inner(version == 1 ? 8 : 20, '\0');
    if (version == 1)
      memcpy(inner.data(), "\xc8\xc3\x52\x41", 4);
    // uncompress reads this as the room available and overwrites it with the size produced, which
    // is why only out.left(length) is compared.
    uLongf length = 64;
    QByteArray out(64, '\0');
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef *>(out.data()), &length,
                         reinterpret_cast<const Bytef *>(bytes.constData() + header), uLong(bytes.size() - header)),
              Z_OK);
    EXPECT_EQ(out.left(int(length)), inner);
    archive.open(file);
    EXPECT_TRUE(archive.files().isEmpty());
    EXPECT_EQ(listArchive(file)["members"].toArray().size(), 0);
  }
  // Size-0 members share the next member's offset and read back empty.
  PackageArchive archive;
  archive.setVersion(2);
  archive.addData(QByteArray(), QDateTime::fromSecsSinceEpoch(5), 0644, QStringLiteral("a"));
  archive.addData(QByteArray("xyz"), QDateTime::fromSecsSinceEpoch(5), 0644, QStringLiteral("b"));
  // A null QString serves as an empty name. Version 2 stores it, and it compares equal to
  // QString() when listed.
  archive.addData(QByteArray(), QDateTime::fromSecsSinceEpoch(5), 0644, QString());
  archive.save(path("zero.kqq"));
  const QJsonArray list = listArchive(path("zero.kqq"))["members"].toArray();
  EXPECT_EQ(list[0].toObject()["offset"], list[1].toObject()["offset"]);
  EXPECT_EQ(list[2].toObject()["name"].toString(), QString());
  archive.open(path("zero.kqq"));
  EXPECT_TRUE(archive.fileData(archive.files()[0]).isEmpty());
  EXPECT_TRUE(archive.fileData(archive.files()[2]).isEmpty());
  EXPECT_EQ(archive.fileData(QStringLiteral("b")), QByteArray("xyz"));
}

TEST_F(PackageArchiveTest, NameLengthLimits)
{
  struct Case
  {
    int version;
    int length;
    bool saves;
  };
  // Each version is tried at its longest accepted name and one character beyond: 1023 and 1024 for
  // version 1, 65535 and 65536 for version 2.
  for (Case c : {Case{1, 1023, true}, Case{1, 1024, false}, Case{2, 65535, true}, Case{2, 65536, false}})
  {
    SCOPED_TRACE(c.length);
    PackageArchive archive;
    archive.setVersion(c.version);
    const QString name(c.length, QLatin1Char('n'));
    archive.addData(QByteArray("data"), QDateTime::fromSecsSinceEpoch(9), 0644, name);
    const QString file = path("long.kqq");
    // An earlier round leaves its archive under this name. Without the removal, the check that a
    // refused save creates no file would find that one.
    QFile::remove(file);
    const QString failure = errorOf([&] { archive.save(file); });
    if (!c.saves)
    {
      EXPECT_EQ(failure, "filename too long");
      EXPECT_FALSE(QFileInfo::exists(file));
      // Looks at the directory as a whole, so a partly written file under another name is noticed
      // as well.
      EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 0);
      continue;
    }
    EXPECT_EQ(failure, QString());
    EXPECT_EQ(listArchive(file)["members"].toArray()[0].toObject()["name"].toString(), name);
    archive.open(file);
    EXPECT_EQ(archive.files()[0]->name(), name);
    EXPECT_EQ(archive.fileData(archive.files()[0]), QByteArray("data"));
  }
}

TEST_F(PackageArchiveTest, CompressionLevels)
{
  struct Case
  {
    int algorithm;
    int level;
    const char *levels; // the zlib levels that reproduce the stream
    // The error text expected from save, or null where the save must succeed.
    const char *failure;
  };
  // With algorithm 0, level -1 must match zlib level 7 and 12 is cut down to 9. With algorithm 1,
  // level 0 is refused, while 12 and 1 must show up in the stream as "BZh9" and "BZh1".
  const Case cases[] = {
    {0, -1, "7", nullptr}, {0, 12, "9", nullptr}, {0, 0, "0", nullptr}, {0, 3, "3", nullptr},
    {1, 0, nullptr, "cannot initialise deflate"}, {1, 12, nullptr, nullptr}, {1, 1, nullptr, nullptr},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.level);
    PackageArchive archive;
    archive.setVersion(2);
    archive.setAlgorithm(c.algorithm);
    archive.addData(pseudoRandom(200000, 7), QDateTime::fromSecsSinceEpoch(9), 0644, QStringLiteral("m"));
    const QString file = path("level.kqq");
    QFile::remove(file);
    const QString failure = errorOf([&] { archive.save(file, c.level); });
    if (c.failure)
    {
      EXPECT_EQ(failure, c.failure);
      EXPECT_FALSE(QFileInfo::exists(file));
      EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 0);
      continue;
    }
    ASSERT_EQ(failure, QString());
    if (c.level == 0)
    {
      // Stored blocks: no smaller than the data, and the header's level field 0.
      const QByteArray bytes = readAll(file);
      EXPECT_GT(bytes.size(), 200000);
      // Byte 9 is the second byte of the zlib stream, after the 8 byte header of version 2; its
      // top two bits hold the level field.
      EXPECT_EQ((uint8_t(bytes[9]) >> 6), 0);
    }
    else if (c.levels)
    {
      // Different zlib levels can produce identical bytes, so the script may name several, and the
      // expected level only has to be among them.
      QStringList levels = QString::fromLatin1(runPython({testData("archive_tool.py"), "levels", file}))
                             .simplified()
                             .split(' ');
      EXPECT_TRUE(levels.contains(QLatin1String(c.levels))) << levels.join(' ').toStdString();
    }
    else
    {
      // bzip2 block size: the digit after "BZh".
      EXPECT_EQ(readAll(file).mid(8, 4), QByteArray("BZh") + char('0' + std::min(c.level, 9)));
    }
    archive.open(file);
    EXPECT_EQ(archive.fileData(QStringLiteral("m")), pseudoRandom(200000, 7));
  }
}

TEST_F(PackageArchiveTest, NameIndexDuplicatesAndRemoval)
{
  QJsonObject spec = specOf({{"dup", "first", 0644, 1}, {"other", "o", 0644, 1}, {"dup", "second", 0644, 1}});
  forgeArchive("2", path("dup.kqq"), spec);
  // Opened without the name index, a lookup finds the first of two equal names; with
  // BuildNameIndex, the last one wins. Code that turns the index on can therefore get other data
  // for the same name.
  PackageArchive plain(path("dup.kqq"));
  EXPECT_EQ(plain.fileData(QStringLiteral("dup")), QByteArray("first"));
  PackageArchive indexed;
  indexed.open(path("dup.kqq"), 0, PackageArchive::BuildNameIndex);
  EXPECT_EQ(indexed.fileData(QStringLiteral("dup")), QByteArray("second"));
  EXPECT_EQ(indexed.findFile(QStringLiteral("missing")), nullptr);
  // remove takes the first in archive order, from the index too.
  EXPECT_TRUE(indexed.remove(QStringLiteral("dup")));
  // "second" is still found because the call above removed the first "dup" in archive order, not
  // the one the index pointed to. The next removal takes the remaining one, and the index must
  // then no longer find the name.
  EXPECT_EQ(indexed.fileData(QStringLiteral("dup")), QByteArray("second"));
  EXPECT_TRUE(indexed.remove(QStringLiteral("dup")));
  EXPECT_EQ(indexed.findFile(QStringLiteral("dup")), nullptr);
  EXPECT_FALSE(indexed.remove(QStringLiteral("dup")));
  EXPECT_EQ(indexed.files().size(), 1);
}

TEST_F(PackageArchiveTest, WildcardsAndDescriptionMember)
{
  PackageArchive archive;
  const QDateTime t = QDateTime::fromSecsSinceEpoch(1);
  for (const char *name : {"a.txt", "dir/b.txt", "dir/sub/board_package.xml", "c.TXT", "x_package.xml"})
    archive.addData(QByteArray(name), t, 0644, QLatin1String(name));
  // Two names end in "_package.xml"; the one earlier in the archive is returned, even though it
  // lies in a subdirectory.
  EXPECT_EQ(archive.packageDescriptionFile()->name(), QStringLiteral("dir/sub/board_package.xml"));
  // Matches "a.txt" and "dir/b.txt": the star also runs across slashes, and case counts, so
  // "c.TXT" is left out.
  EXPECT_EQ(archive.findFilesMatching(QStringLiteral("*.txt")).size(), 2);
  EXPECT_EQ(archive.findFilesMatching(QStringLiteral("?.*")).size(), 2);
  EXPECT_EQ(archive.findFilesMatching(QStringLiteral("[ac].*")).size(), 2);
  // "dir/sub/board_package.xml" fits the pattern too, but the first match in archive order is
  // returned.
  EXPECT_EQ(archive.findFileMatching(QStringLiteral("dir/*"))->name(), QStringLiteral("dir/b.txt"));
  EXPECT_EQ(archive.findFileMatching(QStringLiteral("nothing*")), nullptr);
  PackageArchive none;
  EXPECT_EQ(none.packageDescriptionFile(), nullptr);
}

TEST_F(PackageArchiveTest, HeaderErrors)
{
  writeAll(path("junk"), QByteArray("this is not an archive at all"));
  writeAll(path("short"), QByteArray("\xb1\xc6"));
  QJsonObject spec = specOf(sampleMembers());
  spec["algorithm"] = 2;
  forgeArchive("2", path("alg2.kqq"), spec);
  spec["algorithm"] = 15;
  forgeArchive("2", path("alg15.kqq"), spec);
  // Taken out again so that the version is the only unsupported value in the next archive.
  spec.remove("algorithm");
  spec["version"] = 3;
  forgeArchive("2", path("v3.kqq"), spec);
  struct Case
  {
    QString file;
    QString message;
  };
  const Case cases[] = {
    {path("missing.kqq"), path("missing.kqq") + " does not exist"},
    {path("junk"), "unsupported package file format"},
    {path("short"), "unsupported package file format"},
    {path("v3.kqq"), "unsupported package file format"},
    {path("alg2.kqq"), "unsupported compression algorithm"},
    {path("alg15.kqq"), "unsupported compression algorithm"},
  };
  for (const Case &c : cases)
  {
    PackageArchive archive;
    // Gives open something to discard: after each of these failures, even for a file that does not
    // exist, the member list must be empty.
    archive.addData("x", QDateTime::fromSecsSinceEpoch(1), 0644, "kept?");
    EXPECT_EQ(errorOf([&] { archive.open(c.file); }), c.message);
    EXPECT_TRUE(archive.files().isEmpty());
  }
  // An archive that is recognised but uses an unsupported algorithm throws, whereas foreign
  // content or an absent file just yields false.
  EXPECT_EQ(errorOf([&] { PackageArchive::isPackageArchive(path("alg2.kqq")); }), "unsupported compression algorithm");
  EXPECT_FALSE(PackageArchive::isPackageArchive(path("junk")));
  EXPECT_FALSE(PackageArchive::isPackageArchive(path("missing.kqq")));
  PackageArchive archive;
  // The setters accept the unsupported numbers without complaint; it is save that rejects them,
  // and it must leave no file behind.
  archive.setVersion(3);
  EXPECT_EQ(errorOf([&] { archive.save(path("v.kqq")); }), "unsupported package file version");
  EXPECT_FALSE(QFileInfo::exists(path("v.kqq")));
  archive.setVersion(2);
  archive.setAlgorithm(2);
  EXPECT_EQ(errorOf([&] { archive.save(path("v.kqq")); }), "unsupported compression algorithm");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).filter("v.kqq").size(), 0);
}

TEST_F(PackageArchiveTest, ByteStreamEdges)
{
  // A zlib stream followed by other bytes: reading past its end fails.
  const QString file = path("stream.bin");
  {
    FILE *f = fopen(QFile::encodeName(file).constData(), "wb");
    ASSERT_NE(f, nullptr);
    PackageArchiveCompressedGzOutputFile out(f, 6);
    EXPECT_EQ(out.write("abc", 0), 0);
    EXPECT_EQ(out.write("hello", 5), 5);
    out.close();
  }
  QByteArray bytes = readAll(file);
  writeAll(file, bytes + QByteArray(5000, 'z'));
  FILE *f = fopen(QFile::encodeName(file).constData(), "rb");
  ASSERT_NE(f, nullptr);
  PackageArchiveCompressedGzInputFile in(f);
  char buffer[16];
  EXPECT_EQ(in.read(buffer, 0), 0);
  EXPECT_EQ(in.read(buffer, 3), 3);
  // Covers a seek to the current position, one back to the start and one back into the middle.
  // After the 5 bytes are read, seek(1) has to go backwards, and the next two bytes are "el".
  in.seek(3);
  EXPECT_EQ(in.position(), 3u);
  in.seek(0);
  EXPECT_EQ(in.position(), 0u);
  EXPECT_EQ(in.read(buffer, 5), 5);
  EXPECT_EQ(QByteArray(buffer, 5), QByteArray("hello"));
  in.seek(1);
  EXPECT_EQ(in.read(buffer, 2), 2);
  EXPECT_EQ(QByteArray(buffer, 2), QByteArray("el"));
  // The position is 3, so only "lo" is left of the stream. Asking for 5 bytes must fail instead of
  // returning 2 or running on into the 5000 bytes behind it.
  EXPECT_EQ(errorOf([&] { in.read(buffer, 5); }), "error reading stream");

  // Nothing written still makes a complete stream, for both compressions.
  for (int algorithm : {0, 1})
  {
    PackageArchive archive;
    archive.setVersion(2);
    archive.setAlgorithm(algorithm);
    archive.save(path("nothing.kqq"), 5);
    archive.open(path("nothing.kqq"));
    EXPECT_TRUE(archive.files().isEmpty());
  }
}

TEST_F(PackageArchiveTest, EveryTruncationAndRandomMutationEndsInAnError)
{
  QList<Member> members = sampleMembers();
  // Cuts the largest member from 70000 to 3000 bytes, because the loops below write and open a
  // file for every possible length.
  members[2].data = members[2].data.left(3000);
  struct Form
  {
    int version;
    int algorithm;
  };
  // A fixed seed makes the mutations the same on each run. All forms draw from this one generator,
  // so changing the order or number of rounds changes every later mutation.
  std::mt19937 generator(20261226);
  int failures = 0;
  int successes = 0;
  // Reads every member as well, since damage in the data may not show until after open has
  // succeeded. Each call raises exactly one of the two counters. Only HException is caught, so an
  // exception of another type ends the test as a failure.
  auto tryArchive = [&](const QString &file) {
    try
    {
      PackageArchive archive;
      archive.open(file, 0, PackageArchive::BuildNameIndex);
      for (PackageArchiveFile *member : archive.files())
        archive.fileData(member);
      ++successes;
    }
    catch (const HException &e)
    {
      EXPECT_GT(strlen(e.text()), 0u);
      ++failures;
    }
  };
  for (Form form : {Form{1, 0}, Form{2, 0}, Form{2, 1}})
  {
    PackageArchive archive;
    for (const Member &m : members)
      archive.addData(m.data, QDateTime::fromSecsSinceEpoch(m.time), m.mode, m.name);
    archive.setVersion(form.version);
    archive.setAlgorithm(form.algorithm);
    const QString file = path("small.kqq");
    archive.save(file);
    const QByteArray whole = readAll(file);
    const QString cut = path("cut.kqq");
    // Stops one byte short of the full file, so each length is a real truncation and must add
    // exactly one failure.
    for (int length = 0; length < whole.size(); ++length)
    {
      writeAll(cut, whole.left(length));
      const int before = failures;
      tryArchive(cut);
      EXPECT_EQ(failures, before + 1) << "length " << length;
    }
    // Mutations of the file as stored, and of the decompressed table
    // recompressed, so that counts, sizes and offsets take wild values.
    const int header = form.version == 1 ? 12 : 8;
    // Stays empty for algorithm 1, whose rounds then all mutate the file as stored.
    QByteArray inner;
    if (form.algorithm == 0)
    {
      inner.resize(1 << 20);
      uLongf length = uLongf(inner.size());
      ASSERT_EQ(uncompress(reinterpret_cast<Bytef *>(inner.data()), &length,
                           reinterpret_cast<const Bytef *>(whole.constData() + header), uLong(whole.size() - header)),
                Z_OK);
      inner.resize(int(length));
    }
    // No single round has an expected outcome: a change may hit an unimportant byte or write the
    // value already there. What counts is that each attempt ends in a full read or an HException.
    for (int round = 0; round < 1200; ++round)
    {
      // With algorithm 0, every odd round changes the decompressed bytes, so the damage gets past
      // the decompressor and reaches the code that interprets the content.
      const bool deep = form.algorithm == 0 && round % 2 == 1;
      QByteArray bytes = deep ? inner : whole;
      const int changes = 1 + int(generator() % 4);
      for (int c = 0; c < changes; ++c)
      {
        // Deep changes stay within the first 400 bytes, so they are not spent mostly on member
        // data. About one change in three writes 0xFF, which pushes numbers towards their largest
        // values.
        const int at = deep ? int(generator() % std::min<unsigned>(bytes.size(), 400))
                            : int(generator() % bytes.size());
        bytes[at] = generator() % 3 == 0 ? char(0xFF) : char(generator());
      }
      if (deep)
      {
        // compressBound gives the worst-case size, so compress2 has enough room even for bytes
        // that hardly compress.
        QByteArray packed(int(compressBound(uLong(bytes.size()))), '\0');
        uLongf length = uLongf(packed.size());
        compress2(reinterpret_cast<Bytef *>(packed.data()), &length, reinterpret_cast<const Bytef *>(bytes.constData()),
                  uLong(bytes.size()), 6);
        bytes = whole.left(header) + packed.left(int(length));
      }
      writeAll(cut, bytes);
      tryArchive(cut);
    }
  }
  // Empty archives too: every cut of one fails.
  for (Form form : {Form{1, 0}, Form{2, 0}, Form{2, 1}})
  {
    PackageArchive archive;
    archive.setVersion(form.version);
    archive.setAlgorithm(form.algorithm);
    archive.save(path("nothing.kqq"));
    const QByteArray whole = readAll(path("nothing.kqq"));
    for (int length = 0; length < whole.size(); ++length)
    {
      writeAll(path("cut.kqq"), whole.left(length));
      const int before = failures;
      tryArchive(path("cut.kqq"));
      EXPECT_EQ(failures, before + 1) << "empty, length " << length;
    }
  }
  // Makes sure that both outcomes really occurred; a reader that refused everything would pass the
  // truncation checks alone.
  EXPECT_GT(failures, 3000);
  EXPECT_GT(successes, 10);
}

TEST_F(PackageArchiveTest, FailedSaveLeavesTheOldArchiveAndNoTemporaryFile)
{
  const QString file = path("keep.kqq");
  {
    PackageArchive archive;
    archive.addData("old contents", QDateTime::fromSecsSinceEpoch(100), 0644, "old");
    archive.save(file);
  }
  const QByteArray before = readAll(file);
  // The archive being read is saved over with a member whose disk file is
  // gone: the save fails and the file being read stays as it was.
  PackageArchive archive(file);
  const QString disk = path("vanishing");
  writeAll(disk, "soon gone");
  // The member is added while the file exists, and its content is needed again at save. The error
  // names the member, not the path on disk.
  archive.addFile(disk, "vanishing");
  QFile::remove(disk);
  EXPECT_EQ(errorOf([&] { archive.save(file); }), "cannot read file vanishing");
  EXPECT_EQ(readAll(file), before);
  // Hidden files are listed too, so a temporary file with a leading dot would be seen.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.kqq"});
  EXPECT_EQ(archive.fileData("old"), QByteArray("old contents"));
  // A disk file that changed size after it was added would shift every
  // later member: refused.
  writeAll(disk, "grown much longer than it was");
  archive.remove("vanishing");
  PackageArchiveFile *member = archive.addFile(disk, "vanishing");
  // Stands for a file that had 3 bytes when it was added; it now holds 29, and save must notice
  // the difference.
  member->setSize(3);
  EXPECT_EQ(errorOf([&] { archive.save(file); }), "cannot write file");
  EXPECT_EQ(readAll(file), before);
  // Saving over the file being read succeeds and the members still read.
  archive.remove("vanishing");
  archive.addData("new", QDateTime::fromSecsSinceEpoch(100), 0644, "new");
  archive.save(file);
  // The archive object has just replaced the file it was reading from, and must still deliver a
  // member it did not hold in memory as added data.
  EXPECT_EQ(archive.fileData("old"), QByteArray("old contents"));
  PackageArchive reread(file);
  EXPECT_EQ(reread.files().size(), 2);
  EXPECT_EQ(reread.fileData("new"), QByteArray("new"));
  // "vanishing" is the source file written above, still on disk, not something left over from
  // saving.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"keep.kqq", "vanishing"}));
  // An unwritable directory: "cannot open output file".
  EXPECT_EQ(errorOf([&] { archive.save(path("no/such/dir/x.kqq")); }), "cannot open output file");
}

TEST_F(PackageArchiveTest, ExtractionModesTimesAndOverwrite)
{
  // The umask belongs to the whole process, so the old value is kept and restored at the end for
  // the tests that follow.
  const mode_t old = umask(022);
  PackageArchive archive;
  archive.addData("exe", QDateTime::fromSecsSinceEpoch(1234567890), 0100777, "bin/tool");
  archive.addData("ro", QDateTime::fromSecsSinceEpoch(1000000000), 0100444, "docs/readme");
  archive.addData("private", QDateTime::fromSecsSinceEpoch(1600000000), 0100600, "private");
  // Version 1 would reduce the modes to 0666 or 0444, and the modes are what this test is about.
  archive.setVersion(2);
  archive.save(path("x.kqq"));
  PackageArchive opened(path("x.kqq"));
  const QString out = path("out");
  opened.extractAll(out, false);
  struct Expect
  {
    const char *name;
    mode_t mode;
    time_t time;
  };
  // Expected modes are the stored permissions without the umask bits: 0777 with 022 masked becomes
  // 0755, while 0444 and 0600 lose nothing.
  for (Expect e : {Expect{"bin/tool", 0755, 1234567890}, Expect{"docs/readme", 0444, 1000000000},
                   Expect{"private", 0600, 1600000000}})
  {
    struct stat info;
    // lstat does not follow links, so a link in place of the file would fail the S_ISREG check.
    ASSERT_EQ(lstat(QFile::encodeName(out + "/" + e.name).constData(), &info), 0) << e.name;
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, e.mode) << e.name;
    EXPECT_EQ(info.st_mtime, e.time);
    EXPECT_EQ(info.st_atime, e.time);
  }
  // A second extraction without overwrite stops at the first member that already exists, here
  // "bin/tool".
  EXPECT_EQ(errorOf([&] { opened.extractAll(out, false); }), "cannot overwrite file " + out + "/bin/tool");
  writeAll(out + "/private", "changed");
  opened.extractFile(opened.findFile("private"), out, true);
  EXPECT_EQ(readAll(out + "/private"), QByteArray("private"));
  // extractFile places a member below a directory under its own name; extractFileTo takes the
  // complete target path, and the parent directories "elsewhere/new" are created on the way.
  opened.extractFileTo(opened.findFile("bin/tool"), path("elsewhere/new/name"), false);
  EXPECT_EQ(readAll(path("elsewhere/new/name")), QByteArray("exe"));
  umask(077);
  opened.extractFileTo(opened.findFile("bin/tool"), path("masked"), false);
  struct stat info;
  ASSERT_EQ(stat(QFile::encodeName(path("masked")).constData(), &info), 0);
  // The same 0777 member under umask 077 gives 0700, so the mask in force at the time of
  // extraction is the one that applies.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  umask(old);
  // Of the extracted files only "private" lies directly in this directory, so a count of 1 also
  // shows that no temporary file remains.
  EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(PackageArchiveTest, ExtractionRefusesUnsafeNamesAndLinks)
{
  const QString outside = path("outside");
  QDir().mkpath(outside);
  writeAll(outside + "/victim", "precious");
  const QString out = path("out");
  QDir().mkpath(out + "/real");
  // "link" leads to a directory outside the target and "final" to a file there, so writing through
  // either would change something under "outside".
  ASSERT_EQ(symlink(QFile::encodeName(outside).constData(), QFile::encodeName(out + "/link").constData()), 0);
  ASSERT_EQ(symlink(QFile::encodeName(outside + "/victim").constData(), QFile::encodeName(out + "/final").constData()),
            0);
  struct Case
  {
    QString name;
    QString message;
  };
  // The first six names are refused for their form alone: absolute, empty, containing "..", or
  // ending in a slash. The others look ordinary and fail on what is on disk, either a link as a
  // parent directory or a link as the final name.
  const Case cases[] = {
    {"/tmp/absolute", "unsafe file name in archive: /tmp/absolute"},
    {"", "unsafe file name in archive: "},
    {"../escape", "unsafe file name in archive: ../escape"},
    {"real/../../escape", "unsafe file name in archive: real/../../escape"},
    {"real/..", "unsafe file name in archive: real/.."},
    {"dir/", "unsafe file name in archive: dir/"},
    {"link/victim", "cannot create output file " + out + "/link/victim"},
    {"link/sub/new", "cannot create output file " + out + "/link/sub/new"},
    {"final", "cannot overwrite file " + out + "/final"},
  };
  for (const char *form : {"2", "1"})
    for (const Case &c : cases)
    {
      SCOPED_TRACE(c.name.toStdString());
      if (QString(form) == "1" && c.name.isEmpty())
        continue;
      forgeArchive(QLatin1String(form), path("evil.kqq"), specOf({{c.name, "owned", 0100777, 1}}));
      PackageArchive archive(path("evil.kqq"));
      EXPECT_EQ(errorOf([&] { archive.extractAll(out, false); }), c.message);
      EXPECT_EQ(readAll(outside + "/victim"), QByteArray("precious"));
      // For "link/sub/new" this also shows that no directory "sub" was made through the link
      // before the refusal.
      EXPECT_EQ(QDir(outside).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                QStringList{"victim"});
      EXPECT_EQ(QDir(out).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System),
                QStringList({"final", "link", "real"}));
      // Both "../escape" and "real/../../escape" would end up here, one level above the extraction
      // directory.
      EXPECT_FALSE(QFileInfo::exists(path("escape")));
    }
  // With overwrite, a link as the final name is replaced, not followed.
  forgeArchive("2", path("evil.kqq"), specOf({{"final", "replaced", 0100644, 1}}));
  PackageArchive archive(path("evil.kqq"));
  archive.extractAll(out, true);
  EXPECT_FALSE(QFileInfo(out + "/final").isSymLink());
  EXPECT_EQ(readAll(out + "/final"), QByteArray("replaced"));
  EXPECT_EQ(readAll(outside + "/victim"), QByteArray("precious"));
  // "./" components and repeated slashes stay inside and are allowed.
  forgeArchive("2", path("dots.kqq"), specOf({{"./real//x", "fine", 0100644, 1}}));
  PackageArchive dots(path("dots.kqq"));
  dots.extractAll(out, false);
  EXPECT_EQ(readAll(out + "/real/x"), QByteArray("fine"));
}
