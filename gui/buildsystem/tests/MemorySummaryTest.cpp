#include "GuiTestSupport.h"
#include "MemorySummary.h"
#include "OutputWindow.h"

#include <gtest/gtest.h>

namespace {

SegmentInformation segment(const char *name, quint32 start, quint32 size, quint32 used = 0)
{
  SegmentInformation s;
  s.name = name;
  s.start = start;
  s.size = size;
  s.usedSize = used;
  return s;
}

SectionInformation section(const char *name, quint32 start, quint32 size)
{
  SectionInformation s;
  s.name = name;
  s.start = start;
  s.size = size;
  return s;
}

TEST(MemorySummary, SectionsLandInTheFirstSegmentThatHoldsThem)
{
  QList<SectionInformation> sections = {section(".bss", 0x20000200, 0x200), section(".data", 0x20000000, 0x100),
                                        section(".text", 0x100, 0x40), section(".far", 0x30000000, 4)};
  const QList<SegmentUsage> placed =
    placeSections({segment("RAM", 0x20000000, 0x10000), segment("FLASH", 0, 0x1000)}, sections);
  ASSERT_EQ(placed.size(), 2);
  EXPECT_EQ(placed[0].segment.name, QStringLiteral("FLASH"));
  ASSERT_EQ(placed[1].sections.size(), 2);
  EXPECT_EQ(placed[1].sections[0].name, QStringLiteral(".data")); // by address
  EXPECT_EQ(placed[1].used, 0x300u);
  // A section beyond every segment stays unplaced.
  ASSERT_EQ(sections.size(), 1);
  EXPECT_EQ(sections[0].name, QStringLiteral(".far"));
  EXPECT_EQ(addressRangeText(0x20000000, 0x10000), QStringLiteral("20000000-2000ffff"));
}

TEST(MemorySummary, OverlappingSectionsCountTheirCommonBytesOnce)
{
  EXPECT_EQ(coveredBytes({{0, 0x100}, {0x80, 0x100}, {0x400, 0x10}, {0x400, 0x10}, {0x500, 0}}), 0x190u);
  const QList<SegmentInformation> segments = {segment("RAM", 0x20000000, 0x1000)};
  const QList<SectionInformation> sections = {section(".a", 0x20000000, 0x100), section(".b", 0x20000080, 0x100)};
  const QList<MemorySummaryListViewItem::Entry> entries = summaryEntries(segments, sections);
  ASSERT_EQ(entries.size(), 1);
  EXPECT_EQ(entries[0].used, 0x180u); // not 0x200
  EXPECT_EQ(entries[0].ranges.size(), 2);
  EXPECT_EQ(entries[0].ranges[1].first, 0x80u);
  // A segment without sections shows its own used size.
  const QList<MemorySummaryListViewItem::Entry> bare = summaryEntries({segment("ROM", 0, 0x100, 0x20)}, {});
  ASSERT_EQ(bare.size(), 1);
  EXPECT_EQ(bare[0].used, 0x20u);
}

TEST(MemorySummary, AFileThatIsNoElfIsNamedInTheError)
{
  QList<SegmentInformation> segments;
  QList<SectionInformation> sections;
  QString error;
  EXPECT_FALSE(readMemoryUsage(QStringLiteral(MORVALEN_TEST_DATA "/MemorySummaryTest.cpp"), segments, sections, error));
  EXPECT_TRUE(error.contains("MemorySummaryTest.cpp")) << error;
  EXPECT_FALSE(readMemoryUsage(QStringLiteral("/no/such/file.elf"), segments, sections, error));
  EXPECT_TRUE(error.contains("/no/such/file.elf")) << error;
}

} // namespace
