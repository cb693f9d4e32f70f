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

void writeFile(const QString &path, const QByteArray &text)
{
  ASSERT_TRUE(writeTestFile(path, text));
}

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
  writeFile(file, board);
  MemoryMap *first = ps.loadMemoryMap(file, QString(), true);
  ASSERT_TRUE(first);
  EXPECT_EQ(ps.loadMemoryMap(file, QString(), true), first);
  // Another spelling of the path shares the entry.
  EXPECT_EQ(ps.loadMemoryMap(dir.filePath("maps/../maps/./board.xml"), QString(), true), first);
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
  EXPECT_FALSE(ps.memoryRanges(p, "Debug", none));
  writeFile(dir.filePath("board.xml"), board);
  t.set(p, "Common", "linker_memory_map_file", dir.filePath("board.xml"));
  AddressRangeList list;
  ASSERT_TRUE(ps.memoryRanges(p, "Debug", list));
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
  t.set(p, "Common", "debug_register_definition_file", "");
  EXPECT_EQ(ps.registerDefinitions(p, "Debug"), nullptr);
}
