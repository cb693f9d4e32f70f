/*
 * Tests the front-end layer of a debugger that keeps disassembly listings, a memory cache, startup
 * breakpoints and register descriptions. ListingDebugger stands in for the target and the host: it
 * answers the virtual calls from tables and simple formulas and counts or records what it is
 * asked. Each test sets up those tables, calls the base class, and checks both the result and how
 * often the fake was consulted. Results are kept between calls, so changed answers take effect in
 * these tests after a reset or for a range not yet listed. Documents and breakpoints belong to the
 * tests; the fake only notes that they were released or deleted.
 */
#include "SymbolicDebuggerInterface.h"

#include "FakeSymbolicDebugger.h"
#include "XMLDocument.h"
#include "XMLElement.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>
#include <memory>

// The target layer's breakpoints are opaque to the front end; the test's
// own kind has just the flags word.
class DebuggerBreakpoint
{
public:
  // Starts as nonzero so that the 0 set by markBreakpointInternal can be told apart from an
  // untouched breakpoint.
  int flags = 1;
};

namespace
{
using TestBreakpoint = DebuggerBreakpoint;

// Instructions of 2 bytes, "op <address>", a branch every 0x10 bytes to the
// address 0x40 above; source lines and labels from tables.
class ListingDebugger : public SymbolicDebuggerInterface
{
public:
  FAKE_DEBUGGER_NEUTRAL_OPERATIONS
  FAKE_DEBUGGER_NEUTRAL_MEMORY

  int frameCount() override { return 0; }
  // The text carries the first byte found in the memory cache, or -1 if the address is not cached,
  // so a listing also shows whether its memory was loaded beforehand. An address ending in E is a
  // branch: 0x100E has the target 0x104E.
  QString disassembleOne(uint32_t address, int &size, bool &hasTarget, uint32_t &target) override
  {
    ++disassembled;
    size = 2;
    hasTarget = (address & 0xF) == 0xE;
    target = address + 0x40;
    const unsigned char *b = cacheBytes(address);
    return QString("op %1 %2").arg(address, 0, 16).arg(b ? int(*b) : -1);
  }
  // Each byte is the low byte of its address, so the byte at 0x105 is 0x05 and expected values can
  // be worked out without a table.
  void readTargetMemory(uint32_t address, uint32_t length, unsigned char *buffer) override
  {
    ++memoryReads;
    for (uint32_t i = 0; i < length; ++i)
      buffer[i] = uint8_t(address + i);
  }
  // Succeeds only for the exact address at which a line starts. The file has a full path, while
  // the headers in the listing show just the name.
  bool lineStartingAt(uint32_t address, QString &file, int &line) override
  {
    auto it = lines.find(address);
    if (it == lines.end())
      return false;
    file = "/src/dir/main.c";
    line = it->second;
    return true;
  }
  QString symbolAt(uint32_t address) override
  {
    auto it = symbols.find(address);
    return it == symbols.end() ? QString() : it->second;
  }
  bool hostShowLabels() override { return labels; }
  bool hostShowSource() override { return source; }
  QString hostSourceLine(const QString &, int line) override { return line == 7 ? QString() : "text " + QString::number(line); }
  // Knows two names, in lower case, and gives -1 for others.
  int registerNumber(const QString &name) override { return name == "r7" ? 7 : name == "xpsr" ? 16 : -1; }
  int lineOfAddress(uint32_t address, QString &program, QString &file) override
  {
    if (address < 0x100 || address >= 0x200)
      return -1;
    program = "prog.elf";
    file = "main.c";
    return int(address - 0x100) / 8 + 1;
  }
  uint32_t addressOfLine(const QString &program, const QString &file, int line) override
  {
    return program == "prog.elf" && file == "main.c" ? 0x100 + uint32_t(line - 1) * 8 : noAddress;
  }
  // Records the pointer without freeing it, since the tests keep their breakpoints on the stack.
  void deleteBreakpoint(DebuggerBreakpoint *b) override { deleted.push_back(b); }
  void breakpointsChanged() override { ++changes; }
  void markBreakpointInternal(DebuggerBreakpoint *b) override { b->flags = 0; }

  // Counts the requests, which lets a test see whether the parsed description was reused. The
  // document may be null.
  XMLDocument *hostRegisterDescription() override
  {
    ++documentRequests;
    return document;
  }
  void hostReleaseRegisterDescription(XMLDocument *d) override { released.push_back(d); }
  // An element without a property passes; otherwise the comma-separated list must contain the
  // active one. "M4,M7" passes for M4 but not for M3.
  bool hostPropertyFilter(const XMLElement *e) override
  {
    const char *p = e->attribute("property");
    if (!p)
      return true;
    return QString(p).split(',').contains(activeProperty);
  }
  XMLElement *hostMemoryMap() override { return map; }
  void hostReleaseMemoryMap(XMLElement *m) override { releasedMaps.push_back(m); }

  std::map<uint32_t, int> lines;
  std::map<uint32_t, QString> symbols;
  bool labels = true;
  bool source = true;
  int disassembled = 0;
  int memoryReads = 0;
  std::vector<DebuggerBreakpoint *> deleted;
  int changes = 0;
  XMLDocument *document = nullptr;
  int documentRequests = 0;
  std::vector<XMLDocument *> released;
  XMLElement *map = nullptr;
  std::vector<XMLElement *> releasedMaps;
  QString activeProperty = "M3";
};


} // namespace

TEST(SymbolicDebuggerInterface, BaseAnswers)
{
  ListingDebugger d;
  // 5 - 10 would wrap around in unsigned arithmetic, so the result stops at 0. In the same way
  // 0xFFFFFFF0 + 0x20 stops at the highest address.
  EXPECT_EQ(d.addressBefore(5, 10), 0u);
  EXPECT_EQ(d.addressBefore(0x100, 0x10), 0xF0u);
  EXPECT_EQ(d.addressAfter(0xFFFFFFF0u, 0x20), 0xFFFFFFFFu);
  EXPECT_EQ(d.addressAfter(0x100, 0x10), 0x110u);
  EXPECT_EQ(d.defaultBreakpointAccess(), "Execute");
  EXPECT_EQ(d.pcName(), "PC");
  EXPECT_EQ(d.spName(), "SP");
  EXPECT_EQ(d.isRunnable(), 1);
  EXPECT_EQ(d.targetReady(), 1);
  EXPECT_EQ(d.hostDisplayLimit(), 256);
  EXPECT_TRUE(d.disassemblyModes().isEmpty());
  // A mode is kept as given even though the base class lists none.
  d.setDisassemblyMode("Thumb");
  EXPECT_EQ(d.disassemblyMode(), "Thumb");
  uint32_t value = 0;
  EXPECT_FALSE(d.readImage(0, false, value));

  QString file;
  int line = 0;
  uint32_t first = 0;
  ASSERT_TRUE(d.statementOf(0x10B, file, line, first));
  EXPECT_EQ(file, "main.c");
  EXPECT_EQ(line, 2);
  EXPECT_EQ(first, 0x108u);
  EXPECT_FALSE(d.statementOf(0x50, file, line, first));
}

TEST(SymbolicDebuggerInterface, RangesSaturateAtTheEndsOfTheAddressSpace)
{
  ListingDebugger d;
  // A range reaches 200 bytes to either side of the address. Here the start would fall below 0 and
  // is held there, while the end is not affected.
  d.setDisassemblyRange(0x40);
  EXPECT_EQ(d.disassemblyRangeStart(), 0u);
  EXPECT_EQ(d.disassemblyRangeEnd(), 0x40u + 200);
  d.setDisassemblyRange(0xFFFFFFA0u);
  EXPECT_EQ(d.disassemblyRangeStart(), 0xFFFFFFA0u - 200);
  EXPECT_EQ(d.disassemblyRangeEnd(), 0xFFFFFFFFu);
  // True moves the start down by 256 bytes and false moves the end up; an end already at the top
  // stays there.
  d.extendDisassemblyRange(true);
  EXPECT_EQ(d.disassemblyRangeStart(), 0xFFFFFFA0u - 200 - 256);
  d.extendDisassemblyRange(false);
  EXPECT_EQ(d.disassemblyRangeEnd(), 0xFFFFFFFFu);
  // A listing up to the last address ends without wrapping around.
  d.source = false;
  // The last instruction is at 0xFFFFFFFE, and 2 more would wrap to 0, so the loop over addresses
  // must stop by itself. This instruction is also a branch, but no symbol is known at its target
  // and nothing is appended.
  const QStringList top = d.disassembly();
  EXPECT_EQ(top.back(), QString("    op %1 %2").arg(0xFFFFFFFEu, 0, 16).arg(0xFE));
}

TEST(SymbolicDebuggerInterface, ListingHeadersSourceAndLabels)
{
  ListingDebugger d;
  d.lines = {{0x1000, 3}, {0x1002, 4}, {0x1020, 5}, {0x1030, 20}};
  d.symbols = {{0x1000, "main"}, {0x1004, "inner"}, {0x104E, "far"}};
  // The range first starts at 0x1000, and the extension moves it to 0xF00. The instructions before
  // 0x1000 have no source, so the listing there must not disturb the first header.
  d.setDisassemblyRange(0x1000 + 200);
  d.extendDisassemblyRange(true);  // from 0x1000 - 256
  const QStringList lines = d.disassembly();
  // Find the listing of 0x1000 onward.
  const int first = int(lines.indexOf(QRegularExpression("^--- main\\.c -- 1 -+$")));
  ASSERT_GE(first, 0) << lines.join('\n').toStdString();
  // Headers are filled with dashes to a width of 60 characters.
  EXPECT_EQ(lines[first].size(), 60);
  // Lines 1 and 2 of the file before line 3, then its instruction.
  EXPECT_EQ(lines[first + 1], "text 1");
  EXPECT_EQ(lines[first + 2], "text 2");
  EXPECT_EQ(lines[first + 3], "text 3");
  EXPECT_EQ(lines[first + 4], "    op 1000 0");
  // Line 4 follows line 3 within 10 instructions: no header.
  EXPECT_EQ(lines[first + 5], "text 4");
  EXPECT_EQ(lines[first + 6], "    op 1002 2");
  // A label without source.
  EXPECT_EQ(lines[first + 7], "<inner>");
  // The instructions from 0x1004 on follow one per entry, so 0x100E is five entries further, at
  // first + 13.
  EXPECT_EQ(lines[first + 8], "    op 1004 4");
  // 0x100E branches to 0x104E, which has a symbol.
  EXPECT_EQ(lines[first + 13], "    op 100e 14 <far>");
  // Line 5 comes after more than 10 instructions: a header, though it is
  // the next line.
  const int five = int(lines.indexOf("text 5"));
  EXPECT_EQ(lines[five - 1], "--- main.c -- 5 --------------------------------------------");
  // Line 20 jumps more than 4 lines: the 4 before it, the empty line 7 was
  // never due; lines 16-19 are shown.
  const int twenty = int(lines.indexOf("text 20"));
  EXPECT_EQ(lines[twenty - 5], "--- main.c -- 16 -------------------------------------------");
  EXPECT_EQ(lines[twenty - 4], "text 16");
  EXPECT_EQ(lines[twenty - 1], "text 19");

  // Display lines map back to instructions and the other way.
  EXPECT_EQ(d.disassemblyAddressOf(first + 5), 0x1000u);
  // Display lines count from 1 while the list counts from 0. Display line first + 1 is therefore
  // the header, which belongs to no instruction, and the instruction at index first + 4 is display
  // line first + 5.
  EXPECT_EQ(d.disassemblyAddressOf(first + 1), SymbolicDebuggerInterface::noAddress);
  // 0x1003 is the second byte of the instruction at 0x1002, and an address inside an instruction
  // finds that instruction's line.
  EXPECT_EQ(d.disassemblyLineOf(0x1003), first + 7);
  EXPECT_EQ(d.disassemblyAddressOf(0), SymbolicDebuggerInterface::noAddress);

  // Without labels and source: instructions only.
  ListingDebugger plain;
  // The same tables are used as above, so headers, source and labels are missing only because the
  // two switches are off.
  plain.labels = plain.source = false;
  plain.lines = d.lines;
  plain.symbols = d.symbols;
  plain.setDisassemblyRange(0x1000);
  for (const QString &l : plain.disassembly())
    EXPECT_TRUE(l.startsWith("    op ")) << l.toStdString();
}

TEST(SymbolicDebuggerInterface, ListingCacheBuildsOnceAndReplacesCoveringBlocks)
{
  ListingDebugger d;
  d.source = false;
  d.setDisassemblyRange(0x2000);
  const QStringList once = d.disassembly();
  // Together with memoryReads this shows that the second call neither disassembles nor reads
  // again, and that the memory of the whole range came in one read.
  const int calls = d.disassembled;
  EXPECT_EQ(d.disassembly(), once);
  EXPECT_EQ(d.disassembled, calls);
  EXPECT_EQ(d.memoryReads, 1);
  EXPECT_EQ(d.disassemblyBlockCount(), 1);
  // A wider range leaves the older block in place.
  d.extendDisassemblyRange(false);
  // The end now lies 256 bytes beyond the existing block, so that block cannot serve the range and
  // a second one is built.
  d.disassembly();
  EXPECT_EQ(d.disassemblyBlockCount(), 2);
  // A range inside an older block's range replaces the first such block.
  d.setDisassemblyRange(0x5000);
  d.extendDisassemblyRange(true);
  d.extendDisassemblyRange(false);
  // Both extensions come before the listing, so a single block is built that reaches 456 bytes to
  // either side of 0x5000.
  d.disassembly();
  EXPECT_EQ(d.disassemblyBlockCount(), 3);
  // An address a block holds gives that block's range.
  d.setDisassemblyRange(0x5000 + 356);
  // 0x5000 + 356 lies within those 456 bytes. Taking over the block's range, instead of 200 bytes
  // around the new address, lets the existing listing be used again.
  EXPECT_EQ(d.disassemblyRangeStart(), 0x5000u - 200 - 256);
  EXPECT_EQ(d.disassemblyRangeEnd(), 0x5000u + 200 + 256);
  d.clearDisassemblyCache();
  EXPECT_EQ(d.disassemblyBlockCount(), 0);
  d.setDisassemblyRange(0x5000);
  d.disassembly();
  d.setDisassemblyRange(0x5000 + 2);  // held by the block: keeps its range
  EXPECT_EQ(d.disassemblyRangeStart(), 0x5000u - 200);
  // An address no block holds is listed on demand.
  EXPECT_GT(d.disassemblyLineOf(0x9000), 0);
  // One block was built around 0x5000 after the clearing, and the query for 0x9000 added the
  // other.
  EXPECT_EQ(d.disassemblyBlockCount(), 2);
  // Unlike clearDisassemblyCache, whose effect is checked above on the blocks alone, reset is also
  // expected to drop the cached memory.
  d.reset();
  EXPECT_EQ(d.disassemblyBlockCount(), 0);
  EXPECT_FALSE(d.cacheCovers(0x9000, 1));
}

TEST(SymbolicDebuggerInterface, MemoryCache)
{
  ListingDebugger d;
  EXPECT_FALSE(d.cacheCovers(0, 0));
  d.cacheLoad(0x100, 0x10);
  EXPECT_TRUE(d.cacheCovers(0x100, 0x10));
  EXPECT_TRUE(d.cacheCovers(0x108, 8));
  // 0x108 + 9 goes one byte past the end at 0x110; a partly cached range does not count as
  // covered.
  EXPECT_FALSE(d.cacheCovers(0x108, 9));
  EXPECT_FALSE(d.cacheCovers(0xFF, 1));
  // In 32 bits 0xFFFFFFFF + 0x102 wraps to 0x101, which would look like an end inside the cached
  // block. The check must not be fooled by that.
  EXPECT_FALSE(d.cacheCovers(0xFFFFFFFFu, 0x102));
  // These bytes are already cached, so the load makes no target read.
  d.cacheLoad(0x104, 4);
  EXPECT_EQ(d.memoryReads, 1);
  EXPECT_EQ(*d.cacheBytes(0x105), 0x05);
  const unsigned char bytes[] = {9, 8, 7};
  d.cacheStore(0x200, 3, bytes);
  EXPECT_EQ(*d.cacheBytes(0x202), 7);
  // One past the three stored bytes there is nothing, and callers must expect a null pointer.
  EXPECT_EQ(d.cacheBytes(0x203), nullptr);
}

TEST(SymbolicDebuggerInterface, StartupBreakpointsAreInternalUntilHit)
{
  ListingDebugger d;
  TestBreakpoint completion, initial, other;
  d.setStartupCompletionBreakpoint(&completion);
  d.setInitialBreakpoint(&initial);
  // Setting a startup breakpoint also marks it internal, which the fake shows by clearing the
  // flags.
  EXPECT_EQ(completion.flags, 0u);
  EXPECT_EQ(initial.flags, 0u);
  // A breakpoint that is neither of the two startup ones is ignored, and without a deletion no
  // change is announced.
  d.removeStartupBreakpoints({&other});
  EXPECT_TRUE(d.deleted.empty());
  EXPECT_EQ(d.changes, 0);
  // The list mixes a startup breakpoint with an ordinary one. Only the first is deleted, its
  // pointer is cleared, and the completion breakpoint stays because it was not in the list.
  d.removeStartupBreakpoints({&initial, &other});
  ASSERT_EQ(d.deleted.size(), 1u);
  EXPECT_EQ(d.deleted[0], &initial);
  EXPECT_EQ(d.initialBreakpoint(), nullptr);
  EXPECT_EQ(d.startupCompletionBreakpoint(), &completion);
  EXPECT_EQ(d.changes, 1);
  d.reset();
  EXPECT_EQ(d.startupCompletionBreakpoint(), nullptr);
}

namespace
{
// Each entry covers one rule of the parser: "@" starts that name a register, sums and hexadecimal
// numbers, missing attributes, an element that is not a register, properties that hide an element,
// a repeated group name and a name outside ASCII.
const char *registerXml = R"(<Registers>
  <Group name="CPU" default_visible="Yes" default_open="No">
    <Register name="r7" start="@r7" size="4" description="frame pointer"/>
    <Register name="xPSR" start="@xpsr" size="0x4" access="ReadOnly">
      <BitField name="N" start="31" size="1"/>
      <BitField name="ISR" start="0" size="9" start2="0x10" size2="2">
        <Enum name="Thread" value="0"/>
        <Enum name="HardFault" value="0x3" property="M4"/>
      </BitField>
      <BitField name="GE" start="16" size="4" property="M4"/>
    </Register>
    <Note name="not a register"/>
    <Register name="s0" start="@s0" format="fp" access="WriteOnly" property="M4,M7"/>
    <Register name="fpscr" start="0x20 + 4" access="None" property="M3,M4"/>
  </Group>
  <Group name="FPU" property="M4" default_visible="Yes"/>
  <Group name="CPU" default_visible="No">
    <Register name="second"/>
  </Group>
  <Group name="Système" default_open="Yes"/>
</Registers>)";

// GPIO appears twice so that merging can be tested. SysTick lies under Processor and must be
// found, while the group under Other must not be.
const char *memoryMapXml = R"(<Root name="board">
  <MemorySegment name="Peripherals" start="0x40000000">
    <RegisterGroup name="GPIO" default_visible="Yes">
      <Register name="DIR" start="0x40000000" size="4"/>
    </RegisterGroup>
    <RegisterGroup name="UART">
      <Register name="DATA" start="0x40001000" size="1"/>
    </RegisterGroup>
    <RegisterGroup name="GPIO" default_open="Yes">
      <Register name="OUT" start="0x40000000 + 0x10" size="4"/>
    </RegisterGroup>
  </MemorySegment>
  <Processor name="cpu">
    <RegisterGroup name="SysTick"><Register name="CTRL" start="0xE000E010" size="4"/></RegisterGroup>
  </Processor>
  <Other><RegisterGroup name="Hidden"/></Other>
</Root>)";
} // namespace

TEST(SymbolicDebuggerInterface, RegisterGroupsFromTheDescription)
{
  XMLDocument document;
  ASSERT_TRUE(document.parse(registerXml));
  ListingDebugger d;
  d.document = &document;
  // FPU is hidden because its property is M4 and the active one is M3. The repeated CPU is listed
  // once, at its first place.
  EXPECT_EQ(d.registerGroups(), QStringList({"CPU", "Système"}));
  bool visible = false, open = true;
  ASSERT_TRUE(d.registerGroupFlags("CPU", visible, open));
  EXPECT_TRUE(visible);  // from the first group of that name
  EXPECT_FALSE(open);
  // A group that is filtered out is treated just like one that does not exist.
  EXPECT_FALSE(d.registerGroupFlags("FPU", visible, open));
  EXPECT_EQ(d.registersOfGroup("FPU"), nullptr);
  EXPECT_EQ(d.registersOfGroup("nothing"), nullptr);

  const std::vector<RegisterViewDescription> *cpu = d.registersOfGroup("CPU");
  ASSERT_NE(cpu, nullptr);
  // r7, xPSR and fpscr remain: the Note is no register, s0 needs M4 or M7, and the register of the
  // second CPU group is not added.
  ASSERT_EQ(cpu->size(), 3u);
  EXPECT_EQ((*cpu)[0].name, "r7");
  EXPECT_EQ((*cpu)[0].location, 7u);
  EXPECT_TRUE((*cpu)[0].isRegisterNumber);
  EXPECT_EQ((*cpu)[0].description, "frame pointer");
  const RegisterViewDescription &psr = (*cpu)[1];
  EXPECT_EQ(psr.location, 16u);
  EXPECT_EQ(psr.size, 4u);
  EXPECT_EQ(psr.access, RegisterViewDescription::ReadOnly);
  ASSERT_EQ(psr.bitFields.size(), 2u);  // GE is filtered out
  EXPECT_EQ(psr.bitFields[1].name, "ISR");
  // The second part of a split field may be written in hexadecimal, 0x10 = 16. A field with no
  // second part has 0 there.
  EXPECT_EQ(psr.bitFields[1].start2, 16u);
  EXPECT_EQ(psr.bitFields[1].size2, 2u);
  EXPECT_EQ(psr.bitFields[0].start2, 0u);
  // Enumerators are not filtered.
  ASSERT_EQ(psr.bitFields[1].enumerators.size(), 2u);
  // HardFault stays although its property is M4, which is not active.
  EXPECT_EQ(psr.bitFields[1].enumerators[1].second, 3u);
  EXPECT_EQ((*cpu)[2].name, "fpscr");
  // The start is a sum, 0x20 + 4 = 0x24.
  EXPECT_EQ((*cpu)[2].location, 0x24u);
  EXPECT_EQ((*cpu)[2].access, RegisterViewDescription::NoAccess);
  EXPECT_EQ((*cpu)[2].size, 0u);
  // The same pointer comes back and the document was requested once, so the descriptions are built
  // a single time and then kept.
  EXPECT_EQ(d.registersOfGroup("CPU"), cpu);
  EXPECT_EQ(d.documentRequests, 1);

  // Reset releases the document; the next use asks for it again.
  d.reset();
  ASSERT_EQ(d.released.size(), 1u);
  EXPECT_EQ(d.released[0], &document);
  // The filter is changed after the reset, since descriptions built earlier would still reflect
  // M3.
  d.activeProperty = "M4";
  EXPECT_EQ(d.registerGroups(), QStringList({"CPU", "FPU", "Système"}));
  EXPECT_EQ(d.documentRequests, 2);
  const std::vector<RegisterViewDescription> *m4 = d.registersOfGroup("CPU");
  // s0 joins the three registers seen before.
  ASSERT_EQ(m4->size(), 4u);
  EXPECT_EQ((*m4)[2].name, "s0");
  EXPECT_EQ((*m4)[2].access, RegisterViewDescription::WriteOnly);
  EXPECT_TRUE((*m4)[2].isFloatingPoint);
  // registerNumber gives -1 for s0, which becomes 0xFFFFFFFF in the unsigned location. The entry
  // is kept, so users of the list must expect this value.
  EXPECT_EQ((*m4)[2].location, uint32_t(-1));  // no such register
  EXPECT_EQ((*m4)[1].bitFields.size(), 3u);

  // Without a document there are no groups.
  ListingDebugger none;
  EXPECT_TRUE(none.registerGroups().isEmpty());
  EXPECT_TRUE(none.peripheralGroups().isEmpty());
  // The base property filter keeps nothing.
  EXPECT_FALSE(none.SymbolicDebuggerInterface::hostPropertyFilter(nullptr));
}

TEST(SymbolicDebuggerInterface, PeripheralGroupsFromTheMemoryMap)
{
  XMLDocument document;
  ASSERT_TRUE(document.parse(memoryMapXml));
  ListingDebugger d;
  d.map = dynamic_cast<XMLElement *>(document.root);
  ASSERT_NE(d.map, nullptr);
  // The groups come in the order in which their names first appear, across segment and processor.
  EXPECT_EQ(d.peripheralGroups(), QStringList({"GPIO", "UART", "SysTick"}));
  bool visible = false, open = true;
  ASSERT_TRUE(d.peripheralGroupFlags("GPIO", visible, open));
  EXPECT_TRUE(visible);
  EXPECT_FALSE(open);  // from the first element of the name
  const std::vector<RegisterViewDescription> *gpio = d.registersOfPeripheralGroup("GPIO");
  ASSERT_NE(gpio, nullptr);
  // Unlike the register groups above, peripheral groups of one name are merged, so DIR and OUT
  // come from two elements. The flags are still those of the first.
  ASSERT_EQ(gpio->size(), 2u);
  EXPECT_EQ((*gpio)[0].name, "DIR");
  EXPECT_EQ((*gpio)[1].location, 0x40000010u);
  // A peripheral's location is an address and not a register number.
  EXPECT_FALSE((*gpio)[1].isRegisterNumber);
  EXPECT_EQ(d.registersOfPeripheralGroup("Hidden"), nullptr);
  d.reset();
  ASSERT_EQ(d.releasedMaps.size(), 1u);
  // After the reset released the map, the next query asks the host for it again and finds the same
  // three groups.
  EXPECT_EQ(d.peripheralGroups().size(), 3);
}

// Memory maps written by the SVD converter give register starts relative to
// their group ("+0x04"), groups relative to their segment, and enumerator
// values as starts ("0b01").
TEST(SymbolicDebuggerInterface, RelativeStartsAndEnumeratorStartsOfMemoryMaps)
{
  // Mixes relative starts, which begin with "+", with absolute ones, and has one group inside a
  // segment and one directly under the processor.
  const char *xml = R"(<Processor name="MVT100">
  <MemorySegment name="APB" start="0x40000000">
    <RegisterGroup name="TIMER0" start="+0x2000">
      <Register start="+0x00" size="4" name="CR">
        <BitField start="4" size="4" name="MODE">
          <Enum name="ONESHOT" start="0b01"/>
          <Enum name="PERIODIC" start="0x2"/>
        </BitField>
      </Register>
      <Register start="+0x10+4" size="4" name="CTRL1"/>
    </RegisterGroup>
  </MemorySegment>
  <RegisterGroup name="SysTick" start="0xE000E010">
    <Register start="+0x4" size="4" name="LOAD"/>
    <Register start="0xE000E018" size="4" name="VAL"/>
  </RegisterGroup>
</Processor>)";
  XMLDocument document;
  ASSERT_TRUE(document.parse(xml));
  ListingDebugger d;
  d.map = dynamic_cast<XMLElement *>(document.root);
  const std::vector<RegisterViewDescription> *timer = d.registersOfPeripheralGroup("TIMER0");
  ASSERT_NE(timer, nullptr);
  ASSERT_EQ(timer->size(), 2u);
  EXPECT_EQ((*timer)[0].location, 0x40002000u);
  // The starts add up along the nesting: 0x40000000 + 0x2000 + 0x10 + 4 = 0x40002014.
  EXPECT_EQ((*timer)[1].location, 0x40002014u);
  ASSERT_EQ((*timer)[0].bitFields.size(), 1u);
  const auto &enums = (*timer)[0].bitFields[0].enumerators;
  ASSERT_EQ(enums.size(), 2u);
  // The value comes from the start attribute when the enumerator is written that way, and "0b01"
  // is read as binary.
  EXPECT_EQ(enums[0].second, 1u);
  EXPECT_EQ(enums[1].second, 2u);
  const std::vector<RegisterViewDescription> *systick = d.registersOfPeripheralGroup("SysTick");
  ASSERT_NE(systick, nullptr);
  // With no segment around it the group's own start is the base: 0xE000E010 + 4 = 0xE000E014.
  EXPECT_EQ((*systick)[0].location, 0xE000E014u);
  // A start without the leading "+" is absolute, so the group's start is not added a second time.
  EXPECT_EQ((*systick)[1].location, 0xE000E018u);
  d.reset();
}
