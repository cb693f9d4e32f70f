#include "BinaryBuffer.h"
#include "HexBuffer.h"
#include "IntelHexBuffer.h"
#include "LoadFileFactory.h"
#include "LoadFileTestSupport.h"
#include "SRecordBuffer.h"
#include "TIHexBuffer.h"
#include "TekHexBuffer.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace lftest;

namespace {

// A run of bytes given to a writer: setAddress(address), then putByte for
// each byte.
struct ByteRun
{
  uint32_t address;
  QByteArray bytes;
};

QByteArray counting(int from, int count)
{
  QByteArray out;
  for (int i = 0; i < count; ++i)
    out.append(char(from + i));
  return out;
}

void feed(CodeBuffer &w, const std::vector<ByteRun> &runs, uint32_t entry)
{
  for (const ByteRun &r : runs)
  {
    w.setAddress(r.address);
    for (char c : r.bytes)
      w.putByte((unsigned char)c);
  }
  w.finish(entry);
}

QByteArray writeWith(const char *key, const QString &path, const std::vector<ByteRun> &runs, uint32_t entry = 0)
{
  std::unique_ptr<CodeBuffer> w;
  if (key == std::string("tek"))
    w.reset(new TekHexBuffer(path));
  else
    w.reset(createCodeBuffer(key, path));
  if (!w)
    throw HException(std::string("no writer for ") + key);
  feed(*w, runs, entry);
  w.reset();
  return readAll(path);
}

// Runs the test body inside a temporary working directory, so that a short
// relative output path can be used.
class InScratchDirectory : public testing::Test
{
protected:
  void SetUp() override
  {
    char buffer[4096];
    ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
    previous = buffer;
    ASSERT_EQ(chdir(QFile::encodeName(dir.path("")).constData()), 0);
  }
  void TearDown() override { ASSERT_EQ(chdir(previous.c_str()), 0); }
  Scratch dir;
  std::string previous;
};

} // namespace

TEST_F(InScratchDirectory, ExactRecords)
{
  struct Case
  {
    const char *what;
    const char *key;
    const char *path;
    std::vector<ByteRun> runs;
    uint32_t entry;
    const char *expected;
  } cases[] = {
      {"S-record header for a five-character path, S1 data, S9 entry", "srec", "a.s19", {{0x1000, counting(1, 2)}}, 0x0131,
       "S006612E7331398D\nS10510000102E7\nS9030131CA\n"},
      {"S3 from 0xFFFFFF, S2 at 0xFFFFFE", "srec", "a.s19", {{0xFFFFFF, counting(1, 1)}, {0xFFFFFE, counting(1, 1)}}, 0,
       "S006612E7331398D\nS30600FFFFFF01FB\nS205FFFFFE01FD\nS9030000FC\n"},
      {"S1 up to 0xFFFF, S2 from 0x10000", "srec", "a.s19", {{0xFFFF, counting(1, 1)}, {0x10004, counting(1, 1)}}, 0,
       "S006612E7331398D\nS104FFFF01FC\nS20501000401F4\nS9030000FC\n"},
      {"setting the address that follows continues the record", "srec", "a.s19", {{0xFFFF, counting(1, 1)}, {0x10000, counting(1, 1)}}, 0,
       "S006612E7331398D\nS105FFFF0101FA\nS9030000FC\n"},
      {"Intel hex never spans 64 KiB", "hex", "a.hex", {{0xFFF8, counting(0, 20)}}, 0,
       ":08FFF8000001020304050607E5\n:020000040001F9\n:0C00000008090A0B0C0D0E0F1011121352\n:00000001FF\n"},
      {"Intel hex records of 16 bytes", "hex", "a.hex", {{0x100, counting(0, 17)}}, 0,
       ":10010000000102030405060708090A0B0C0D0E0F77\n:0101100010DE\n:00000001FF\n"},
      {"Intel hex: nothing written", "hex", "a.hex", {}, 0, ":00000001FF\n"},
      {"hex listing", "lst", "a.lst", {{0x08000000, counting(0xA0, 3)}, {0x08000010, counting(1, 1)}}, 0,
       "08000000 A0 A1 A2\n08000010 01\n"},
      {"no record runs past the top of the address space", "lst", "a.lst", {{0xFFFFFFFFu, counting(1, 2)}}, 0,
       "FFFFFFFF 01\n00000000 02\n"},
      {"TI-TXT above 64 KiB, records that follow write one @ line", "txt", "a.txt", {{0x10000, counting(0, 18)}}, 0,
       "@10000\n00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n10 11\nq\n"},
      {"TI-TXT: a jump writes a new @ line", "txt", "a.txt", {{0xF000, counting(1, 2)}, {0xF100, counting(3, 1)}}, 0,
       "@F000\n01 02\n@F100\n03\nq\n"},
      {"TI-TXT keeps addresses above 1 MiB", "txt", "a.txt", {{0x08000000, counting(1, 1)}}, 0, "@8000000\n01\nq\n"},
      {"Extended Tektronix", "tek", "a.tek", {{0x1000, counting(1, 3)}}, 0, "%1061241000010203\n%0781010\n"},
      {"Extended Tektronix, long address and entry", "tek", "a.tek", {{0x08000000, counting(0xAB, 1)}}, 0x08000131,
       "%0F63978000000AB\n%0D82978000131\n"},
  };
  for (const Case &c : cases)
  {
    QByteArray got = writeWith(c.key, c.path, c.runs, c.entry);
    EXPECT_EQ(got.toStdString(), c.expected) << c.what;
  }
}

TEST(BinaryBuffer, Images)
{
  Scratch dir;
  struct Case
  {
    const char *what;
    std::vector<ByteRun> runs;
    QByteArray expected;
  } cases[] = {
      {"bytes at 0x1000..0x1003", {{0x1000, counting(1, 4)}}, QByteArray(0x1000, 0) + counting(1, 4)},
      {"one byte at 0x1002", {{0x1002, counting(7, 1)}}, QByteArray(0x1000, 0) + QByteArray(2, char(0xFF)) + counting(7, 1)},
      {"nothing written", {}, QByteArray()},
      {"from 0, out of order", {{4, counting(5, 2)}, {0, counting(1, 2)}}, counting(1, 2) + QByteArray(2, char(0xFF)) + counting(5, 2)},
      {"pages apart", {{0x10, counting(1, 1)}, {0x3000, counting(2, 1)}},
       QByteArray(0x10, char(0xFF)) + counting(1, 1) + QByteArray(0xFEF, char(0xFF)) + QByteArray(0x2000, 0) + counting(2, 1)},
  };
  for (const Case &c : cases)
  {
    QByteArray got = writeWith("bin", dir.path("out.bin"), c.runs);
    EXPECT_EQ(got.size(), c.expected.size()) << c.what;
    EXPECT_TRUE(got == c.expected) << c.what;
  }
}

TEST(CodeBuffer, FactoryKeysAndUnopenablePath)
{
  Scratch dir;
  for (const char *key : {"hex", "lst", "srec", "bin", "txt"})
  {
    std::unique_ptr<CodeBuffer> w(createCodeBuffer(key, dir.path(QString("k.") + key)));
    EXPECT_TRUE(w && w->good()) << key;
  }
  EXPECT_EQ(createCodeBuffer("tek", dir.path("k.tek")), nullptr);
  EXPECT_EQ(createCodeBuffer("elf", dir.path("k.elf")), nullptr);
  // A path in a missing folder: nothing is written and nothing is thrown.
  QString bad = dir.path("no/such/folder/out.hex");
  std::unique_ptr<CodeBuffer> w(createCodeBuffer("hex", bad));
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->good());
  feed(*w, {{0x100, counting(0, 40)}}, 0);
  EXPECT_FALSE(QFile::exists(bad));
}

// Every writer's output reads back with the matching reader to the same
// blocks (records that continue each other join again).
TEST(ImageWriters, RoundTrip)
{
  Scratch dir;
  const std::vector<ByteRun> runs = {
      {0x0800FFF0, randomBytes(100, 1)},
      {0x08020000, randomBytes(17, 2)},
      {0x20000000, randomBytes(1, 3)},
      {0x00000010, randomBytes(33, 4)},
      {0x00FFFFF0, randomBytes(40, 5)},
  };
  std::vector<Block> expected;
  for (const ByteRun &r : runs)
    expected.push_back({r.address, r.bytes});
  struct Case
  {
    const char *key, *format;
    bool entry;
  } cases[] = {{"hex", "ihex", false}, {"srec", "srec", true}, {"lst", "hex", false}, {"txt", "tihex", false}};
  LoadFileFactory factory;
  for (const Case &c : cases)
  {
    QString path = dir.path(QString("round.") + c.key);
    writeWith(c.key, path, runs, 0x0131);
    std::unique_ptr<LoadFileInterface> file;
    std::string error = errorOf([&] { file.reset(factory.create(path, c.format)); });
    ASSERT_EQ(error, "") << c.key;
    EXPECT_EQ(blocksOf(*file), expected) << c.key << ": " << describe(blocksOf(*file));
    EXPECT_EQ(file->hasEntryPoint(), c.entry) << c.key;
    if (c.entry)
    {
      EXPECT_EQ(file->entryPoint(), 0x0131u);
    }
  }
}

// srec_cat must accept what the writers produce and read the same bytes: the
// output converted back to a binary image from the lowest address matches.
TEST(ImageWriters, AcceptedBySrecCat)
{
  QString sc = tool("srec_cat");
  ASSERT_FALSE(sc.isEmpty()) << "srec_cat (Debian package srecord) is not installed";
  Scratch dir;
  const uint32_t base = 0x0800FF00;
  const std::vector<ByteRun> runs = {
      {base, randomBytes(600, 11)},
      {base + 0x1000, randomBytes(70, 12)},
      {base + 0x2345, randomBytes(5, 13)},
  };
  QByteArray image(0x2345 + 5, 0);
  for (const ByteRun &r : runs)
    image.replace(int(r.address - base), r.bytes.size(), r.bytes);
  QSet<QString> known;
  for (const QString &line : QString::fromUtf8(readAll(QString(MORVALEN_TEST_DATA) + "/srec_cat_known_differences.txt")).split('\n'))
  {
    QStringList parts = line.split(" | ");
    if (!line.startsWith('#') && parts.size() == 3)
      known.insert(parts[0] + "|" + parts[1]);
  }
  ASSERT_EQ(known.size(), 2);
  struct Case
  {
    const char *key, *input;
  } cases[] = {{"hex", "-intel"}, {"srec", "-motorola"}, {"txt", "-ti-txt"}, {"tek", "-tektronix-extended"}};
  for (const Case &c : cases)
  {
    QString path = dir.path(QString("accepted.") + c.key);
    writeWith(c.key, path, runs);
    QByteArray out, err;
    int status = run(sc, {path, c.input, "-offset", "-" + QString::number(base), "-o", "-", "-binary"}, &out, &err);
    EXPECT_EQ(status, 0) << c.key << ": " << err.toStdString();
    EXPECT_TRUE(out == image) << c.key << ": " << out.size() << " bytes, " << err.toStdString();
    // Anything srec_cat remarks on must be a known, intended difference.
    // srec_cat wraps long remarks onto indented lines.
    QString remarks = QString::fromLocal8Bit(err).replace(QRegularExpression("\n\\s+"), " ");
    for (const QString &line : remarks.split('\n', Qt::SkipEmptyParts))
    {
      QString remark = line.section(": ", 3);
      EXPECT_TRUE(known.contains(QString(c.key) + "|" + remark)) << c.key << ": srec_cat says " << line.toStdString();
    }
  }

  // The binary writer's image starts at address 0.
  QString path = dir.path("accepted.bin");
  writeWith("bin", path, {{0x100, randomBytes(300, 14)}});
  QByteArray out, err;
  ASSERT_EQ(run(sc, {path, "-binary", "-crop", "0x100", "0x22C", "-offset", "-0x100", "-o", "-", "-binary"}, &out, &err), 0)
      << err.toStdString();
  EXPECT_TRUE(out == randomBytes(300, 14));
}

// The S0 count byte holds at most 255: a longer output path is cut so that
// the header stays a valid record.
TEST_F(InScratchDirectory, SRecordHeaderOfALongPath)
{
  QString folder = QString(60, 'd');
  QString relative;
  for (int i = 0; i < 5; ++i)
  {
    relative += folder + QString::number(i) + "/";
    ASSERT_TRUE(QDir().mkpath(relative));
  }
  relative += "image.s19";
  ASSERT_GT(relative.size(), 254);
  QByteArray text = writeWith("srec", relative, {{0x1000, counting(1, 2)}});
  QByteArray header = text.left(text.indexOf('\n'));
  ASSERT_EQ(header.size(), 2 + 2 + 2 * 254 + 2);
  EXPECT_EQ(header.left(4), "S0FF");
  EXPECT_EQ(QByteArray::fromHex(header.mid(4, 2 * 254)), relative.toUtf8().left(254));
  unsigned sum = 0xFF;
  for (char c : relative.toUtf8().left(254))
    sum += (unsigned char)c;
  EXPECT_EQ(header.right(2).toUInt(nullptr, 16), (~sum) & 0xFF);

  LoadFileFactory factory;
  std::unique_ptr<LoadFileInterface> file;
  ASSERT_EQ(errorOf([&] { file.reset(factory.create(relative, "srec")); }), "");
  EXPECT_EQ(blocksOf(*file), (std::vector<Block>{{0x1000, counting(1, 2)}}));
}

// A byte at 0xFFFFFFFF makes a 4 GiB image: the walk must end right after
// that address.  The image goes through a pipe and only its length and last
// bytes are kept.
TEST(BinaryBuffer, ImageUpToTheTopAddress)
{
  Scratch dir;
  QString fifo = dir.path("image.fifo");
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  uint64_t total = 0;
  unsigned char tail[2] = {0, 0};
  std::thread reader([&] {
    int fd = open(QFile::encodeName(fifo).constData(), O_RDONLY);
    if (fd < 0)
      return;
    static unsigned char buffer[1 << 16];
    for (;;)
    {
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0)
        break;
      if (n >= 2)
      {
        tail[0] = buffer[n - 2];
        tail[1] = buffer[n - 1];
      }
      total += uint64_t(n);
    }
    close(fd);
  });
  {
    BinaryBuffer w(fifo);
    w.setAddress(0xFFFFFFFFu);
    w.putByte(0x42);
    w.finish(0);
  }
  reader.join();
  EXPECT_EQ(total, 0x100000000ull);
  EXPECT_EQ(tail[0], 0xFF) << "the unwritten byte before it in its page";
  EXPECT_EQ(tail[1], 0x42);
}
