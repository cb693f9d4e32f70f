// Reading target memory through the debugger when the project has no memory
// map: the simulator's own memory says what is readable.
#include "ListingTestSupport.h"

#include "MemoryDump.h"

#include <QRegularExpression>

using namespace listing;

namespace
{
struct Collected : MemoryDump
{
  uint32_t first = 0;
  std::vector<std::pair<uint32_t, uint64_t>> values;
  void beginDump(uint32_t address, int, int, uint32_t &) override { first = address; }
  void dumpValue(uint32_t address, uint64_t value) override { values.emplace_back(address, value); }
};

// The address and bytes of a section as "readelf -x" dumps them.
bool sectionBytes(const QString &path, const char *name, uint32_t &address, std::vector<uint8_t> &bytes)
{
  QString out;
  if (!runTool(toolchainTool("readelf"), {QStringLiteral("-x"), QLatin1String(name), path}, &out))
    return false;
  static const QRegularExpression row(QStringLiteral("^  0x([0-9a-f]{8}) ((?:[0-9a-f]{2,8} ){1,4})"));
  bool first = true;
  for (const QString &text : out.split(QLatin1Char('\n'))) {
    const QRegularExpressionMatch m = row.match(text);
    if (!m.hasMatch())
      continue;
    if (first)
      address = m.captured(1).toUInt(nullptr, 16);
    first = false;
    for (const QString &group : m.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts))
      for (int i = 0; i + 1 < group.size(); i += 2)
        bytes.push_back(uint8_t(group.mid(i, 2).toUInt(nullptr, 16)));
  }
  return !first;
}
}

TEST(MemoryWithoutMap, SimulatorMemorySaysWhatIsReadable)
{
  if (!toolchainPresent())
    GTEST_SKIP() << "arm-none-eabi-gcc not found";
  Session s(m3O0, "evaluated.c");
  ASSERT_TRUE(s.debugger);
  // The session's simulator has ROM at 0 (1M) and RAM at 0x20000000 (64K)
  // and the project no memory map.
  ASSERT_EQ(s.target->accessibleRanges().count(), 0);
  ASSERT_TRUE(s.runTo("stop: done"));

  // The initialised data, copied to RAM by the start-up code, reads as
  // readelf shows it in the file.
  uint32_t dataAddress = 0;
  std::vector<uint8_t> data;
  ASSERT_TRUE(sectionBytes(s.path, ".data", dataAddress, data));
  ASSERT_EQ(dataAddress, 0x20000000u);
  ASSERT_GE(data.size(), 8u);
  EXPECT_GE(s.debugger->readableLength(QString(), dataAddress), uint32_t(data.size()));
  Collected dump;
  s.debugger->readMemory(QString(), dataAddress, uint32_t(data.size()), 1, true, &dump);
  EXPECT_EQ(dump.first, dataAddress);
  ASSERT_EQ(dump.values.size(), data.size());
  for (size_t i = 0; i < data.size(); ++i) {
    EXPECT_EQ(dump.values[i].first, dataAddress + i);
    EXPECT_EQ(dump.values[i].second, data[i]) << "at 0x" << std::hex << dataAddress + i;
  }

  // What can be read runs to the end of the simulated region holding the
  // address; outside the regions nothing is readable.
  const struct
  {
    uint32_t address;
    uint32_t readable;
  } cases[] = {
      {0x2000FFF0u, 0x10},  {0x2000FFFFu, 1},      {0x2000F800u, 0x800}, {0x000FFFFEu, 2},
      {0x000FF123u, 0xEDD}, {0x20010000u, 0},      {0x10000000u, 0},     {0x00100000u, 0},
      {0x1FFFFFFFu, 0},     {0x2000F018u, 0xFE8},  {0xFFFFFFFFu, 0},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(s.debugger->readableLength(QString(), c.address), c.readable) << "at 0x" << std::hex << c.address;
    unsigned char byte = 0;
    EXPECT_EQ(s.target->readBytes(c.address, 1, &byte), c.readable != 0) << "at 0x" << std::hex << c.address;
  }
}
