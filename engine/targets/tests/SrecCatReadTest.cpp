// Images written by srec_cat and by the cross toolchain's objcopy must read
// back to exactly the bytes they were made from.
#include "BinaryLoadFile.h"
#include "LoadFileFactory.h"
#include "LoadFileTestSupport.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace lftest;

namespace {

QString srecCat()
{
  QString p = tool("srec_cat");
  if (p.isEmpty())
    ADD_FAILURE() << "srec_cat (Debian package srecord) is not installed";
  return p;
}

std::unique_ptr<LoadFileInterface> load(const QString &path, const char *format)
{
  LoadFileFactory factory;
  return std::unique_ptr<LoadFileInterface>(factory.create(path, format));
}

} // namespace

// srec_cat converts one block of data placed at an address into each text
// format; each reader must give one section with the very bytes.
TEST(SrecCatImages, ReadBackExactly)
{
  QString sc = srecCat();
  ASSERT_FALSE(sc.isEmpty());
  struct Case
  {
    const char *what;
    QStringList outputOptions;
    const char *format;
    uint32_t address;
    int size;
  } cases[] = {
      {"Intel hex across 64 KiB boundaries", {"-intel"}, "ihex", 0x0800FFF0, 140000},
      {"Intel hex 16-byte records", {"-intel", "-output-block-size=16"}, "ihex", 0x20000000, 3000},
      {"Intel hex below 64 KiB", {"-intel"}, "ihex", 0x100, 777},
      {"Intel hex segmented", {"-intel", "-address-length=3"}, "ihex", 0x12340, 70000},
      {"S19", {"-motorola", "-address-length=2"}, "srec", 0x1000, 5000},
      {"S28", {"-motorola", "-address-length=3"}, "srec", 0x100000, 5000},
      {"S37", {"-motorola", "-address-length=4"}, "srec", 0x08000000, 70000},
      {"S37 with long records", {"-motorola", "-address-length=4", "-output-block-size=250"}, "srec", 0x08000000, 4000},
      {"TI-TXT", {"-ti-txt"}, "tihex", 0xC000, 9000},
      {"TI-TXT above 1 MiB", {"-ti-txt"}, "tihex", 0x08000000, 9000},
  };
  Scratch dir;
  int n = 0;
  for (const Case &c : cases)
  {
    QByteArray data = randomBytes(c.size, 100 + n);
    QString bin = dir.write(QString("in%1.bin").arg(n), data);
    QString out = dir.path(QString("out%1").arg(n));
    QStringList args = {bin, "-binary", "-offset", QString::number(c.address), "-o", out};
    args += c.outputOptions;
    QByteArray err;
    ASSERT_EQ(run(sc, args, nullptr, &err), 0) << c.what << ": " << err.toStdString();
    std::unique_ptr<LoadFileInterface> file;
    std::string error = errorOf([&] { file = load(out, c.format); });
    ASSERT_EQ(error, "") << c.what;
    EXPECT_EQ(blocksOf(*file), (std::vector<Block>{{c.address, data}})) << c.what << ": " << describe(blocksOf(*file));
    ++n;
  }
}

// Past 65,535 data records srec_cat ends with an S6 count; its files read
// the same with blank lines added at the end, and a wrong count is refused.
TEST(SrecCatImages, CountRecordsAndTrailingBlankLines)
{
  QString sc = srecCat();
  ASSERT_FALSE(sc.isEmpty());
  Scratch dir;
  struct Case
  {
    int size;
    const char *countRecord;
  } cases[] = {{1200000, "S6"}, {4000, "S5"}};
  int n = 0;
  for (const Case &c : cases)
  {
    QByteArray data = randomBytes(c.size, 7 + n);
    QString bin = dir.write(QString("count%1.bin").arg(n), data);
    QString out = dir.path(QString("count%1.srec").arg(n++));
    ASSERT_EQ(run(sc, {bin, "-binary", "-offset", "0x08000000", "-o", out, "-motorola", "-address-length=4",
                       "-output-block-size=16"}),
              0);
    QByteArray text = readAll(out);
    ASSERT_TRUE(text.contains("\n" + QByteArray(c.countRecord))) << c.countRecord;
    for (const QByteArray &tail : {QByteArray(), QByteArray("\n"), QByteArray("\r\n  \n\n")})
    {
      QString path = dir.write("tail.srec", text + tail);
      std::unique_ptr<LoadFileInterface> file;
      ASSERT_EQ(errorOf([&] { file = load(path, "srec"); }), "") << c.countRecord;
      EXPECT_EQ(blocksOf(*file), (std::vector<Block>{{0x08000000, data}})) << c.countRecord;
    }
    // One record fewer than the count says.
    const int record = text.indexOf("\nS3") + 1;
    QByteArray shorter = text;
    shorter.remove(record, text.indexOf('\n', record) + 1 - record);
    QString path = dir.write("short.srec", shorter);
    EXPECT_EQ(errorOf([&] { load(path, "srec"); }).rfind("incorrect data record count : line ", 0), 0u) << c.countRecord;
  }
}

// Intel hex segment addresses wrap within their 64 KiB segment, as srec_cat
// reads them: 16 bytes at segment 0x1000, offset 0xFFF8.
TEST(SrecCatImages, SegmentAddressesWrapLikeSrecCat)
{
  QString sc = srecCat();
  ASSERT_FALSE(sc.isEmpty());
  Scratch dir;
  QString hex = dir.write("segment.hex", ":020000021000EC\n:10FFF800000102030405060708090A0B0C0D0E0F81\n:00000001FF\n");
  QString srec = dir.path("segment.srec");
  ASSERT_EQ(run(sc, {hex, "-intel", "-o", srec, "-motorola", "-address-length=4"}), 0);
  auto ours = load(hex, "ihex");
  auto theirs = load(srec, "srec");
  auto sorted = [](std::vector<Block> b) {
    std::sort(b.begin(), b.end(), [](const Block &x, const Block &y) { return x.address < y.address; });
    return b;
  };
  EXPECT_EQ(sorted(blocksOf(*ours)), sorted(blocksOf(*theirs))) << describe(blocksOf(*theirs));
  EXPECT_EQ(ours->sections().at(1)->address(), 0x10000u);
}

// srec_cat with several blocks and an execution start address.
TEST(SrecCatImages, BlocksAndStartAddress)
{
  QString sc = srecCat();
  ASSERT_FALSE(sc.isEmpty());
  Scratch dir;
  QByteArray a = randomBytes(300, 1), b = randomBytes(200, 2);
  QString fa = dir.write("a.bin", a), fb = dir.write("b.bin", b);
  struct Case
  {
    QStringList options;
    const char *format;
    bool entry;
  } cases[] = {
      {{"-intel"}, "ihex", true},
      {{"-motorola", "-address-length=4"}, "srec", true},
      {{"-ti-txt"}, "tihex", false},
  };
  int n = 0;
  for (const Case &c : cases)
  {
    QString out = dir.path(QString("blocks%1").arg(n++));
    QStringList args = {fa, "-binary", "-offset", "0x08000000", fb, "-binary", "-offset", "0x08004000",
                        "-execution-start-address=0x08000131", "-o", out};
    args += c.options;
    QByteArray err;
    ASSERT_EQ(run(sc, args, nullptr, &err), 0) << err.toStdString();
    auto file = load(out, c.format);
    EXPECT_EQ(blocksOf(*file), (std::vector<Block>{{0x08000000, a}, {0x08004000, b}})) << c.format;
    EXPECT_EQ(file->hasEntryPoint(), c.entry) << c.format;
    if (c.entry)
    {
      EXPECT_EQ(file->entryPoint(), 0x08000131u) << c.format;
    }
  }
}

// The fixture program, converted by objcopy: the text formats must give the
// bytes of objcopy's own binary image and the ELF header's entry point.
TEST(FixtureProgram, ObjcopyImagesAgree)
{
  for (const char *name : {"blink.elf", "blink.hex", "blink.srec", "blink.bin"})
    ASSERT_TRUE(QFileInfo::exists(fixture(name)))
        << fixture(name).toStdString() << " was not built: arm-none-eabi-gcc and arm-none-eabi-objcopy are needed";
  QString readelf = tool("arm-none-eabi-readelf");
  ASSERT_FALSE(readelf.isEmpty()) << "arm-none-eabi-readelf is not installed";
  QByteArray header;
  ASSERT_EQ(run(readelf, {"-h", fixture("blink.elf")}, &header), 0);
  QRegularExpressionMatch m = QRegularExpression("Entry point address:\\s+0x([0-9a-fA-F]+)").match(QString::fromLatin1(header));
  ASSERT_TRUE(m.hasMatch());
  uint32_t entry = m.captured(1).toUInt(nullptr, 16);

  QByteArray image = readAll(fixture("blink.bin"));
  ASSERT_GT(image.size(), 0x1000);
  for (const char *format : {"ihex", "srec"})
  {
    auto file = load(fixture(format == std::string("ihex") ? "blink.hex" : "blink.srec"), format);
    EXPECT_TRUE(file->hasEntryPoint()) << format;
    EXPECT_EQ(file->entryPoint(), entry) << format;
    // The program has a gap before its calibration block.
    EXPECT_GE(file->sections().count(), 2) << format << describe(blocksOf(*file));
    file->makeContiguous(0x00);
    EXPECT_EQ(blocksOf(*file), (std::vector<Block>{{0x08000000, image}})) << format;
  }

  BinaryLoadFile bin(fixture("blink.bin"));
  bin.setLoadAddress(0x08000000);
  EXPECT_EQ(blocksOf(bin), (std::vector<Block>{{0x08000000, image}}));
}

// srec_cat's reading of the fixture's hex file, written back as TI-TXT and as
// S-records, must give the same blocks as the hex file itself.
TEST(FixtureProgram, SrecCatConversionsAgree)
{
  QString sc = srecCat();
  ASSERT_FALSE(sc.isEmpty());
  ASSERT_TRUE(QFileInfo::exists(fixture("blink.hex"))) << "fixture program not built";
  auto reference = load(fixture("blink.hex"), "ihex");
  std::vector<Block> expected = blocksOf(*reference);
  Scratch dir;
  struct Case
  {
    QStringList options;
    const char *format;
  } cases[] = {{{"-ti-txt"}, "tihex"}, {{"-motorola", "-address-length=4"}, "srec"}, {{"-intel", "-output-block-size=16"}, "ihex"}};
  int n = 0;
  for (const Case &c : cases)
  {
    QString out = dir.path(QString("conv%1").arg(n++));
    QStringList args = {fixture("blink.hex"), "-intel", "-o", out};
    args += c.options;
    ASSERT_EQ(run(sc, args), 0);
    auto file = load(out, c.format);
    EXPECT_EQ(blocksOf(*file), expected) << c.format << ": " << describe(blocksOf(*file));
  }
}

// srec_cat's binary image of the fixture, loaded at the program's base, is
// the hex file made contiguous with zero fill.
TEST(FixtureProgram, SrecCatBinaryImage)
{
  QString sc = srecCat();
  ASSERT_FALSE(sc.isEmpty());
  ASSERT_TRUE(QFileInfo::exists(fixture("blink.hex"))) << "fixture program not built";
  Scratch dir;
  QString out = dir.path("blink-srec_cat.bin");
  ASSERT_EQ(run(sc, {fixture("blink.hex"), "-intel", "-offset", "-0x08000000", "-o", out, "-binary"}), 0);
  auto hex = load(fixture("blink.hex"), "ihex");
  hex->makeContiguous(0x00);
  auto bin = load(out, "bin");
  EXPECT_FALSE(bin->hasAddresses());
  bin->setLoadAddress(0x08000000);
  EXPECT_EQ(blocksOf(*bin), blocksOf(*hex));
}
