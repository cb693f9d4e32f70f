/*
 * Checks how sections are assigned to memory segments, how used bytes are counted, and how both
 * are read from an executable. The first tests work on hand-made segments and sections, so their
 * expected numbers can be worked out from the arguments. The last one links small Arm programs
 * with linkWithScript, reads them with readMemoryUsage and compares the result with the symbol
 * values from nmValues. It is skipped when the cross tools are not installed.
 */
#include "GuiTestSupport.h"
#include "MemorySummary.h"
#include "OutputWindow.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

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
  // The sections are deliberately out of address order, and the list is not const: placeSections
  // takes out what it places and leaves the rest behind.
  QList<SectionInformation> sections = {section(".bss", 0x20000200, 0x200), section(".data", 0x20000000, 0x100),
                                        section(".text", 0x100, 0x40), section(".far", 0x30000000, 4)};
  // RAM is passed first but expected second, so the result is ordered by start address and not by
  // argument order.
  const QList<SegmentUsage> placed =
    placeSections({segment("RAM", 0x20000000, 0x10000), segment("FLASH", 0, 0x1000)}, sections);
  ASSERT_EQ(placed.size(), 2);
  EXPECT_EQ(placed[0].segment.name, QStringLiteral("FLASH"));
  ASSERT_EQ(placed[1].sections.size(), 2);
  EXPECT_EQ(placed[1].sections[0].name, QStringLiteral(".data")); // by address
  // .data gives 0x100 and .bss 0x200. The gap between them, 0x20000100 to 0x200001ff, is not
  // counted.
  EXPECT_EQ(placed[1].used, 0x300u);
  // A section beyond every segment stays unplaced.
  ASSERT_EQ(sections.size(), 1);
  EXPECT_EQ(sections[0].name, QStringLiteral(".far"));
  // The second argument is a size and the printed end is the last address inside: 0x20000000 +
  // 0x10000 - 1 = 0x2000ffff.
  EXPECT_EQ(addressRangeText(0x20000000, 0x10000), QStringLiteral("20000000-2000ffff"));
}

TEST(MemorySummary, OverlappingSectionsCountTheirCommonBytesOnce)
{
  // Each pair is a start and a size. The first two cover 0 to 0x17f, which is 0x180 bytes, the
  // repeated pair adds 0x10 once, and the empty one adds nothing: 0x190.
  EXPECT_EQ(coveredBytes({{0, 0x100}, {0x80, 0x100}, {0x400, 0x10}, {0x400, 0x10}, {0x500, 0}}), 0x190u);
  const QList<SegmentInformation> segments = {segment("RAM", 0x20000000, 0x1000)};
  const QList<SectionInformation> sections = {section(".a", 0x20000000, 0x100), section(".b", 0x20000080, 0x100)};
  const QList<MemorySummaryListViewItem::Entry> entries = summaryEntries(segments, sections);
  ASSERT_EQ(entries.size(), 1);
  EXPECT_EQ(entries[0].used, 0x180u); // not 0x200
  EXPECT_EQ(entries[0].ranges.size(), 2);
  // Ranges are offsets from the segment's start: 0x20000080 - 0x20000000 = 0x80.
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
  // This source file exists but is not an ELF file, while the path further down does not exist at
  // all. Both must fail with the path in the error text.
  EXPECT_FALSE(readMemoryUsage(QStringLiteral(MORVALEN_TEST_DATA "/MemorySummaryTest.cpp"), segments, sections, error));
  EXPECT_TRUE(error.contains("MemorySummaryTest.cpp")) << error;
  EXPECT_FALSE(readMemoryUsage(QStringLiteral("/no/such/file.elf"), segments, sections, error));
  EXPECT_TRUE(error.contains("/no/such/file.elf")) << error;
}

// Links a two-word program with the given linker script; the executable's
// path, empty when arm-none-eabi-gcc failed.
QString linkWithScript(const QTemporaryDir &dir, const QString &name, const QByteArray &script)
{
  QFile s(dir.filePath(name + ".s")), ld(dir.filePath(name + ".ld"));
  if (!s.open(QIODevice::WriteOnly) || !ld.open(QIODevice::WriteOnly))
    return QString();
  s.write("\t.syntax unified\n\t.thumb\n\t.section .vectors,\"ax\"\n\t.word 0x20001000\n\t.word 9\n"
          "\t.section .text\n\t.global reset\nreset:\tb reset\n\t.bss\n\t.space 12\n");
  ld.write("MEMORY { FLASH (rx) : ORIGIN = 0x08000000, LENGTH = 128K RAM (rwx) : ORIGIN = 0x20000000, "
           "LENGTH = 8K }\n" + script);
  // Closing writes out the buffered text. Without it gcc could read empty or cut-off files.
  s.close();
  ld.close();
  const QString elf = dir.filePath(name + ".elf");
  QProcess gcc;
  gcc.start(QStandardPaths::findExecutable("arm-none-eabi-gcc"),
            {"-mcpu=cortex-m3", "-mthumb", "-nostdlib", "-T", ld.fileName(), s.fileName(), "-o", elf});
  // A gcc that does not start, runs longer than a minute or exits with an error gives the empty
  // path.
  return gcc.waitForFinished(60000) && gcc.exitCode() == 0 ? elf : QString();
}

// nm's values of the executable's symbols by name.
QMap<QString, quint32> nmValues(const QString &elf)
{
  QProcess nm;
  nm.start(QStandardPaths::findExecutable("arm-none-eabi-nm"), {elf});
  nm.waitForFinished(60000);
  QMap<QString, quint32> values;
  for (const QString &line : QString::fromLocal8Bit(nm.readAllStandardOutput()).split('\n')) {
    // A line with a value has three words: value, type and name. Undefined symbols have no value
    // and so only two words; they are dropped, as is the empty piece after the last newline.
    const QStringList words = line.simplified().split(' ');
    if (words.size() == 3)
      values.insert(words[2], words[0].toUInt(nullptr, 16));
  }
  return values;
}

// Without a memory map the segments are those the linker script marks
// with all three of start, end and used end; nm gives the reference values.
TEST(MemorySummary, SegmentsAreTheLinkerScriptsMarkedOnes)
{
  testApplication();
  if (QStandardPaths::findExecutable("arm-none-eabi-gcc").isEmpty() ||
      QStandardPaths::findExecutable("arm-none-eabi-nm").isEmpty())
    GTEST_SKIP() << "arm-none-eabi-gcc or arm-none-eabi-nm not found";
  const QByteArray marks = "__FLASH_segment_start__ = ORIGIN(FLASH);\n"
                           "__FLASH_segment_end__ = ORIGIN(FLASH) + LENGTH(FLASH);\n"
                           "__RAM_segment_start__ = ORIGIN(RAM);\n__RAM_segment_end__ = ORIGIN(RAM) + LENGTH(RAM);\n";
  const QByteArray sections = "SECTIONS { .vectors : { KEEP(*(.vectors)) } > FLASH .text : { *(.text*) } > FLASH\n";
  // Each case gives a linker script and the segments expected from it, in order. The second leaves
  // out just the used end of RAM, which must be enough to drop RAM while FLASH stays.
  const struct
  {
    const char *name;
    QByteArray script;
    QStringList segments;
  } cases[] = {
      {"both", marks + sections + " __FLASH_segment_used_end__ = .;\n .bss : { *(.bss*) } > RAM\n"
                                   " __RAM_segment_used_end__ = .; }\n",
       {"FLASH", "RAM"}},
      {"no-ram-used-end", marks + sections + " __FLASH_segment_used_end__ = .;\n .bss : { *(.bss*) } > RAM }\n",
       {"FLASH"}},
      {"unmarked", sections + " .bss : { *(.bss*) } > RAM }\n", {}},
  };
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const auto &c : cases) {
    const QString elf = linkWithScript(dir, QString::fromLatin1(c.name), c.script);
    ASSERT_FALSE(elf.isEmpty()) << c.name;
    const QMap<QString, quint32> nm = nmValues(elf);
    // QMap::value() gives 0 for a missing name, so a failed nm run would turn the reference values
    // below into zeros. The known symbol proves that the output was read.
    ASSERT_TRUE(nm.contains("reset")) << c.name;
    QList<SegmentInformation> segments;
    QList<SectionInformation> allocated;
    QString error;
    ASSERT_TRUE(readMemoryUsage(elf, segments, allocated, error)) << error;
    QStringList names;
    for (const SegmentInformation &s : segments) {
      names << s.name;
      const QString mark = "__" + s.name + "_segment_";
      EXPECT_EQ(s.start, nm.value(mark + "start__")) << c.name;
      // For RAM this is 0x20002000 - 0x20000000 = 0x2000, the 8K of the script. The used size
      // below is 12, the bytes reserved in .bss.
      EXPECT_EQ(s.size, nm.value(mark + "end__") - nm.value(mark + "start__")) << c.name;
      EXPECT_EQ(s.usedSize, nm.value(mark + "used_end__") - nm.value(mark + "start__")) << c.name;
    }
    EXPECT_EQ(names, c.segments) << c.name;
    // No segments, no summary row.
    BuildLog log(nullptr, QStringLiteral("#Build_Log"));
    // The row must exist exactly when the case expects segments, so the unmarked program has to
    // give a null pointer.
    EXPECT_EQ(addMemorySummaryRow(&log, elf) != nullptr, !c.segments.isEmpty()) << c.name;
  }
}

} // namespace
