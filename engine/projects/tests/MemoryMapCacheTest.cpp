/*
 * Checks how memory maps are read from files and cached, how a project's address ranges are
 * derived, and how its segment property is turned into an XML document. The tests write files into
 * a temporary directory, point project properties at them and compare what the project system
 * returns. Caching is judged by pointer identity: the same pointer means the map was not built
 * anew. Ranges come from the memory map file if one is set and otherwise from the segment
 * property. The programs touch and xmllint are run as separate processes.
 */
#include "AddressRange.h"
#include "AddressRangeList.h"
#include "MemoryMap.h"
#include "TestProjectSystem.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// ASSERT_TRUE leaves just this helper; the calling test carries on with the failure recorded.
void writeFile(const QString &path, const QByteArray &text)
{
  ASSERT_TRUE(writeTestFile(path, text));
}

// The segments cover the cases for ranges: two adjacent ones with equal access, one of size zero,
// one without an access attribute and one that is write-only.
const char board[] = R"(<!DOCTYPE Board_Memory_Definition_File>
<Root name="board">
  <MemorySegment name="FLASH" start="0x0" size="0x1000" access="ReadOnly"/>
  <MemorySegment name="FLASH2" start="0x1000" size="0x1000" access="ReadOnly"/>
  <MemorySegment name="EMPTY" start="0x5000" size="0"/>
  <MemorySegment name="RAM" start="0x20000000" size="0x800"/>
  <MemorySegment name="OUT" start="0x40000000" size="0x10" access="WriteOnly"/>
</Root>
)";

} // namespace

TEST(MemoryMapCache, OneParseUntilTheFileOrTheMacrosChange)
{
  QTemporaryDir dir;
  TestProjectSystem ps;
  const QString file = dir.filePath("maps/board.xml");
  // The maps directory doesn't exist yet, so writeTestFile has to create it.
  writeFile(file, board);
  MemoryMap *first = ps.loadMemoryMap(file, QString(), true);
  ASSERT_TRUE(first);
  EXPECT_EQ(ps.loadMemoryMap(file, QString(), true), first);
  // Another spelling of the path shares the entry.
  EXPECT_EQ(ps.loadMemoryMap(dir.filePath("maps/../maps/./board.xml"), QString(), true), first);
  // The macro text is given with each load, and the same file with the same text must again yield
  // the same map.
  MemoryMap *withMacros = ps.loadMemoryMap(file, "X=1", true);
  ASSERT_TRUE(withMacros);
  EXPECT_EQ(ps.loadMemoryMap(file, "X=1", true), withMacros);
  // Saved again: read again.
  QProcess::execute("touch", {"-d", "+2 seconds", file});
  MemoryMap *fresh = ps.loadMemoryMap(file, "X=1", true);
  ASSERT_TRUE(fresh);
  EXPECT_TRUE(fresh->isUpToDate());
  // Missing or broken files are not cached.
  EXPECT_EQ(ps.loadMemoryMap(dir.filePath("none.xml"), QString(), true), nullptr);
  // Unlike none.xml this file exists, but its text breaks off inside a tag; both cases give null.
  writeFile(dir.filePath("bad.xml"), "<Root><MemorySegment");
  EXPECT_EQ(ps.loadMemoryMap(dir.filePath("bad.xml"), QString(), true), nullptr);
}

TEST(MemoryMapCache, RangesOfAProject)
{
  QTemporaryDir dir;
  TestProjectSystem ps;
  TreeBuilder t(ps);
  ProjectElement *root = t.solution(dir.filePath("s.kqp"));
  ProjectElement *p = t.project(root, "P");
  t.set(p, "Common", "project_directory", ".");
  AddressRangeList none;
  // With neither a map file nor segments set there is nothing to derive ranges from, and the call
  // reports false.
  EXPECT_FALSE(ps.memoryRanges(p, "Debug", none));
  writeFile(dir.filePath("board.xml"), board);
  t.set(p, "Common", "linker_memory_map_file", dir.filePath("board.xml"));
  AddressRangeList list;
  ASSERT_TRUE(ps.memoryRanges(p, "Debug", list));
  // Five segments make three ranges: the two flash segments merge, and the one of size zero adds
  // none. The last address is inclusive, so 0x10 bytes from 0x40000000 end at 0x4000000f.
  ASSERT_EQ(list.count(), 3);
  EXPECT_EQ(list.at(0)->first(), 0u);
  EXPECT_EQ(list.at(0)->last(), 0x1fffu); // two read-only segments joined
  EXPECT_EQ(list.at(1)->first(), 0x20000000u);
  EXPECT_EQ(list.at(2)->last(), 0x4000000fu);
  EXPECT_EQ(ps.memoryMap(p, "Debug"), ps.memoryMap(p, "Debug"));
  // Register definitions are read without the preprocessor.
  writeFile(dir.filePath("regs.xml"), "<Root name=\"r\"><RegisterGroup name=\"G\" start=\"0x40000000\"/></Root>");
  t.set(p, "Common", "debug_register_definition_file", dir.filePath("regs.xml"));
  EXPECT_TRUE(ps.registerDefinitions(p, "Debug"));
  // An empty file name counts as no definition file, so the result is null even though one was
  // loaded before.
  t.set(p, "Common", "debug_register_definition_file", "");
  EXPECT_EQ(ps.registerDefinitions(p, "Debug"), nullptr);
}

TEST(BoardMemoryDefinition, SegmentsOfTheProjectAsADocumentAFileAndRanges)
{
  QTemporaryDir dir;
  TestProjectSystem ps;
  TreeBuilder t(ps);
  ProjectElement *root = t.solution(dir.filePath("s.kqp"));
  ProjectElement *p = t.project(root, "P");
  t.set(p, "Common", "project_directory", ".");
  const QString path = dir.filePath("board.xml");
  // While the segment property is unset the document is a null string, and writing fails without
  // creating a file.
  EXPECT_TRUE(ps.boardMemoryDefinition(p, "Debug").isNull());
  EXPECT_FALSE(ps.writeBoardMemoryDefinition(p, "Debug", path));
  EXPECT_FALSE(QFile::exists(path));

  // Two blanks count as one; three pieces drop the segment; an access text
  // of neither kind gives no access attribute.
  t.set(p, "Common", "linker_section_placements_segments",
        "FLASH RX 0x08000000 0x00010000;RAM  RW 0x20000000 0x00005000;BAD R 0x0;"
        "X X 0x30000000 0x100;B RWX 0x20005000 0x1000");
  // Addresses and sizes are copied as written, leading zeros included. RX becomes ReadOnly, while
  // RW and RWX both become ReadWrite.
  EXPECT_EQ(ps.boardMemoryDefinition(p, "Debug"),
            "<!DOCTYPE Board_Memory_Definition_File><Root name=\"none\">"
            "<MemorySegment name=\"FLASH\" start=\"0x08000000\" size=\"0x00010000\" access=\"ReadOnly\"/>"
            "<MemorySegment name=\"RAM\" start=\"0x20000000\" size=\"0x00005000\" access=\"ReadWrite\"/>"
            "<MemorySegment name=\"X\" start=\"0x30000000\" size=\"0x100\"/>"
            "<MemorySegment name=\"B\" start=\"0x20005000\" size=\"0x1000\" access=\"ReadWrite\"/>"
            "</Root>");
  ASSERT_TRUE(ps.writeBoardMemoryDefinition(p, "Debug", path));
  // xmllint exits with 0 if the file is well-formed. If it can't be started, execute returns a
  // negative value and the check fails.
  EXPECT_EQ(QProcess::execute("xmllint", {"--noout", path}), 0);
  // Without a memory map file the ranges come from the segments.
  AddressRangeList list;
  ASSERT_TRUE(ps.memoryRanges(p, "Debug", list));
  // RAM ends at 0x20004fff and B starts at 0x20005000 with the same access, so they merge although
  // X stands between them in the property.
  ASSERT_EQ(list.count(), 3);
  EXPECT_EQ(list.at(0)->first(), 0x08000000u);
  EXPECT_EQ(list.at(0)->last(), 0x0800ffffu);
  EXPECT_EQ(list.at(1)->first(), 0x20000000u);
  EXPECT_EQ(list.at(1)->last(), 0x20005fffu); // the two read-write segments joined
  EXPECT_EQ(list.at(2)->first(), 0x30000000u);

  // Quotes, "<", "&" and non-ASCII text in the user's pieces stay inside
  // their attributes; the document parses and keeps them as written.
  t.set(p, "Common", "linker_section_placements_segments",
        QString::fromUtf8("F\"L<A&SH\" RX 0x0 \"/><evil/> ;Speicher\xc3\xa4 RW 0x1000 0x10"));
  // The first segment has four pieces and is kept. Its size piece starts with a quote that, left
  // unescaped, would end the attribute and let the rest become an element of its own.
  const QString text = ps.boardMemoryDefinition(p, "Debug");
  EXPECT_FALSE(text.contains("<evil")) << text.toStdString();
  ASSERT_TRUE(ps.writeBoardMemoryDefinition(p, "Debug", path));
  EXPECT_EQ(QProcess::execute("xmllint", {"--noout", path}), 0) << text.toStdString();
  MemoryMap map;
  ASSERT_TRUE(map.parse(text));
  // Both segments are listed, even the first, whose size is not a number.
  ASSERT_EQ(map.memorySegments(false).size(), 2);
  EXPECT_EQ(map.memorySegments(false).at(0)->attribute("name"), QByteArray("F\"L<A&SH\""));
  // The attribute comes back as UTF-8 bytes, so it is decoded before the comparison.
  EXPECT_EQ(QString::fromUtf8(map.memorySegments(false).at(1)->attribute("name")),
            QString::fromUtf8("Speicher\xc3\xa4"));

  // Only malformed segments: the root alone, still written; an unwritable path: false.
  t.set(p, "Common", "linker_section_placements_segments", "A B C;D");
  // The property is set but has pieces of three and one words, so both are dropped. The result is
  // a document without segments, not the null string of an unset property.
  EXPECT_EQ(ps.boardMemoryDefinition(p, "Debug"),
            "<!DOCTYPE Board_Memory_Definition_File><Root name=\"none\"></Root>");
  EXPECT_TRUE(ps.writeBoardMemoryDefinition(p, "Debug", path));
  // The directories in this path don't exist and are not created, so writing fails.
  EXPECT_FALSE(ps.writeBoardMemoryDefinition(p, "Debug", dir.filePath("no/such/dir/board.xml")));
}
