#include "AddressRangeList.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct R
{
  uint32_t first, last;
  int access;
  bool operator==(const R &o) const { return first == o.first && last == o.last && access == o.access; }
};

std::vector<R> rangesOf(const AddressRangeList &l)
{
  std::vector<R> out;
  for (int i = 0; i < l.count(); ++i)
    out.push_back({l.at(i)->first(), l.at(i)->last(), l.at(i)->access()});
  return out;
}

std::string show(const std::vector<R> &rs)
{
  std::string s;
  char b[64];
  for (const R &r : rs)
  {
    std::snprintf(b, sizeof b, "[%X-%X/%d]", r.first, r.last, r.access);
    s += b;
  }
  return s;
}

} // namespace

TEST(AddressRange, Basics)
{
  AddressRange r(0x1FF, 0x100, AddressRange::ReadOnly);
  EXPECT_EQ(r.first(), 0x100u);
  EXPECT_EQ(r.last(), 0x1FFu);
  EXPECT_EQ(r.rangeSize(), 0x100u);
  EXPECT_EQ(r.access(), AddressRange::ReadOnly);
  EXPECT_TRUE(r.contains(0x100));
  EXPECT_TRUE(r.contains(0x1FF));
  EXPECT_FALSE(r.contains(0x200));
  EXPECT_FALSE(r.contains(0xFF));
  EXPECT_TRUE(r.containsRange(0x180, 0x100));
  EXPECT_FALSE(r.containsRange(0x180, 0x200));
  EXPECT_EQ(AddressRange(0, 0xFFFFFFFFu).rangeSize(), 0x100000000ull);
}

TEST(AddressRange, Overlaps)
{
  struct Case
  {
    uint32_t a1, b1, a2, b2;
    bool overlaps;
  } cases[] = {
      {0x100, 0x1FF, 0x1FF, 0x300, true},  {0x100, 0x1FF, 0x200, 0x300, false}, {0x100, 0x1FF, 0x0, 0x100, true},
      {0x100, 0x1FF, 0x0, 0xFF, false},    {0x100, 0x1FF, 0x0, 0x1000, true},   {0x100, 0x1FF, 0x150, 0x160, true},
      {0x0, 0xFFFFFFFFu, 0x5, 0x5, true},  {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu, true},
  };
  for (const Case &c : cases)
  {
    AddressRange x(c.a1, c.b1), y(c.a2, c.b2);
    EXPECT_EQ(x.overlaps(y), c.overlaps) << std::hex << c.a1 << "-" << c.b1 << " vs " << c.a2 << "-" << c.b2;
    EXPECT_EQ(y.overlaps(x), c.overlaps) << "symmetric";
  }
}

TEST(AddressRangeList, AddRange)
{
  struct Add
  {
    uint32_t first, last;
    int access;
    bool merge;
  };
  struct Case
  {
    const char *what;
    std::vector<Add> adds;
    std::vector<R> result;
  } cases[] = {
      {"adjacent same access merge", {{0x100, 0x1FF, 0, true}, {0x200, 0x2FF, 0, true}}, {{0x100, 0x2FF, 0}}},
      {"adjacent below merge", {{0x200, 0x2FF, 0, true}, {0x100, 0x1FF, 0, true}}, {{0x100, 0x2FF, 0}}},
      {"adjacent different access stay", {{0x100, 0x1FF, 0, true}, {0x200, 0x2FF, 1, true}}, {{0x100, 0x1FF, 0}, {0x200, 0x2FF, 1}}},
      {"overlap merges", {{0x100, 0x1FF, 0, true}, {0x180, 0x280, 0, true}}, {{0x100, 0x280, 0}}},
      {"bridging range joins two", {{0x100, 0x1FF, 0, true}, {0x300, 0x3FF, 0, true}, {0x200, 0x2FF, 0, true}}, {{0x100, 0x3FF, 0}}},
      {"widening swallows further ranges", {{0x100, 0x10F, 0, true}, {0x120, 0x12F, 0, true}, {0x108, 0x125, 0, true}}, {{0x100, 0x12F, 0}}},
      {"without merge kept apart in order", {{0x200, 0x2FF, 0, false}, {0x100, 0x1FF, 0, false}, {0x180, 0x280, 0, false}},
       {{0x100, 0x1FF, 0}, {0x180, 0x280, 0}, {0x200, 0x2FF, 0}}},
      {"same first goes in front", {{0x100, 0x1FF, 0, false}, {0x100, 0x10F, 1, false}}, {{0x100, 0x10F, 1}, {0x100, 0x1FF, 0}}},
      {"ends of the address space", {{0xFFFFFF00u, 0xFFFFFFFFu, 0, true}, {0, 0xFF, 0, true}, {0x100, 0x1FF, 0, true}},
       {{0, 0x1FF, 0}, {0xFFFFFF00u, 0xFFFFFFFFu, 0}}},
      {"reversed ends are ordered", {{0x1FF, 0x100, 2, true}}, {{0x100, 0x1FF, 2}}},
  };
  for (const Case &c : cases)
  {
    AddressRangeList l;
    for (const Add &a : c.adds)
      l.addRange(a.first, a.last, a.access, a.merge);
    EXPECT_EQ(rangesOf(l), c.result) << c.what << ": " << show(rangesOf(l));
  }
}

TEST(AddressRangeList, Queries)
{
  AddressRangeList l;
  l.addRange(0x08000000, 0x0801FFFF, AddressRange::ReadOnly, true);
  l.addRange(0x20000000, 0x20004FFF, true);
  EXPECT_EQ(l.count(), 2);
  ASSERT_NE(l.find(0x08000100), nullptr);
  EXPECT_EQ(l.find(0x08000100)->access(), AddressRange::ReadOnly);
  EXPECT_EQ(l.find(0x10000000), nullptr);
  EXPECT_EQ(l.findRange(0x20000000, 0x20004FFF), l.at(1));
  EXPECT_EQ(l.findRange(0x0801FFFF, 0x20000000), nullptr);
  EXPECT_TRUE(l.overlapsAny(0x20004FFF, 0x30000000));
  EXPECT_FALSE(l.overlapsAny(0x20005000, 0x30000000));
  EXPECT_EQ(l.totalSize(false), 0x20000u + 0x5000u);
  EXPECT_EQ(l.totalSize(true), 0x20004FFFull - 0x08000000 + 1);

  AddressRangeList inside, outside;
  inside.addRange(0x08000000, 0x080000FF, false);
  inside.addRange(0x20001000, 0x20001FFF, false);
  outside.addRange(0x20004000, 0x20005000, false);
  EXPECT_TRUE(l.containsAll(inside));
  EXPECT_FALSE(l.containsAll(outside));
  EXPECT_TRUE(l.overlapsList(outside));
  AddressRangeList far;
  far.addRange(0x40000000, 0x40000FFF, false);
  EXPECT_FALSE(l.overlapsList(far));

  AddressRangeList empty;
  EXPECT_EQ(empty.totalSize(true), 0u);
  EXPECT_EQ(empty.totalSize(false), 0u);
  l.clear();
  EXPECT_EQ(l.count(), 0);
}

TEST(AddressRangeList, PrintAll)
{
  AddressRangeList l;
  l.addRange(0x20000000, 0x20004FFF, AddressRange::ReadWrite, false);
  l.addRange(0x08000000, 0x0801FFFF, AddressRange::ReadOnly, false);
  l.addRange(0x40000000, 0x40000003, AddressRange::WriteOnly, false);
  testing::internal::CaptureStdout();
  l.printAll();
  std::fflush(stdout);
  std::string text = testing::internal::GetCapturedStdout();
  EXPECT_EQ(text, "0x08000000 - 0x0801FFFF : readonly\n"
                  "0x20000000 - 0x20004FFF : readwrite\n"
                  "0x40000000 - 0x40000003 : writeonly\n");
}
