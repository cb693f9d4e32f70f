// The memory mix-in: typed accesses in both byte orders, chunking, fills,
// strings, comparisons and the accessible ranges.
#include "LoadFileTestSupport.h"
#include "TargetTestSupport.h"

#include "HException.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ttest;

namespace {

using lftest::errorOf;

QByteArray bytes(std::initializer_list<int> values)
{
  QByteArray out;
  for (int v : values)
    out.append(char(v));
  return out;
}

} // namespace

TEST(TargetMemory, TypedAccessesInBothByteOrders)
{
  struct Case
  {
    bool bigEndian;
    QByteArray u16, u32, word, value3;
  } cases[] = {
      {false, bytes({0x34, 0x12}), bytes({0x44, 0x33, 0x22, 0x11}), bytes({0x88, 0x77, 0x66, 0x55}),
       bytes({0xCC, 0xBB, 0xAA})},
      {true, bytes({0x12, 0x34}), bytes({0x11, 0x22, 0x33, 0x44}), bytes({0x55, 0x66, 0x77, 0x88}),
       bytes({0xAA, 0xBB, 0xCC})},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bigEndian ? "big-endian" : "little-endian");
    FakeMemory m(0x1000, 0x100, c.bigEndian, 4);
    EXPECT_EQ(m.isBigEndian(), c.bigEndian);
    m.pokeUint16(0x1000, 0x1234);
    EXPECT_EQ(m.at(0x1000, 2), c.u16);
    EXPECT_EQ(m.peekUint16(0x1000), 0x1234u);
    m.pokeUint32(0x1010, 0x11223344);
    EXPECT_EQ(m.at(0x1010, 4), c.u32);
    EXPECT_EQ(m.peekUint32(0x1010), 0x11223344u);
    m.pokeWord(0x1020, 0x55667788);
    EXPECT_EQ(m.at(0x1020, 4), c.word);
    EXPECT_EQ(m.peekWord(0x1020), 0x55667788u);
    m.pokeValue(0x1030, 3, 0xAABBCC);
    EXPECT_EQ(m.at(0x1030, 3), c.value3);
    EXPECT_EQ(m.peekValue(0x1030, 3), 0xAABBCCu);
    m.pokeUint8(0x1040, 0x1FF);
    EXPECT_EQ(m.peekUint8(0x1040), 0xFFu);
    // A 16-byte value: the 64-bit value in its low bytes.
    m.pokeValue(0x1050, 16, 0x0102030405060708ull);
    EXPECT_EQ(m.peekValue(0x1050, 16), 0x0102030405060708ull);
    // fillUint32 writes the value in target order at each word.
    m.fillUint32(0x1080, 3, 0x11223344);
    for (int i = 0; i < 3; i++)
      EXPECT_EQ(m.at(0x1080 + 4 * i, 4), c.u32);
    m.fillUint16(0x10A0, 2, 0x1234);
    EXPECT_EQ(m.at(0x10A0, 4), c.u16 + c.u16);
    const uint16_t halves[] = {0x1234, 0xABCD};
    m.writeUint16s(0x10C0, 2, halves);
    uint16_t back16[2] = {};
    ASSERT_TRUE(m.readUint16s(0x10C0, 2, back16));
    EXPECT_EQ(back16[1], 0xABCD);
    const uint32_t words[] = {0xDEADBEEF, 0x01020304};
    m.writeUint32s(0x10D0, 2, words);
    uint32_t back32[2] = {};
    ASSERT_TRUE(m.readUint32s(0x10D0, 2, back32));
    EXPECT_EQ(back32[0], 0xDEADBEEFu);
    EXPECT_EQ(back32[1], 0x01020304u);
  }
}

TEST(TargetMemory, BlockOperationsAreChunked)
{
  FakeMemory m(0, 0x2000);
  std::vector<uint32_t> words(200, 7);
  m.writeUint32s(0, 200, words.data());
  EXPECT_EQ(m.log, (QStringList{"w 0 256", "w 100 256", "w 200 256", "w 300 32"}));
  m.log.clear();
  std::vector<uint16_t> halves(300);
  ASSERT_TRUE(m.readUint16s(0, 300, halves.data()));
  EXPECT_EQ(m.log, (QStringList{"r 0 256", "r 100 256", "r 200 88"}));
  m.log.clear();
  m.fillBytes(0x100, 600, 0xAB);
  EXPECT_EQ(m.log, (QStringList{"w 100 256", "w 200 256", "w 300 88"}));
  EXPECT_EQ(m.at(0x100, 600), QByteArray(600, char(0xAB)));
  m.log.clear();
  m.fillUint16(0x400, 200, 0x55AA);
  EXPECT_EQ(m.log, (QStringList{"w 400 256", "w 500 144"}));
  m.log.clear();
  EXPECT_TRUE(m.TargetMemoryInterface::verifyBytes(0x100, 2100, reinterpret_cast<const unsigned char *>(m.at(0x100, 2100).constData())));
  EXPECT_EQ(m.log, (QStringList{"r 100 1024", "r 500 1024", "r 900 52"}));
  m.log.clear();
  EXPECT_TRUE(m.TargetMemoryInterface::verifyBytes(0x100, 0, nullptr));
  EXPECT_TRUE(m.log.isEmpty()) << "a comparison of nothing read something";
  QByteArray other = m.at(0x100, 2100);
  other[1500] = char(other[1500] ^ 1);
  EXPECT_FALSE(m.TargetMemoryInterface::verifyBytes(0x100, 2100, reinterpret_cast<const unsigned char *>(other.constData())));
  EXPECT_EQ(m.log.size(), 2) << "the comparison went on after the first different block";
}

TEST(TargetMemory, ReadStringStopsAtZeroOrLength)
{
  FakeMemory m(0, 0x400);
  const QByteArray text("Target text \xE9", 13);
  std::copy(text.begin(), text.end(), m.bytes.begin());
  EXPECT_EQ(m.readString(0, 100), QString::fromLatin1(text));
  m.log.clear();
  std::fill(m.bytes.begin(), m.bytes.end(), 'x');
  EXPECT_EQ(m.readString(0, 150), QString(150, QLatin1Char('x')));
  EXPECT_EQ(m.log, (QStringList{"r 0 64", "r 40 64", "r 80 22"}));
  m.bytes[0] = 0;
  EXPECT_EQ(m.readString(0, 10), QString());
}

TEST(TargetMemory, FailedReadsRaiseAnErrorNamingTheAddress)
{
  FakeMemory m(0x20000000, 0x100);
  m.unreadable.insert(0x20000010);
  EXPECT_EQ(errorOf([&] { m.peekUint8(0x20000010); }), "cannot read target memory at 0x20000010");
  EXPECT_EQ(errorOf([&] { m.peekUint16(0x2000000F); }), "cannot read target memory at 0x2000000f");
  EXPECT_EQ(errorOf([&] { m.peekUint32(0x2000000D); }), "cannot read target memory at 0x2000000d");
  EXPECT_EQ(errorOf([&] { m.peekWord(0x20000010); }), "cannot read target memory at 0x20000010");
  EXPECT_EQ(errorOf([&] { m.peekValue(0x20000010, 2); }), "cannot read target memory at 0x20000010");
  // A string is read up to its NUL however near the unreadable byte; one
  // that runs into it fails, naming where it starts and where memory ends.
  EXPECT_EQ(errorOf([&] { m.readString(0x20000010, 40); }), "cannot read target memory at 0x20000010");
  std::fill(m.bytes.begin(), m.bytes.begin() + 0x10, 'a');
  m.bytes[0x0F] = 0;
  EXPECT_EQ(m.readString(0x20000000, 40), QString(15, QLatin1Char('a')));
  m.bytes[0x0F] = 'a';
  EXPECT_EQ(errorOf([&] { m.readString(0x20000000, 40); }),
            "the string at 0x20000000 is not terminated before the end of readable memory at 0x20000010");
  EXPECT_EQ(errorOf([&] { m.peekUint32(0x30000000); }), "cannot read target memory at 0x30000000");
  // Block reads report the failure; the values before the failed block stay.
  std::vector<uint32_t> words(80, 0);
  FakeMemory big(0x20000000, 0x200);
  big.bytes.assign(0x200, 0x22);
  big.unreadable.insert(0x20000100);
  EXPECT_FALSE(big.readUint32s(0x20000000, 80, words.data()));
  EXPECT_EQ(words[63], 0x22222222u);
  EXPECT_EQ(words[64], 0u);
}

TEST(TargetMemory, AccessibleRangesAndDefaults)
{
  FakeMemory m(0, 0x100, false, 4);
  EXPECT_FALSE(m.isAccessible(0, 4)) << "an empty list holds nothing";
  m.accessibleRanges().addRange(0x1000, 0x1FFF, false);
  m.accessibleRanges().addRange(0x2000, 0x2FFF, 1, false);
  EXPECT_TRUE(m.isAccessible(0x1000, 0x1000));
  EXPECT_TRUE(m.isAccessible(0x1FFF, 1));
  EXPECT_FALSE(m.isAccessible(0x1FF0, 0x20)) << "a range across two accessible ranges";
  EXPECT_FALSE(m.isAccessible(0x0FFF, 2));
  EXPECT_FALSE(m.isAccessible(0x3000, 1));
  EXPECT_EQ(m.readableLength(0x1800), 0x800u);
  EXPECT_EQ(m.readableLength(0x3000), 0u);
  EXPECT_EQ(m.hexDigitCount(), 8);
  // The base erase reports the range; with no out-arguments it does nothing.
  TargetMemoryInterface &base = m;
  unsigned a = 0, n = 0;
  base.TargetMemoryInterface::erase(0x1234, 0x56, &a, &n);
  EXPECT_EQ(a, 0x1234u);
  EXPECT_EQ(n, 0x56u);
  base.TargetMemoryInterface::erase(0x1234, 0x56, nullptr, nullptr);
  EXPECT_TRUE(m.canErase() && m.canEraseAll() && m.canLock() && m.canLockAll() && m.canUnlock() &&
              m.canUnlockAll() && m.canVerify());
  EXPECT_FALSE(base.TargetMemoryInterface::supportsDifferentialDownload());
  EXPECT_TRUE(base.TargetMemoryInterface::needsEraseBeforeProgramming());
  EXPECT_EQ(base.TargetMemoryInterface::writeBlockLimit(), 0xFFFFFFFFu);
  EXPECT_EQ(base.TargetMemoryInterface::eraseBlockLimit(), 0xFFFFFFFFu);
  EXPECT_EQ(base.TargetMemoryInterface::verifyBlockLimit(), 0xFFFFFFFFu);
  FakeMemory rom(0, 16, false, 2, false);
  EXPECT_FALSE(rom.canEraseFlag());
  EXPECT_EQ(rom.hexDigitCount(), 4);
  rom.setBigEndian(true);
  EXPECT_TRUE(rom.isBigEndian());
}
