#include "SarnelDebugger.h"

#include "../../debugger/tests/FakeSymbolicDebugger.h"
#include "AddressRangeList.h"
#include "MemoryDump.h"
#include "TargetMemoryInterface.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// 64 bytes at 0x1000 holding their own offsets, one accessible range.
class PlainMemory : public TargetMemoryInterface
{
public:
  explicit PlainMemory(bool big) : TargetMemoryInterface(big, 4, false), bytes(64)
  {
    for (size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = uint8_t(i);
    accessibleRanges().addRange(0x1000, 0x103F, false);
  }
  void writeBytes(unsigned address, unsigned length, const unsigned char *data) override
  {
    log.push_back(QString("w %1 %2").arg(address, 0, 16).arg(length));
    for (unsigned i = 0; i < length; ++i)
      bytes.at(address - 0x1000 + i) = data[i];
  }
  bool readBytes(unsigned address, unsigned length, unsigned char *data) override
  {
    log.push_back(QString("r %1 %2").arg(address, 0, 16).arg(length));
    for (unsigned i = 0; i < length; ++i) {
      const unsigned a = address + i;
      data[i] = a >= 0x1000 && a < 0x1040 ? bytes[a - 0x1000] : 0xEE;
    }
    return true;
  }
  std::vector<unsigned char> bytes;
  QStringList log;
};

class BoundDebugger : public SarnelDebugger
{
public:
  explicit BoundDebugger(TargetMemoryInterface *memory) : SarnelDebugger(nullptr, nullptr), memory(memory) {}
  FAKE_DEBUGGER_NEUTRAL_OPERATIONS
  FAKE_DEBUGGER_NEUTRAL_LISTING
  TargetMemoryInterface *memoryInterface(const QString &space) override
  {
    return space.isEmpty() ? memory : nullptr;
  }
  TargetMemoryInterface *memory;
};

class Dump : public MemoryDump
{
public:
  void beginDump(uint32_t address, int digits, int width, uint32_t &count) override
  {
    start = address;
    addressDigits = digits;
    dumpWidth = width;
    asked = count;
    if (limit < count)
      count = limit;
  }
  void dumpValue(uint32_t address, uint64_t value) override { values.push_back({address, value}); }
  uint32_t start = 0, asked = 0, limit = 0xFFFFFFFF;
  int addressDigits = 0, dumpWidth = 0;
  std::vector<std::pair<uint32_t, uint64_t>> values;
};
} // namespace

TEST(SarnelDebugger, ReadableLengthAndByteAccess)
{
  PlainMemory memory(false);
  BoundDebugger d(&memory);
  EXPECT_EQ(d.readableLength("", 0x1000), 64u);
  EXPECT_EQ(d.readableLength("", 0x103D), 3u);
  EXPECT_EQ(d.readableLength("", 0x2000), 0u);
  EXPECT_EQ(d.readableLength("other", 0x1000), 0u);
  unsigned char buffer[4] = {};
  EXPECT_EQ(d.readBytes("", 0x1004, 4, buffer), 4u);
  EXPECT_EQ(buffer[3], 7);
  EXPECT_EQ(d.readBytes("other", 0x1004, 4, buffer), 0u);
  const unsigned char out[2] = {0xAA, 0xBB};
  EXPECT_EQ(d.writeBytes("", 0x1010, 2, out), 2u);
  EXPECT_EQ(memory.bytes[0x11], 0xBB);
  EXPECT_EQ(d.writeBytes("other", 0x1010, 2, out), 0u);
}

TEST(SarnelDebugger, SizedAndUnsizedReadsAreClippedToTheRange)
{
  struct Case
  {
    bool big;
    uint32_t address, length;
    int width;
    bool sized;
    uint32_t start, count;
    uint64_t firstValue;
  };
  const Case cases[] = {
      // Unsized: elements assembled in the target's byte order.
      {false, 0x1000, 8, 4, false, 0x1000, 2, 0x03020100},
      {true, 0x1000, 8, 4, false, 0x1000, 2, 0x00010203},
      {false, 0x1001, 3, 2, false, 0x1001, 2, 0x0201},
      {false, 0x1000, 8, 8, false, 0x1000, 1, 0x0706050403020100ull},
      {false, 0x1000, 6, 3, false, 0x1000, 2, 0x020100},
      // 3 bytes before the end of the range: at most 3 bytes' worth.
      {false, 0x103D, 16, 1, false, 0x103D, 3, 0x3D},
      {false, 0x103D, 16, 4, true, 0x103C, 1, 0x3F3E3D3C},
      // Sized halfword at an odd address starts below it.
      {false, 0x1003, 4, 2, true, 0x1002, 2, 0x0302},
      {true, 0x1003, 4, 2, true, 0x1002, 2, 0x0203},
      {false, 0x1004, 8, 4, true, 0x1004, 2, 0x07060504},
      {false, 0x1004, 3, 1, true, 0x1004, 3, 0x04},
      // Outside every range: no values.
      {false, 0x2000, 16, 4, false, 0x2000, 0, 0},
      {false, 0x2000, 16, 4, true, 0x2000, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(QString("%1 %2 w%3 %4").arg(c.address, 0, 16).arg(c.length).arg(c.width).arg(c.sized).toStdString());
    PlainMemory memory(c.big);
    BoundDebugger d(&memory);
    Dump dump;
    d.readMemory("", c.address, c.length, c.width, c.sized, &dump);
    EXPECT_EQ(dump.start, c.start);
    EXPECT_EQ(dump.asked, c.count);
    EXPECT_EQ(dump.addressDigits, 8);
    EXPECT_EQ(dump.dumpWidth, c.width);
    ASSERT_EQ(dump.values.size(), c.count);
    if (c.count) {
      EXPECT_EQ(dump.values[0].first, c.start);
      EXPECT_EQ(dump.values[0].second, c.firstValue);
      EXPECT_EQ(dump.values.back().first, c.start + (c.count - 1) * uint32_t(c.width));
    }
  }
  // A sized access of another width delivers nothing; the receiver may lower the count.
  PlainMemory memory(false);
  BoundDebugger d(&memory);
  Dump odd;
  d.readMemory("", 0x1000, 6, 3, true, &odd);
  EXPECT_EQ(odd.asked, 2u);
  EXPECT_TRUE(odd.values.empty());
  Dump lowered;
  lowered.limit = 1;
  d.readMemory("", 0x1000, 16, 4, false, &lowered);
  EXPECT_EQ(lowered.values.size(), 1u);
  EXPECT_EQ(memory.log.back(), "r 1000 4");
  Dump none;
  d.readMemory("", 0x1000, 16, 0, false, &none);
  d.readMemory("", 0x1000, 16, 16, false, &none);
  EXPECT_TRUE(none.values.empty());
}

TEST(SarnelDebugger, WriteValue)
{
  for (bool big : {false, true}) {
    PlainMemory memory(big);
    BoundDebugger d(&memory);
    d.writeValue("", 0x1000, 0x11223344, 4, false);
    EXPECT_EQ(memory.bytes[0], big ? 0x11 : 0x44);
    d.writeValue("", 0x1008, 0xAABBCCDD, 2, true);
    EXPECT_EQ(memory.bytes[8], big ? 0xCC : 0xDD);
    EXPECT_EQ(memory.bytes[9], big ? 0xDD : 0xCC);
    d.writeValue("", 0x100C, 0x1FF, 1, true);
    EXPECT_EQ(memory.bytes[12], 0xFF);
    EXPECT_EQ(memory.bytes[13], 13);
    d.writeValue("", 0x1010, 0x55667788, 4, true);
    EXPECT_EQ(memory.bytes[0x10], big ? 0x55 : 0x88);
    const QStringList before = memory.log;
    d.writeValue("", 0x1020, 0x123456, 3, true);  // nothing
    EXPECT_EQ(memory.log, before);
    EXPECT_EQ(memory.bytes[0x20], 0x20);
    d.writeValue("", 0x1020, 0x123456, 3, false);
    EXPECT_EQ(memory.bytes[0x20], big ? 0x12 : 0x56);
  }
}
