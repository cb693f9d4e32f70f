// The ARM debugger's disassembly listing: the listed range, the cache and
// the line/address lookups, the texts of the listing's lines, and listings
// of real programs (Cortex-M3 Thumb-2, Cortex-M4F, ARM926 with Thumb
// functions, a program moved by a load offset) beside
// arm-none-eabi-objdump's: addresses, unit sizes, opcodes, labels, literal
// pool words and the source lines "-l" places.
#include "ListingTestSupport.h"

#include <QRegularExpression>

#include "ARMElfDwarfFile.h"
#include "ElfFile.h"
#include "ElfSection.h"
#include "LineAddressTable.h"
#include "LoadFileSectionInterface.h"
#include "MyARMInstructionSetDisassembler.h"

#include <set>

using namespace listing;

namespace
{
// One unit of a listing: an instruction or a data word.
struct Unit
{
  uint32_t address = 0;
  int size = 0;
  QString opcode;  // upper-case hex digits, no blanks
  QString text;
};

struct Listing
{
  std::map<uint32_t, Unit> units;
  std::map<uint32_t, std::set<QString>> labels;
  std::map<uint32_t, int> sourceLines;  // address -> source line shown before it
};

// objdump -d (with -l: "file:line" lines) of the ELF, from `from` on.
Listing objdumpListing(const QStringList &args)
{
  Listing listing;
  QString out;
  runTool(toolchainTool("objdump"), args, &out);
  static const QRegularExpression label(QStringLiteral("^([0-9a-f]{8}) <(.+)>:$"));
  static const QRegularExpression unit(QStringLiteral("^ *([0-9a-f]+):\\t([0-9a-f ]+?) *\\t(.*)$"));
  static const QRegularExpression line(QStringLiteral("^/.*:(\\d+)( \\(discriminator \\d+\\))?$"));
  int pendingLine = -1;
  for (const QString &text : out.split(QLatin1Char('\n'))) {
    QRegularExpressionMatch m = label.match(text);
    if (m.hasMatch()) {
      listing.labels[m.captured(1).toUInt(nullptr, 16)].insert(m.captured(2));
      continue;
    }
    m = line.match(text);
    if (m.hasMatch()) {
      pendingLine = m.captured(1).toInt();
      continue;
    }
    m = unit.match(text);
    if (!m.hasMatch())
      continue;
    Unit u;
    u.address = m.captured(1).toUInt(nullptr, 16);
    u.opcode = m.captured(2).remove(QLatin1Char(' ')).toUpper();
    u.size = u.opcode.size() / 2;
    u.text = m.captured(3);
    listing.units[u.address] = u;
    if (pendingLine > 0)
      listing.sourceLines[u.address] = pendingLine;
    pendingLine = -1;
  }
  return listing;
}

// Our listing's lines, read back: with addresses shown, an instruction line
// is "AAAAAAAA       " + 12-character opcode column + text.
Listing parseOurs(const QStringList &lines, const LineAddressTable &table)
{
  Listing listing;
  std::vector<QString> pendingLabels;
  int pendingSource = -1;
  for (int i = 0; i < lines.size(); ++i) {
    const QString &text = lines[i];
    if (text.startsWith(QLatin1Char('<')) && text.endsWith(QLatin1Char('>'))) {
      pendingLabels.push_back(text.mid(1, text.size() - 2));
      continue;
    }
    if (text.startsWith(QLatin1String("--- "))) {
      pendingSource = 0;
      continue;
    }
    uint32_t address = 0, length = 0;
    if (!table.addressForLine(uint32_t(i + 1), &address, &length)) {
      ++pendingSource;  // a source text line
      continue;
    }
    Unit u;
    u.address = address;
    u.size = int(length);
    EXPECT_EQ(text.left(8), QStringLiteral("%1").arg(address, 8, 16, QLatin1Char('0')).toUpper()) << i;
    u.opcode = text.mid(15, 12).trimmed();
    u.text = text.mid(27);
    listing.units[address] = u;
    for (const QString &l : pendingLabels)
      listing.labels[address].insert(l);
    pendingLabels.clear();
    if (pendingSource >= 0)
      listing.sourceLines[address] = pendingSource;
    pendingSource = -1;
  }
  return listing;
}

// The address range of an ELF section.
bool sectionRange(const QString &path, const char *name, uint32_t &start, uint32_t &end)
{
  ElfFile elf;
  elf.load(Path(path));
  ElfSection *s = elf.sectionByName(QLatin1String(name));
  if (!s || s->header().sh_size == 0)
    return false;
  start = s->header().sh_addr;
  end = start + s->header().sh_size - 1;
  return true;
}

// Lists [start, end] of the loaded program with its target bytes.
QStringList listRange(Session &s, ElfDwarfFile *file, uint32_t start, uint32_t end, LineAddressTable &table,
                      bool showSource, const unsigned char *bytes = nullptr)
{
  std::vector<unsigned char> read;
  if (!bytes) {
    read.assign(size_t(end - start + 1 + 4), 0xFE);
    s.debugger->readMemoryFilled(start, uint32_t(read.size()), read.data());
    bytes = read.data();
  }
  QStringList lines;
  s.debugger->listDisassembly(file, 0, start, end, bytes, lines, table, true, true, showSource);
  table.sort();
  return lines;
}

// The mnemonic of an instruction text, without a width qualifier.
QString mnemonicOf(const QString &text)
{
  QString m = text.simplified().section(QLatin1Char(' '), 0, 0).toLower();
  if (m.endsWith(QLatin1String(".w")) || m.endsWith(QLatin1String(".n")))
    m.chop(2);
  return m;
}

// The mnemonic with the aliases that disassemblers prefer differently
// brought to one form: "neg" as "rsb" from 0, "mov" of a shifted register as
// the shift, a "nop" that is a move by what it moves, "stmia"/"ldmia" as "stm"/"ldm", multiple stores and loads
// through sp with write-back, and single-register stores and loads that
// push or pop, as "push" and "pop".
QString canonicalMnemonic(const QString &text)
{
  QString m = mnemonicOf(text);
  auto replacePrefix = [&](const char *from, const char *to) {
    if (m.startsWith(QLatin1String(from))) {
      m = QLatin1String(to) + m.mid(int(strlen(from)));
      return true;
    }
    return false;
  };
  if (replacePrefix("neg", "rsb"))
    return m;
  // "nop @ (mov r8, r8)": the instruction objdump names in its comment.
  const int comment = text.indexOf(QLatin1String("@ ("));
  if (m == QLatin1String("nop") && comment > 0)
    return canonicalMnemonic(text.mid(comment + 3));
  if (m.startsWith(QLatin1String("mov")))
    for (const char *shift : {"lsl", "lsr", "asr", "ror", "rrx"})
      if (text.contains(QLatin1String(shift)))
        return QLatin1String(shift) + m.mid(3);
  replacePrefix("stmia", "stm") || replacePrefix("stmea", "stm") || replacePrefix("ldmia", "ldm") ||
      replacePrefix("ldmfd", "ldm") || replacePrefix("stmfd", "stmdb");
  if (text.contains(QLatin1String("sp!, {")))
    replacePrefix("stmdb", "push") || replacePrefix("ldm", "pop");
  if (text.contains(QLatin1String("[sp, #-4]!")))
    replacePrefix("str", "push");
  if (text.contains(QLatin1String("[sp], #4")))
    replacePrefix("ldr", "pop");
  return m;
}

bool sameMnemonic(const QString &ours, const QString &objdump)
{
  return canonicalMnemonic(ours) == canonicalMnemonic(objdump);
}

// Every unit of objdump's listing is one of ours at the same address with
// the same size, opcode and mnemonic, except the halfwords objdump cannot
// decode before a function; objdump's labels are among ours.
void expectSameUnits(const Listing &ours, const Listing &reference, bool withData = true)
{
  int compared = 0, data = 0;
  for (const auto &[address, unit] : reference.units) {
    SCOPED_TRACE(QStringLiteral("0x%1: %2").arg(address, 0, 16).arg(unit.text).toStdString());
    auto it = ours.units.find(address);
    if (unit.text.contains(QLatin1String("out of bounds"))) {
      // A halfword with a function after it: one 16-bit unit of ours.
      ASSERT_NE(it, ours.units.end());
      EXPECT_EQ(it->second.size, 2);
      continue;
    }
    ASSERT_NE(it, ours.units.end());
    const Unit &mine = it->second;
    EXPECT_EQ(mine.size, unit.size);
    if (unit.text.startsWith(QLatin1String(".word"))) {
      ++data;
      EXPECT_TRUE(mine.text.startsWith(QLatin1String(".word 0x") + unit.opcode)) << mine.text.toStdString();
    }
    EXPECT_EQ(mine.opcode, unit.opcode);
    ++compared;
    if (!unit.text.startsWith(QLatin1Char('.')))
      EXPECT_TRUE(sameMnemonic(mine.text, unit.text)) << mine.text.toStdString();
  }
  EXPECT_GT(compared, 20);
  if (withData)
    EXPECT_GT(data, 0) << "no literal pool words";
  for (const auto &[address, names] : reference.labels)
    for (const QString &name : names) {
      auto it = ours.labels.find(address);
      EXPECT_TRUE(it != ours.labels.end() && it->second.count(name))
          << name.toStdString() << " at 0x" << std::hex << address;
    }
}

class ListingProgram : public ::testing::TestWithParam<Variant>
{
protected:
  void SetUp() override
  {
    if (!toolchainPresent())
      GTEST_SKIP() << "arm-none-eabi-gcc not found";
  }
};

TEST_P(ListingProgram, EqualsObjdump)
{
  // Frame information written as data (-fno-dwarf2-cfi-asm, as the IDE's
  // builds do) puts data mapping symbols in .debug_frame at offsets that
  // coincide with code addresses; they do not make that code data.
  struct Case
  {
    const char *source;
    QStringList extra;
  };
  const Case cases[] = {
      {"listed.c", {}},
      {"evaluated.c", {}},
      {"listed.c", {QStringLiteral("-fno-dwarf2-cfi-asm"), QStringLiteral("-ffunction-sections")}},
      {"evaluated.c", {QStringLiteral("-fno-dwarf2-cfi-asm"), QStringLiteral("-ffunction-sections")}},
  };
  for (const Case &c : cases) {
    const char *source = c.source;
    SCOPED_TRACE(std::string(source) + " " + c.extra.join(QLatin1Char(' ')).toStdString());
    Session s(GetParam(), source, c.extra);
    ASSERT_TRUE(s.debugger);
    uint32_t start = 0, end = 0;
    ASSERT_TRUE(sectionRange(s.path, ".text", start, end));
    LineAddressTable table;
    const QStringList lines = listRange(s, s.debugger->findLoadFile(QString()), start, end, table, false);
    const Listing ours = parseOurs(lines, table);
    const Listing reference = objdumpListing({QStringLiteral("-d"), s.path});
    expectSameUnits(ours, reference);
    // Mixed code lists both unit sizes of Thumb and the ARM words.
    std::set<int> sizes;
    for (const auto &entry : ours.units)
      sizes.insert(entry.second.size);
    EXPECT_TRUE(sizes.count(2) && sizes.count(4));
  }
}

// A single instruction's length is that of the instruction: 2 for a 16-bit
// Thumb one, 4 for 32-bit Thumb and ARM ones.
TEST_P(ListingProgram, DisassembleOneGivesTheInstructionLength)
{
  Session s(GetParam(), "listed.c");
  ASSERT_TRUE(s.debugger);
  const Listing reference = objdumpListing({QStringLiteral("-d"), s.path});
  std::set<int> sizes;
  for (const auto &[address, unit] : reference.units) {
    if (unit.text.startsWith(QLatin1Char('.')) || unit.text.contains(QLatin1String("out of bounds")))
      continue;
    int size = 0;
    bool hasTarget = false;
    uint32_t target = 0;
    const QString text = s.debugger->disassembleOne(address, size, hasTarget, target);
    EXPECT_EQ(size, unit.size) << std::hex << address << " " << unit.text.toStdString();
    EXPECT_TRUE(sameMnemonic(text, unit.text)) << text.toStdString() << " | " << unit.text.toStdString();
    sizes.insert(size);
  }
  EXPECT_TRUE(sizes.count(2) && sizes.count(4));
}

// A program linked at 0 with its relocations and moved by a load offset
// lists as objdump lists the same program linked at the offset.
TEST(ListingLoadOffset, MovedProgramListsAtItsLoadAddress)
{
  if (!toolchainPresent())
    GTEST_SKIP() << "arm-none-eabi-gcc not found";
  const QString fixtures = QStringLiteral(DEBUG_PROGRAMS_SOURCE_DIR "/../fixtures");
  for (const char *flags : {"-mcpu=cortex-m3 -mthumb", "-mcpu=arm926ej-s -marm"}) {
    SCOPED_TRACE(flags);
    const uint32_t origin = 0x10000;
    auto build = [&](const QString &out, uint32_t at, bool keepRelocations) {
      QStringList args = QString::fromLatin1(flags).split(QLatin1Char(' '));
      args << QStringLiteral("-O2") << QStringLiteral("-g") << QStringLiteral("-nostdlib")
           << QStringLiteral("-ffreestanding") << QStringLiteral("-Wl,--defsym=ORIGIN_ADDRESS=0x%1").arg(at, 0, 16)
           << QStringLiteral("-T") << fixtures + QStringLiteral("/moved.ld") << fixtures + QStringLiteral("/moved.c")
           << QStringLiteral("-o") << out;
      if (keepRelocations)
        args << QStringLiteral("-Wl,-q");
      return runTool(QStringLiteral(ARMDEBUG_ARM_GCC), args);
    };
    const QString tag = QString::fromLatin1(flags).section(QLatin1Char('='), 1, 1).section(QLatin1Char(' '), 0, 0);
    const QString atZero = buildDirectory().path() + QStringLiteral("/moved-zero-") + tag + QStringLiteral(".elf");
    const QString there = buildDirectory().path() + QStringLiteral("/moved-there-") + tag + QStringLiteral(".elf");
    ASSERT_TRUE(build(atZero, 0, true));
    ASSERT_TRUE(build(there, origin, false));

    Session s(QString::fromLatin1(flags).contains(QLatin1String("cortex")) ? m3O2 : arm9O2, "listed.c");
    ASSERT_TRUE(s.debugger);
    ARMElfDwarfFiles files;
    ElfDwarfFile *moved = files.open(Path(atZero), true, int32_t(origin), false, false, false);
    ASSERT_NE(moved, nullptr);
    // The relocated image from the file's sections.
    uint32_t start = 0, end = 0;
    ASSERT_TRUE(sectionRange(atZero, ".text", start, end));
    start += origin;
    end += origin;
    std::vector<unsigned char> bytes(size_t(end - start + 1 + 4), 0);
    for (int i = 0; i < moved->sections().count(); ++i) {
      const LoadFileSectionInterface *section = moved->sections().at(i);
      for (uint32_t k = 0; k < section->size(); ++k) {
        const uint64_t at = uint64_t(section->address()) + k;
        if (at >= start && at < uint64_t(start) + bytes.size())
          bytes[size_t(at - start)] = section->data()[k];
      }
    }
    LineAddressTable table;
    const QStringList lines = listRange(s, moved, start, end, table, false, bytes.data());
    const Listing ours = parseOurs(lines, table);
    // objdump's --adjust-vma moves the sections but not the symbols (it
    // loses the mapping symbols), so the reference is the same program
    // linked at the offset.
    const Listing linkedThere = objdumpListing({QStringLiteral("-d"), there});
    // Some instructions differ between the file as linked at 0 and as
    // moved: the relocated ones, which we list as moved.
    const Listing linkedAtZero = objdumpListing({QStringLiteral("-d"), atZero});
    int relocated = 0;
    for (const auto &[address, unit] : linkedThere.units) {
      auto zero = linkedAtZero.units.find(address - origin);
      relocated += zero != linkedAtZero.units.end() && zero->second.opcode != unit.opcode &&
                   ours.units.count(address) && ours.units.at(address).opcode == unit.opcode;
    }
    EXPECT_GT(relocated, 0) << "no relocated instruction listed";
    expectSameUnits(ours, linkedThere, false);
    files.close(moved);
  }
}

// Source lines come before the first instruction of their statement: at
// the addresses where "objdump -d -l" names a new line, with that line.
TEST_P(ListingProgram, SourceLinesWhereObjdumpPlacesThem)
{
  Session s(GetParam(), "listed.c");
  ASSERT_TRUE(s.debugger);
  ElfDwarfFile *file = s.debugger->findLoadFile(QString());
  const uint32_t first = s.symbol("first_function");
  const uint32_t last = s.symbol("main") - 1;
  LineAddressTable table;
  const QStringList lines = listRange(s, file, first, last, table, true);
  const Listing reference = objdumpListing({QStringLiteral("-d"), QStringLiteral("-l"), s.path});
  // Our headers name lines; every statement start we show is one that
  // objdump marks with the same line.
  static const QRegularExpression header(QStringLiteral("^--- listed\\.c -- (\\d+) -+$"));
  int headers = 0;
  for (int i = 0; i < lines.size(); ++i) {
    const QRegularExpressionMatch m = header.match(lines[i]);
    if (!m.hasMatch())
      continue;
    ++headers;
    EXPECT_EQ(lines[i].size(), 60);
    // The statement's address: the next instruction line.
    int j = i + 1;
    uint32_t address = 0, length = 0;
    while (j < lines.size() && !table.addressForLine(uint32_t(j + 1), &address, &length))
      ++j;
    ASSERT_LT(j, lines.size());
    ElfDwarfDebugger::Position p;
    ASSERT_TRUE(s.debugger->positionOf(address, p));
    const int shownFirst = m.captured(1).toInt();
    EXPECT_LE(p.line - shownFirst, 4) << lines[i].toStdString();
    // Optimised code has several lines at one address: objdump names the
    // last, we the first statement.
    auto it = reference.sourceLines.find(address);
    if (it != reference.sourceLines.end() && QString::fromLatin1(GetParam().name).endsWith(QLatin1String("O0")))
      EXPECT_EQ(it->second, p.line) << "at 0x" << std::hex << address;
  }
  EXPECT_GT(headers, 3);

  // The entry of second_function lies more than 4 lines after the last one
  // shown: the 4 lines before it and the line itself, under one header.
  ElfDwarfDebugger::Position entryPosition;
  ASSERT_TRUE(s.debugger->positionOf(s.symbol("second_function"), entryPosition));
  const int entry = entryPosition.line;
  EXPECT_GE(entry - markerLine("listed.c", "last line of first_function"), 10);
  const int at = lines.indexOf(QStringLiteral("--- listed.c -- %1 ").arg(entry - 4) +
                               QString(60 - QStringLiteral("--- listed.c -- %1 ").arg(entry - 4).size(),
                                       QLatin1Char('-')));
  ASSERT_GE(at, 0) << lines.join(QLatin1Char('\n')).toStdString();
  QFile source(sourcePath("listed.c"));
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  const QStringList text = QString::fromUtf8(source.readAll()).split(QLatin1Char('\n'));
  int k = at + 1;
  for (int n = entry - 4; n <= entry; ++n) {
    const QString expected = text[n - 1].simplified();
    if (expected.isEmpty())
      continue;
    ASSERT_LT(k, lines.size());
    EXPECT_EQ(lines[k++], expected);
  }
  uint32_t address = 0, length = 0;
  ASSERT_TRUE(table.addressForLine(uint32_t(k + 1), &address, &length));
  EXPECT_EQ(address, s.symbol("second_function"));
}

INSTANTIATE_TEST_SUITE_P(Variants, ListingProgram, ::testing::Values(m3O0, m3O2, m4fO2, arm9O0, arm9O2),
                         [](const ::testing::TestParamInfo<Variant> &info) {
                           return QString::fromLatin1(info.param.name).remove(QLatin1Char('-')).toStdString();
                         });

// The range, the cache and the texts, on the ARM926 program.
TEST(ListingRange, LocatesWithinTheRegionAndSaturates)
{
  if (!toolchainPresent())
    GTEST_SKIP() << "arm-none-eabi-gcc not found";
  Session s(arm9O0, "listed.c");
  ASSERT_TRUE(s.debugger);
  ARMDebugger &d = *s.debugger;
  s.target->accessibleRanges().addRange(0, 0xFFFFF, false);
  d.locateDisassembly(0x100);
  EXPECT_EQ(d.disassemblyStart(), 0u);
  EXPECT_EQ(d.disassemblyEnd(), 0x1FFu);
  EXPECT_EQ(d.locatedAddress(), 0x100u);
  d.locateDisassembly(0x1000);
  EXPECT_EQ(d.disassemblyStart(), 0xF00u);
  EXPECT_EQ(d.disassemblyEnd(), 0x10FFu);
  // The region's end bounds the range.
  d.locateDisassembly(0xFFFF0);
  EXPECT_EQ(d.disassemblyEnd(), 0xFFFFFu);
  // Without a region: up to the top of the address space.
  d.locateDisassembly(0xFFFFFF80u);
  EXPECT_EQ(d.disassemblyStart(), 0xFFFFFE80u);
  EXPECT_EQ(d.disassemblyEnd(), 0xFFFFFFFFu);
  d.extendDisassemblyRange(false);
  EXPECT_EQ(d.disassemblyEnd(), 0xFFFFFFFFu);
  d.locateDisassembly(0x80);
  d.extendDisassemblyRange(true);
  EXPECT_EQ(d.disassemblyStart(), 0u);
  d.extendDisassemblyRange(false);
  EXPECT_EQ(d.disassemblyEnd(), 0x27Fu);
  // A window of 0 bytes stays at the address.
  d.setDisassemblyWindow(0, 0);
  d.locateDisassembly(0x40);
  EXPECT_EQ(d.disassemblyStart(), 0x40u);
  EXPECT_EQ(d.disassemblyEnd(), 0x40u);

  EXPECT_EQ(d.formatAddress(0x8001), QStringLiteral("0x00008000"));
  EXPECT_EQ(d.formatAddress(0xABCDEF12u), QStringLiteral("0xABCDEF12"));
}

TEST(ListingRange, CacheSharesListingsAndMapsLinesBothWays)
{
  if (!toolchainPresent())
    GTEST_SKIP() << "arm-none-eabi-gcc not found";
  Session s(m3O0, "listed.c");
  ASSERT_TRUE(s.debugger);
  ARMDebugger &d = *s.debugger;
  const uint32_t second = s.symbol("second_function");
  d.locateDisassembly(second);
  const QStringList lines = d.disassembly();
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(d.disassemblyCacheSize(), 1);
  // The same range again shares the cached lines.
  const QStringList again = d.disassembly();
  EXPECT_TRUE(lines.constData() == again.constData() || lines.isSharedWith(again));
  EXPECT_EQ(d.disassemblyCacheSize(), 1);
  // Line of an address and back; an address inside a 32-bit instruction
  // maps to its line.
  const int line = d.disassemblyLineOf(second);
  ASSERT_GT(line, 0);
  EXPECT_EQ(d.disassemblyAddressOf(line), second);
  EXPECT_TRUE(lines[line - 1].contains(QStringLiteral("    ")));
  int seen = 0;
  for (int l = 1; l <= lines.size(); ++l) {
    const uint32_t a = d.disassemblyAddressOf(l);
    if (a == SymbolicDebuggerInterface::noAddress)
      continue;
    EXPECT_EQ(d.disassemblyLineOf(a), l);
    EXPECT_EQ(lines[l - 1].left(4), QStringLiteral("    "));
    ++seen;
  }
  EXPECT_GT(seen, 50);
  EXPECT_EQ(d.disassemblyAddressOf(0), SymbolicDebuggerInterface::noAddress);
  // Locating inside a cached range keeps that range.
  const uint32_t start = d.disassemblyStart(), end = d.disassemblyEnd();
  d.locateDisassembly(second + 0x10);
  EXPECT_EQ(d.disassemblyStart(), start);
  EXPECT_EQ(d.disassemblyEnd(), end);
  // A line lookup outside every cached range locates a new range (without
  // listing it).
  EXPECT_EQ(d.disassemblyLineOf(0x40000), -1);
  EXPECT_EQ(d.disassemblyCacheSize(), 1);
  d.extendDisassemblyRange(true);
  d.disassembly();
  EXPECT_EQ(d.disassemblyCacheSize(), 2);
  d.clearDisassemblyCache();
  EXPECT_EQ(d.disassemblyCacheSize(), 0);
  d.disassembly();
  d.endSession(0);
  EXPECT_EQ(d.disassemblyCacheSize(), 0);
}

TEST(ListingRange, LineTextsAndWrappingRanges)
{
  if (!toolchainPresent())
    GTEST_SKIP() << "arm-none-eabi-gcc not found";
  Session s(arm9O0, "listed.c");
  ASSERT_TRUE(s.debugger);
  ARMDebugger &d = *s.debugger;
  // ARM words across the top of the address space: the top part first.
  const unsigned char words[] = {0x00, 0x00, 0xA0, 0xE1,   // mov r0, r0 at 0xFFFFFFF8
                                 0x1E, 0xFF, 0x2F, 0xE1,   // bx lr
                                 0x01, 0x00, 0x80, 0xE2,   // add r0, r0, #1 at 0
                                 0x00, 0x00, 0x00, 0xEA,   // b
                                 0xFE, 0xFE, 0xFE, 0xFE};
  QStringList lines;
  LineAddressTable table;
  const uint32_t after = d.listDisassembly(nullptr, 0, 0xFFFFFFF8u, 0x7, words, lines, table, true, true, false);
  EXPECT_EQ(after, 8u);
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0].left(27), QStringLiteral("FFFFFFF8       E1A00000    "));
  EXPECT_EQ(lines[1].left(8), QStringLiteral("FFFFFFFC"));
  EXPECT_EQ(lines[2].left(27), QStringLiteral("00000000       E2800001    "));
  EXPECT_EQ(lines[3].left(8), QStringLiteral("00000004"));
  table.sort();
  uint32_t line = 0;
  ASSERT_TRUE(table.lineForAddress(0, &line));
  EXPECT_EQ(line, 3u);

  // Without addresses the prefix is 4 blanks.
  lines.clear();
  LineAddressTable plain;
  d.listDisassembly(nullptr, 0, 0x1000, 0x1003, words + 8, lines, plain, false, false, false);
  ASSERT_EQ(lines.size(), 1);
  EXPECT_EQ(lines[0].left(16), QStringLiteral("    E2800001    "));
  EXPECT_GT(lines[0].size(), 16);

  // A 32-bit Thumb instruction of a little-endian target: the first
  // halfword's digits, then the second's.
  d.setInstructionSetMode(d.instructionSetModes().value(1));
  const unsigned char thumb[] = {0x00, 0xF0, 0x54, 0xF8, 0x70, 0x47, 0xFE, 0xFE, 0xFE, 0xFE};
  lines.clear();
  LineAddressTable t2;
  d.listDisassembly(nullptr, 0, 0x2000, 0x2005, thumb, lines, t2, false, false, false);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0].left(16), QStringLiteral("    F000F854    "));
  EXPECT_TRUE(lines[0].contains(QStringLiteral("bl"))) << lines[0].toStdString();
  EXPECT_EQ(lines[1].left(16), QStringLiteral("    4770        "));
  EXPECT_TRUE(lines[1].contains(QStringLiteral("bx"))) << lines[1].toStdString();
}

// Bytes that are no program: every unit is listed once, in order, in both
// instruction sets, and the listing ends at the end of the range.
TEST(ListingRange, ArbitraryBytesListEveryUnit)
{
  if (!toolchainPresent())
    GTEST_SKIP() << "arm-none-eabi-gcc not found";
  Session s(arm9O0, "listed.c");
  ASSERT_TRUE(s.debugger);
  std::vector<unsigned char> bytes(4096 + 4);
  uint32_t seed = 0x12345678u;
  for (unsigned char &b : bytes) {
    seed = seed * 1103515245u + 12345u;
    b = uint8_t(seed >> 16);
  }
  for (const char *mode : {"ARM", "Thumb"}) {
    SCOPED_TRACE(mode);
    s.debugger->setInstructionSetMode(QLatin1String(mode));
    QStringList lines;
    LineAddressTable table;
    const uint32_t after =
        s.debugger->listDisassembly(nullptr, 0, 0x8000, 0x8FFF, bytes.data(), lines, table, true, true, true);
    EXPECT_GE(after, 0x9000u);
    EXPECT_LE(after, 0x9002u);
    table.sort();
    uint32_t expected = 0x8000;
    for (int l = 1; l <= lines.size(); ++l) {
      uint32_t address = 0, length = 0;
      ASSERT_TRUE(table.addressForLine(uint32_t(l), &address, &length)) << l;
      EXPECT_EQ(address, expected);
      EXPECT_TRUE(length == 2 || length == 4);
      expected += length;
    }
    EXPECT_EQ(expected, after);
  }
}

// A debugger without an ARM target lists 200 empty lines.
TEST(ListingRange, WithoutTargetTheListingIsEmptyLines)
{
  ARMElfDwarfFiles files;
  SarnelARMDebugger d(&files, nullptr, nullptr, v7M, 16, false);
  d.locateDisassembly(0x1000);
  const QStringList lines = d.disassembly();
  ASSERT_EQ(lines.size(), 200);
  for (const QString &line : lines)
    EXPECT_TRUE(line.isEmpty());
  EXPECT_EQ(d.disassemblyCacheSize(), 0);
  EXPECT_EQ(d.disassemblyLineOf(0x1000), -1);
  // Nor has it trace records or execution counts.
  uint32_t address = 0, index = 0, count = 0, flags = 0;
  uint64_t timestamp = 0;
  QString text;
  int kind = 0;
  d.rewindTrace(5);
  EXPECT_FALSE(d.nextTraceEntry(0xFFFFFFFFu, address, timestamp, text, kind, index));
  EXPECT_EQ(d.countTraceEntries(0xFFFFFFFFu), 0);
  EXPECT_TRUE(d.traceSources().isEmpty());
  d.loadExecutionCounts();
  EXPECT_FALSE(d.nextExecutionCount(address, count, flags, text));
}
}
