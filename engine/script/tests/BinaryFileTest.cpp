// The byte image: loading, peeks and pokes, ranges, CRC-32, resizing, saving.
#include "HostObjectTestSupport.h"

#include "BinaryFileESClass.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

class BinaryFile : public ScriptFixture
{
protected:
  void SetUp() override
  {
    ScriptFixture::SetUp();
    ASSERT_TRUE(dir.isValid());
    binaryFile.initialise(context.get());
    QByteArray bytes;
    for (int i = 1; i <= 16; i++)
      bytes.append(char(i));
    writeBytes(path("16.bin"), bytes);
  }

  QString path(const char *name) const { return dir.path() + QLatin1Char('/') + QString::fromUtf8(name); }
  QString q(const char *name) const { return quoted(path(name)); }

  QTemporaryDir dir;
  BinaryFileESClass binaryFile;
};

TEST_F(BinaryFile, PeeksPokesAndRanges)
{
  ASSERT_EQ(run(QStringLiteral("BinaryFile.load(%1)").arg(q("16.bin"))), QStringLiteral("true"));
  const ProgramCase cases[] = {
    {"BinaryFile.length()", "16"},
    {"BinaryFile.peekUint32(0).toString(16)", "4030201"},
    {"BinaryFile.peekUint32(0, true).toString(16)", "4030201"},
    {"BinaryFile.peekUint32(0, false).toString(16)", "1020304"},
    {"BinaryFile.peekUint32(12).toString(16)", "100f0e0d"},
    {"typeof BinaryFile.peekUint32(13)", "undefined"},
    {"typeof BinaryFile.peekUint32(0xFFFFFFFE)", "undefined"},
    {"BinaryFile.pokeUint32(13, 1)", "false"},
    {"BinaryFile.peekBytes(12, 4).join(',')", "13,14,15,16"},
    {"BinaryFile.peekBytes(14, 10).join(',')", "15,16"},
    {"typeof BinaryFile.peekBytes(16, 1)", "undefined"},
    {"typeof BinaryFile.peekBytes(0, 0)", "undefined"},
    {"BinaryFile.pokeUint32(0, 0x11223344, false)", "true"},
    {"BinaryFile.peekBytes(0, 4).join(',')", "17,34,51,68"},
    {"BinaryFile.pokeUint32(0, 0x11223344)", "true"},
    {"BinaryFile.peekBytes(0, 4).join(',')", "68,51,34,17"},
    {"BinaryFile.pokeBytes(14, [0xAA, 0xBB, 0xCC])", "true"},
    {"BinaryFile.length() + ':' + BinaryFile.peekBytes(13, 8).join(',')", "16:14,170,187"},
    {"BinaryFile.pokeBytes(16, [1])", "false"},
    {"BinaryFile.pokeBytes(0, [])", "false"},
    {"BinaryFile.pokeBytes(0, 7)", "error: Error: array argument expected"},
    {"typeof BinaryFile.crc32(16, 1) + ' ' + typeof BinaryFile.crc32(0, 0)", "undefined undefined"},
    {"BinaryFile.noSuchMethod", "undefined"},
  };
  for (const ProgramCase &c : cases)
    EXPECT_EQ(run(QString::fromLatin1(c.source)), QString::fromLatin1(c.expected)) << c.source;
}

TEST_F(BinaryFile, Crc32AndResize)
{
  writeBytes(path("check.bin"), "123456789");
  ASSERT_EQ(run(QStringLiteral("BinaryFile.load(%1)").arg(q("check.bin"))), QStringLiteral("true"));
  EXPECT_EQ(run(QStringLiteral("BinaryFile.crc32(0, BinaryFile.length()).toString(16)")), QStringLiteral("fc891918"));
  EXPECT_EQ(run(QStringLiteral("BinaryFile.crc32(0, 1000).toString(16)")), QStringLiteral("fc891918"));

  ASSERT_EQ(run(QStringLiteral("BinaryFile.load(%1)").arg(q("16.bin"))), QStringLiteral("true"));
  EXPECT_EQ(run(QStringLiteral("typeof BinaryFile.resize(20)")), QStringLiteral("undefined"));
  EXPECT_EQ(run(QStringLiteral("BinaryFile.length() + ':' + BinaryFile.peekBytes(14, 6).join(',')")), QStringLiteral("20:15,16,255,255,255,255"));
  EXPECT_EQ(run(QStringLiteral("BinaryFile.resize(22, 0x107); BinaryFile.peekBytes(19, 3).join(',')")), QStringLiteral("255,7,7"));
  EXPECT_EQ(run(QStringLiteral("BinaryFile.resize(8); BinaryFile.length()")), QStringLiteral("8"));
  EXPECT_EQ(run(QStringLiteral("BinaryFile.save(%1)").arg(q("8.bin"))), QStringLiteral("true"));
  EXPECT_EQ(fileBytes(path("8.bin")), QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08"));
  // Growing again fills after the bytes that remain.
  EXPECT_EQ(run(QStringLiteral("BinaryFile.resize(10, 0); BinaryFile.peekBytes(6, 4).join(',')")), QStringLiteral("7,8,0,0"));
}

TEST_F(BinaryFile, SaveWithoutAnImageAndFailedLoads)
{
  writeBytes(path("keep.bin"), "keep");
  EXPECT_EQ(run(QStringLiteral("BinaryFile.save(%1)").arg(q("keep.bin"))), path("keep.bin"));
  EXPECT_EQ(run(QStringLiteral("BinaryFile.saveRange(%1, 0, 4)").arg(q("keep.bin"))), path("keep.bin"));
  EXPECT_EQ(fileBytes(path("keep.bin")), QByteArray("keep"));

  ASSERT_EQ(run(QStringLiteral("BinaryFile.load(%1)").arg(q("16.bin"))), QStringLiteral("true"));
  EXPECT_EQ(run(QStringLiteral("BinaryFile.load(%1)").arg(q("missing.bin"))), QStringLiteral("false"));
  EXPECT_EQ(run(QStringLiteral("BinaryFile.length()")), QStringLiteral("0"));
  EXPECT_EQ(run(QStringLiteral("BinaryFile.save(%1)").arg(q("keep.bin"))), path("keep.bin"));
  EXPECT_EQ(fileBytes(path("keep.bin")), QByteArray("keep"));
  EXPECT_EQ(run(QStringLiteral("BinaryFile.load(%1)").arg(quoted(dir.path()))), QStringLiteral("false"));
}

// A file that holds fewer bytes than its status says (a kernel attribute file
// reports a page): load gives false and keeps only the bytes that were read.
TEST_F(BinaryFile, ShortLoadKeepsOnlyTheBytesRead)
{
  const QString special = QStringLiteral("/sys/devices/system/cpu/online");
  struct stat status;
  if (stat(special.toLocal8Bit().constData(), &status) != 0 || status.st_size == 0)
    GTEST_SKIP() << "no kernel attribute file with a reported size";
  const QByteArray contents = fileBytes(special);
  ASSERT_LT(contents.size(), status.st_size);
  EXPECT_EQ(run(QStringLiteral("BinaryFile.load(%1)").arg(quoted(special))), QStringLiteral("false"));
  EXPECT_EQ(run(QStringLiteral("BinaryFile.length()")), QString::number(contents.size()));
  EXPECT_EQ(run(QStringLiteral("BinaryFile.save(%1)").arg(q("copy.bin"))), QStringLiteral("true"));
  EXPECT_EQ(fileBytes(path("copy.bin")), contents);
}

TEST_F(BinaryFile, LargeFilesLoadWhole)
{
  QByteArray bytes(3 * 1024 * 1024 + 5, '\0');
  for (int i = 0; i < bytes.size(); i++)
    bytes[i] = char((i * 7) ^ (i >> 9));
  writeBytes(path("large.bin"), bytes);
  EXPECT_EQ(run(QStringLiteral("BinaryFile.load(%1) + ' ' + BinaryFile.length()").arg(q("large.bin"))),
            QStringLiteral("true ") + QString::number(bytes.size()));
  EXPECT_EQ(run(QStringLiteral("BinaryFile.save(%1)").arg(q("large-copy.bin"))), QStringLiteral("true"));
  EXPECT_EQ(fileBytes(path("large-copy.bin")), bytes);
}

TEST_F(BinaryFile, SavedWordsReadByOdAndNewFilesByTheUmask)
{
  ASSERT_EQ(run(QStringLiteral("BinaryFile.resize(8, 0); BinaryFile.pokeUint32(0, 0xCAFEF00D, false); BinaryFile.pokeUint32(4, 0x01020304)")),
            QStringLiteral("true"));
  const QString saved = path("words.bin");
  ASSERT_EQ(run(QStringLiteral("BinaryFile.save(%1)").arg(quoted(saved))), QStringLiteral("true"));
  auto od = [&](const char *endian) {
    return QString::fromLatin1(toolOutput(QStringLiteral("od"), {QStringLiteral("-An"), QStringLiteral("-tx4"),
                                                                 QStringLiteral("--endian=") + QLatin1String(endian), saved}))
        .simplified();
  };
  EXPECT_EQ(od("big").section(QLatin1Char(' '), 0, 0), QStringLiteral("cafef00d"));
  EXPECT_EQ(od("little").section(QLatin1Char(' '), 1, 1), QStringLiteral("01020304"));
  // A new file gets the mode the umask leaves, as other programs make them.
  struct stat status;
  ASSERT_EQ(stat(QFile::encodeName(saved).constData(), &status), 0);
  const mode_t mask = umask(022);
  umask(mask);
  EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);

  // saveRange writes the bytes from the offset, at most to the end.
  EXPECT_EQ(run(QStringLiteral("BinaryFile.saveRange(%1, 4, 100)").arg(q("tail.bin"))), QStringLiteral("true"));
  EXPECT_EQ(fileBytes(path("tail.bin")), QByteArray("\x04\x03\x02\x01"));
  EXPECT_EQ(run(QStringLiteral("BinaryFile.saveRange(%1, 1, 2)").arg(q("mid.bin"))), QStringLiteral("true"));
  EXPECT_EQ(fileBytes(path("mid.bin")), QByteArray("\xfe\xf0"));
  EXPECT_EQ(run(QStringLiteral("BinaryFile.saveRange(%1, 8, 2)").arg(q("none.bin"))), path("none.bin"));
  EXPECT_FALSE(QFileInfo::exists(path("none.bin")));
  EXPECT_EQ(run(QStringLiteral("BinaryFile.save(%1)").arg(q("no/dir/x.bin"))), QStringLiteral("false"));
  if (QFileInfo::exists(QStringLiteral("/dev/full")))
    EXPECT_EQ(run(QStringLiteral("BinaryFile.save('/dev/full')")), QStringLiteral("false"));
}

TEST_F(BinaryFile, NewFilesFollowTheUmask)
{
  ASSERT_EQ(run(QStringLiteral("BinaryFile.resize(4, 0)")), QStringLiteral("undefined"));
  const struct {
    mode_t mask, expected;
  } masks[] = {{022, 0644}, {077, 0600}, {002, 0664}};
  for (const auto &m : masks) {
    const mode_t saved = umask(m.mask);
    const QString file = path("mode.bin");
    QFile::remove(file);
    EXPECT_EQ(run(QStringLiteral("BinaryFile.save(%1)").arg(quoted(file))), QStringLiteral("true"));
    umask(saved);
    struct stat status;
    ASSERT_EQ(stat(QFile::encodeName(file).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, m.expected) << std::oct << m.mask;
  }
}

// A save that fails (here past the file-size limit, as on a full disk) onto
// the file the image came from leaves that file whole.
TEST_F(BinaryFile, AFailedSaveKeepsTheOldFile)
{
  const QByteArray old(600, 'o');
  writeBytes(path("image.bin"), old);
  ASSERT_EQ(run(QStringLiteral("BinaryFile.load(%1) + ' ' + BinaryFile.resize(2000, 0x55)").arg(q("image.bin"))),
            QStringLiteral("true undefined"));
  {
    FileSizeLimit limit(1000);
    EXPECT_EQ(run(QStringLiteral("BinaryFile.save(%1)").arg(q("image.bin"))), QStringLiteral("false"));
    EXPECT_EQ(fileBytes(path("image.bin")), old);
    EXPECT_EQ(run(QStringLiteral("BinaryFile.saveRange(%1, 0, 1500)").arg(q("image.bin"))), QStringLiteral("false"));
    EXPECT_EQ(fileBytes(path("image.bin")), old);
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({QStringLiteral("16.bin"), QStringLiteral("image.bin")}));
  EXPECT_EQ(run(QStringLiteral("BinaryFile.save(%1)").arg(q("image.bin"))), QStringLiteral("true"));
  EXPECT_EQ(fileBytes(path("image.bin")), old + QByteArray(1400, 0x55));
}

// Devices and FIFOs have no end to load to: load gives false, without
// waiting for a FIFO's writer; a save writes to them and leaves them be.
TEST_F(BinaryFile, DevicesAndFifos)
{
  const QString fifo = path("pipe");
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  for (const QString &name : {QStringLiteral("/dev/zero"), fifo}) {
    EXPECT_EQ(run(QStringLiteral("BinaryFile.load(%1) + ' ' + BinaryFile.length()").arg(quoted(name))), QStringLiteral("false 0"))
        << name.toStdString();
  }
  ASSERT_EQ(run(QStringLiteral("BinaryFile.load(%1)").arg(q("16.bin"))), QStringLiteral("true"));
  EXPECT_EQ(run(QStringLiteral("BinaryFile.save(%1)").arg(quoted(fifo))), QStringLiteral("false"));
  EXPECT_EQ(run(QStringLiteral("BinaryFile.save('/dev/null')")), QStringLiteral("true"));
  struct stat status;
  ASSERT_EQ(stat(QFile::encodeName(fifo).constData(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
  ASSERT_EQ(stat("/dev/null", &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));
}

} // namespace
