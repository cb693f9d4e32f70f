#include "LineAddressTable.h"
#include "TemplateArguments.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

TEST(LineAddressTableTest, LooksUpBothWays)
{
  LineAddressTable table;
  // A listing: a header on lines 1 and 2, then instructions (added out of
  // order, as a listing of several ranges may be).
  table.add(6, 0x8008, 4);
  table.add(3, 0x8000, 2);
  table.add(4, 0x8002, 2);
  table.add(5, 0x8004, 4);
  table.add(9, 0x9000, 4);
  table.sort();
  struct AddressCase {
    uint32_t address;
    bool found;
    uint32_t line;
  } addresses[] = {
    {0x8000, true, 3}, {0x8001, true, 3}, {0x8002, true, 4}, {0x8006, true, 5}, {0x800B, true, 6},
    {0x800C, false, 0},  // just after the last instruction of the range
    {0x7FFF, false, 0}, {0x9003, true, 9}, {0x9004, false, 0}, {0xFFFFFFFF, false, 0},
  };
  for (const AddressCase &c : addresses) {
    uint32_t line = 0;
    EXPECT_EQ(table.lineForAddress(c.address, &line), c.found) << std::hex << c.address;
    if (c.found) {
      EXPECT_EQ(line, c.line);
    }
  }
  struct LineCase {
    uint32_t line;
    bool found;
    uint32_t address, length;
  } lines[] = {{3, true, 0x8000, 2}, {6, true, 0x8008, 4}, {9, true, 0x9000, 4},
               {1, false, 0, 0},     {7, false, 0, 0},     {10, false, 0, 0}};
  for (const LineCase &c : lines) {
    uint32_t address = 0, length = 0;
    EXPECT_EQ(table.addressForLine(c.line, &address, &length), c.found) << c.line;
    if (c.found) {
      EXPECT_EQ(address, c.address);
      EXPECT_EQ(length, c.length);
    }
  }
}

TEST(LineAddressTableTest, EmptyTableFindsNothing)
{
  LineAddressTable table;
  table.sort();
  uint32_t line, address, length;
  EXPECT_FALSE(table.lineForAddress(0, &line));
  EXPECT_FALSE(table.addressForLine(1, &address, &length));
}

TEST(LineAddressTableTest, ManyEntriesAndTopOfTheAddressSpace)
{
  LineAddressTable table;
  for (uint32_t i = 0; i < 5000; ++i)
    table.add(10 + 2 * i, 0x10000 + 4 * i, 4);
  table.add(20000, 0xFFFFFFFC, 4);
  table.sort();
  EXPECT_EQ(table.count(), 5001);
  uint32_t line = 0, address = 0, length = 0;
  EXPECT_TRUE(table.lineForAddress(0x10000 + 4 * 4321 + 3, &line));
  EXPECT_EQ(line, 10u + 2 * 4321);
  EXPECT_TRUE(table.addressForLine(10 + 2 * 777, &address, &length));
  EXPECT_EQ(address, 0x10000u + 4 * 777);
  EXPECT_FALSE(table.addressForLine(11, &address, &length));
  EXPECT_TRUE(table.lineForAddress(0xFFFFFFFF, &line));  // no wrap-around at the top
  EXPECT_EQ(line, 20000u);
}

TEST(TemplateArgumentsTest, SplitsAtTheTopLevelCommas)
{
  struct Case {
    const char *name;
    QStringList expected;
  } cases[] = {
    {"int", {}},
    {"std::vector<int>", {"int"}},
    {"std::map<int, std::pair<char, long> >", {"int", " std::pair<char, long> "}},
    {"Foo<A<B>, C>::Bar<D>", {"A<B>", " C"}},
    {"Foo<>", {""}},
    {"Foo<int, char", {"int", " char"}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(templateArguments(QString::fromLatin1(c.name)), c.expected) << c.name;
}

}  // namespace
