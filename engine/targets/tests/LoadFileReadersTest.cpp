#include "HexLoadFile.h"
#include "IntelHexLoadFile.h"
#include "LoadFileFactory.h"
#include "LoadFileTestSupport.h"
#include "SRecordLoadFile.h"
#include "TIHexLoadFile.h"

#include <gtest/gtest.h>

#include <memory>

#include <QProcess>
#include <QStandardPaths>

using namespace lftest;

namespace {

QByteArray bytes(std::initializer_list<int> list)
{
  QByteArray out;
  for (int b : list)
    out.append(char(b));
  return out;
}

// One hand-written file and what reading it must give: either the blocks
// (and entry point) or the exact error text.
struct ReaderCase
{
  const char *what;
  const char *format;
  const char *text;
  std::vector<Block> blocks;
  const char *error;       // null: success expected
  int64_t entry = -1;      // -1: no entry point
};

void check(const ReaderCase &c)
{
  Scratch dir;
  QString path = dir.write("input", c.text);
  LoadFileFactory factory;
  std::unique_ptr<LoadFileInterface> file;
  std::string error = errorOf([&] { file.reset(factory.create(path, c.format)); });
  if (c.error)
  {
    EXPECT_EQ(error, c.error) << c.what;
    EXPECT_FALSE(file) << c.what;
    return;
  }
  ASSERT_EQ(error, "") << c.what;
  ASSERT_TRUE(file) << c.what;
  EXPECT_TRUE(file->hasAddresses()) << c.what;
  EXPECT_EQ(blocksOf(*file), c.blocks) << c.what << ": " << describe(blocksOf(*file));
  for (const LoadFileSectionInterface *s : file->sections().list())
    EXPECT_STREQ(s->name(), "") << c.what;
  if (c.entry < 0)
  {
    EXPECT_FALSE(file->hasEntryPoint()) << c.what;
  }
  else
  {
    EXPECT_TRUE(file->hasEntryPoint()) << c.what;
    EXPECT_EQ(file->entryPoint(), uint32_t(c.entry)) << c.what;
  }
  file->setLoadAddress(0x5000);
  EXPECT_EQ(blocksOf(*file), c.blocks) << c.what << ": a file with addresses ignores a load address";
}

} // namespace

TEST(SRecordLoadFile, Records)
{
  const ReaderCase cases[] = {
      {"S1 and S9", "srec", "S1071000010203DA08\nS9031000EC\n", {{0x1000, bytes({1, 2, 3, 0xDA})}}, nullptr, 0x1000},
      {"S0 header skipped", "srec", "S00600004844521B\nS10510000102E7\n", {{0x1000, bytes({1, 2})}}, nullptr},
      {"S2 and S8", "srec", "S206123456AABBF8\nS8041234565F\n", {{0x123456, bytes({0xAA, 0xBB})}}, nullptr, 0x123456},
      {"S3 and S7", "srec", "S307080000001122BD\nS70508000131C0\n", {{0x08000000, bytes({0x11, 0x22})}}, nullptr, 0x08000131},
      {"continuing records join", "srec", "S10510000102E7\nS10510020304E1\n", {{0x1000, bytes({1, 2, 3, 4})}}, nullptr},
      {"gap starts a section", "srec", "S10510000102E7\nS10510040304DF\n", {{0x1000, bytes({1, 2})}, {0x1004, bytes({3, 4})}}, nullptr},
      {"jump back gets a further section", "srec", "S10510040304DF\nS10510000102E7\n", {{0x1004, bytes({3, 4})}, {0x1000, bytes({1, 2})}}, nullptr},
      {"overlapping data keeps both", "srec", "S10510000102E7\nS10510010304E2\n", {{0x1000, bytes({1, 2})}, {0x1001, bytes({3, 4})}}, nullptr},
      {"S5 with the right count", "srec", "S10510000102E7\nS5030001FB\n", {{0x1000, bytes({1, 2})}}, nullptr},
      {"S5 with a wrong count", "srec", "S10510000102E7\nS5030002FA\n", {}, "incorrect data record count : line 2"},
      {"bad checksum on line 1", "srec", "S10510000102E8\n", {}, "invalid checksum : line 1"},
      {"lower-case digits", "srec", "S1051000aabb85\n", {{0x1000, bytes({0xAA, 0xBB})}}, nullptr},
      {"CRLF line ends", "srec", "S10510000102E7\r\nS9031000EC\r\n", {{0x1000, bytes({1, 2})}}, nullptr, 0x1000},
      {"no termination needed; S4 reads no field", "srec", "S10510000102E7\nS403FC\n", {{0x1000, bytes({1, 2})}}, nullptr},
      {"S6 with the right count", "srec", "S10510000102E7\nS604000001FA\n", {{0x1000, bytes({1, 2})}}, nullptr},
      {"S6 with a wrong count", "srec", "S10510000102E7\nS604000002F9\n", {}, "incorrect data record count : line 2"},
      {"S6 whose count is short", "srec", "S10510000102E7\nS6030001\n", {}, "invalid ASCII encoded byte : line 2"},
      {"missing S", "srec", "S10510000102E7\n10510000102E7\n", {}, "no leading 'S' character : line 2"},
      {"blank lines at the end", "srec", "S10510000102E7\nS9031000EC\n\n \r\n\n", {{0x1000, bytes({1, 2})}}, nullptr, 0x1000},
      {"blank line before a record", "srec", "S10510000102E7\n\n\nS10510020304E1\n", {}, "no leading 'S' character : line 2"},
      {"truncated record", "srec", "S10510000102\n", {}, "invalid ASCII encoded byte : line 1"},
      {"odd digit count", "srec", "S1051000010\n", {}, "invalid ASCII encoded byte : line 1"},
      {"non-hex digit", "srec", "S105100G0102E7\n", {}, "invalid ASCII encoded byte : line 1"},
      {"count shorter than the address", "srec", "S1021000ED\n", {}, "invalid ASCII encoded byte : line 1"},
      {"data past the top of the address space", "srec", "S307FFFFFFFF0102F9\n", {}, "data beyond the end of the address space : line 1"},
      {"data up to the top", "srec", "S307FFFFFFFE0102FA\n", {{0xFFFFFFFEu, bytes({1, 2})}}, nullptr},
      {"empty file", "srec", "", {}, nullptr},
  };
  for (const ReaderCase &c : cases)
    check(c);
}

TEST(IntelHexLoadFile, Records)
{
  const ReaderCase cases[] = {
      {"data and end", "ihex", ":0410000001020304E2\n:00000001FF\n", {{0x1000, bytes({1, 2, 3, 4})}}, nullptr},
      {"extended linear address", "ihex", ":020000040800F2\n:020000001122CB\n:00000001FF\n", {{0x08000000, bytes({0x11, 0x22})}}, nullptr},
      {"extended segment address", "ihex", ":020000021000EC\n:020010001122BB\n:00000001FF\n", {{0x10010, bytes({0x11, 0x22})}}, nullptr},
      {"segment addresses wrap within the segment", "ihex",
       ":020000021000EC\n:10FFF800000102030405060708090A0B0C0D0E0F81\n:00000001FF\n",
       {{0x1FFF8, bytes({0, 1, 2, 3, 4, 5, 6, 7})}, {0x10000, bytes({8, 9, 10, 11, 12, 13, 14, 15})}}, nullptr},
      {"linear addresses run on", "ihex", ":020000040001F9\n:10FFF800000102030405060708090A0B0C0D0E0F81\n:00000001FF\n",
       {{0x1FFF8, bytes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})}}, nullptr},
      {"blank lines before the end record", "ihex", ":0410000001020304E2\n\n\n", {}, "invalid end of file in hex file : line 4"},
      {"both bases add", "ihex", ":020000040001F9\n:020000020010EC\n:020000001122CB\n:00000001FF\n", {{0x10100, bytes({0x11, 0x22})}}, nullptr},
      {"start linear address", "ihex", ":0400000508000131BD\n:00000001FF\n", {}, nullptr, 0x08000131},
      {"start segment address", "ihex", ":040000030000100EDB\n:00000001FF\n", {}, nullptr, 0x0000100E},
      {"start segment address is CS:IP", "ihex", ":040000032000017167\n:00000001FF\n", {}, nullptr, 0x00020171},
      {"continuing records join", "ihex", ":021000000102EB\n:021002000304E5\n:00000001FF\n", {{0x1000, bytes({1, 2, 3, 4})}}, nullptr},
      {"no end record", "ihex", ":0410000001020304E2\n", {}, "invalid end of file in hex file : line 2"},
      {"empty file", "ihex", "", {}, "invalid end of file in hex file : line 1"},
      {"after the end nothing is read", "ihex", ":00000001FF\ngarbage\n:zz\n", {}, nullptr},
      {"missing colon", "ihex", "0410000001020304E2\n", {}, "missing record mark in hex file : line 1"},
      {"bad checksum", "ihex", ":020000040800F2\n:0410000001020304E3\n", {}, "invalid checksum : line 2"},
      {"bad checksum on the end record", "ihex", ":00000001FE\n", {}, "invalid checksum : line 1"},
      {"truncated record", "ihex", ":0410000001020304\n:00000001FF\n", {}, "invalid ASCII encoded byte : line 1"},
      {"odd digits", "ihex", ":041000000102030\n", {}, "invalid ASCII encoded byte : line 1"},
      {"lower case", "ihex", ":02100000aabb89\n:00000001ff\n", {{0x1000, bytes({0xAA, 0xBB})}}, nullptr},
      {"CRLF", "ihex", ":0410000001020304E2\r\n:00000001FF\r\n", {{0x1000, bytes({1, 2, 3, 4})}}, nullptr},
      {"unknown types read no field", "ihex", ":00000006FA\n:0410000001020304E2\n:00000001FF\n", {{0x1000, bytes({1, 2, 3, 4})}}, nullptr},
      {"data wrapping the address space", "ihex", ":02000004FFFFFC\n:02FFFF00AABB9B\n:00000001FF\n", {}, "data beyond the end of the address space : line 2"},
  };
  for (const ReaderCase &c : cases)
    check(c);
}

TEST(TIHexLoadFile, Lines)
{
  const ReaderCase cases[] = {
      {"address and data", "tihex", "@F000\n01 02 03\nq\n", {{0xF000, bytes({1, 2, 3})}}, nullptr},
      {"a continuing address joins", "tihex", "@F000\n01 02 03\n@F003\n04\nq\n", {{0xF000, bytes({1, 2, 3, 4})}}, nullptr},
      {"data lines follow each other", "tihex", "@1000\n01 02\n03 04 \nq\n", {{0x1000, bytes({1, 2, 3, 4})}}, nullptr},
      {"a new address starts a section", "tihex", "@1000\n01\n@2000\n02\nq\n", {{0x1000, bytes({1})}, {0x2000, bytes({2})}}, nullptr},
      {"address starts at 0", "tihex", "AA BB\nq\n", {{0, bytes({0xAA, 0xBB})}}, nullptr},
      {"eight-digit address, lower case", "tihex", "@0800abcd\nff\nq\n", {{0x0800ABCD, bytes({0xFF})}}, nullptr},
      {"separators are not checked", "tihex", "@10\n01x02\nq\n", {{0x10, bytes({1, 2})}}, nullptr},
      {"CRLF", "tihex", "@10\r\n01 02 03\r\n01 02 03 \r\nq\r\n", {{0x10, bytes({1, 2, 3, 1, 2, 3})}}, nullptr},
      {"a long line comes in chunks", "tihex",
       "@0\n00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D\nq\n",
       {{0, bytes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29})}},
       nullptr},
      {"nothing after q is read", "tihex", "@10\n01\nq\nzz\n", {{0x10, bytes({1})}}, nullptr},
      {"no q", "tihex", "@F000\n01 02 03\n", {}, "unexpected end of file : line 3"},
      {"empty file", "tihex", "", {}, "unexpected end of file : line 1"},
      {"odd digit", "tihex", "@10\n01 0\nq\n", {}, "invalid ASCII encoded byte : line 2"},
      {"non-hex data", "tihex", "@10\nGG\nq\n", {}, "invalid ASCII encoded byte : line 2"},
      {"non-hex address", "tihex", "@10G0\n01\nq\n", {}, "invalid address : line 1"},
      {"address of nine digits", "tihex", "@123456789\n01\nq\n", {}, "invalid address : line 1"},
      {"address without digits", "tihex", "@\n01\nq\n", {}, "invalid address : line 1"},
      {"data past the top", "tihex", "@FFFFFFFF\n01 02\nq\n", {}, "data beyond the end of the address space : line 2"},
  };
  for (const ReaderCase &c : cases)
    check(c);
}

TEST(HexLoadFile, Lines)
{
  const ReaderCase cases[] = {
      {"one line", "hex", "00001000 AA BB\n", {{0x1000, bytes({0xAA, 0xBB})}}, nullptr},
      {"lines that continue join", "hex", "00001000 AA BB\n00001002 CC\n", {{0x1000, bytes({0xAA, 0xBB, 0xCC})}}, nullptr},
      {"a gap starts a section", "hex", "08000000 01\n20000000 02\n", {{0x08000000, bytes({1})}, {0x20000000, bytes({2})}}, nullptr},
      {"lower case, no final newline", "hex", "0800abcd aa bb", {{0x0800ABCD, bytes({0xAA, 0xBB})}}, nullptr},
      {"CRLF", "hex", "00001000 AA BB\r\n", {{0x1000, bytes({0xAA, 0xBB})}}, nullptr},
      {"sixteen bytes", "hex", "00000010 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n",
       {{0x10, bytes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})}}, nullptr},
      {"empty file", "hex", "", {}, nullptr},
      {"dash as separator", "hex", "00001000 AA-BB\n", {}, "invalid seperator : line 1"},
      {"short line", "hex", "00001000 AA\n0010\n", {}, "invalid address : line 2"},
      {"blank line between lines", "hex", "00001000 AA\n\n00001001 BB\n", {}, "invalid address : line 2"},
      {"blank lines at the end", "hex", "00001000 AA\n\n\n", {{0x1000, bytes({0xAA})}}, nullptr},
      {"bad address digit", "hex", "0000100X AA\n", {}, "invalid ASCII encoded byte : line 1"},
      {"odd digits", "hex", "00001000 A\n00001000 AA\n", {}, "invalid ASCII encoded byte : line 1"},
      {"data past the top", "hex", "FFFFFFFF AA BB\n", {}, "data beyond the end of the address space : line 1"},
  };
  for (const ReaderCase &c : cases)
    check(c);
}

// objcopy's own files: the entry point read back is the start address it was
// given, whichever start record objcopy chose for it.
TEST(IntelHexLoadFile, StartAddressesWrittenByObjcopy)
{
  const QString objcopy = QStandardPaths::findExecutable(QStringLiteral("objcopy"));
  if (objcopy.isEmpty())
    GTEST_SKIP() << "objcopy is not installed";
  Scratch dir;
  const QString image = dir.write("image.bin", "abcdefgh");
  for (uint32_t start : {0x171u, 0xFFFFu, 0x10000u, 0x10171u, 0x8FFFEu, 0xFFFFFu, 0x100000u, 0x08000131u})
  {
    const QString hex = dir.path(QStringLiteral("image_%1.hex").arg(start, 0, 16));
    QProcess p;
    p.start(objcopy, {"-I", "binary", "-O", "ihex", "--set-start", QStringLiteral("0x%1").arg(start, 0, 16), image, hex});
    ASSERT_TRUE(p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        << p.readAllStandardError().toStdString();
    LoadFileFactory factory;
    std::unique_ptr<LoadFileInterface> file(factory.create(hex, "ihex"));
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->hasEntryPoint()) << std::hex << start;
    EXPECT_EQ(file->entryPoint(), start) << std::hex << start;
  }
}

TEST(TextLoadFiles, MissingFileNamesThePath)
{
  Scratch dir;
  QString missing = dir.path("absent.hex");
  LoadFileFactory factory;
  for (const char *format : {"ihex", "srec", "tihex", "hex"})
    EXPECT_EQ(errorOf([&] { delete factory.create(missing, format); }), "cannot open " + missing.toStdString()) << format;
}
