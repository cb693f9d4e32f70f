// A program linked at 0 with --gc-sections: the debugging information of
// the functions the linker dropped stays at address 0 with their lengths.
// The same objects linked at 0x1000 keep it apart from the code, so the GNU
// tools' answers there, moved down by 0x1000, are what the reader must give
// for the program at 0.

#include "ElfTestSupport.h"

#include "CallFrameInformation.h"
#include "DwarfConstants.h"
#include "DwarfDebuggingInformationEntry.h"
#include "DwarfInformation.h"
#include "ElfFile.h"
#include "ElfSection.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <map>
#include <memory>
#include <set>

using namespace elftest;

namespace
{
const uint32_t shift = 0x1000;

struct Loaded
{
  ElfFile elf;
  std::unique_ptr<DwarfInformation> dwarf;
};

std::unique_ptr<Loaded> load(const QString &path, bool ignoreAranges)
{
  auto l = std::make_unique<Loaded>();
  l->elf.load(path);
  l->dwarf = std::make_unique<DwarfInformation>(l->elf.isBigEndian());
  l->dwarf->load(l->elf, 0, ignoreAranges, false);
  return l;
}

struct Case
{
  int dwarf;
  bool ignoreAranges;
  bool cpp = false;
};

QString programName(const Case &c, bool atZero)
{
  return QString("gc-sections-%1-dwarf%2%3").arg(atZero ? "0" : "0x1000").arg(c.dwarf).arg(c.cpp ? "-cpp" : "");
}

// A function's name as addr2line -C and gdb print it, without parameters.
QString plainName(QString name)
{
  const int paren = int(name.indexOf('('));
  return paren < 0 ? name : name.left(paren);
}

uint32_t textSize(const ElfFile &elf)
{
  for (int i = 0; i < elf.sectionCount(); ++i)
    if (elf.section(i)->name() == ".text")
      return elf.section(i)->header().sh_size;
  return 0;
}

void PrintTo(const Case &c, std::ostream *out)
{
  *out << "DWARF " << c.dwarf << (c.cpp ? " C++" : "") << (c.ignoreAranges ? " without .debug_aranges" : "");
}

class DiscardedAtZero : public testing::TestWithParam<Case>
{
};

// Statement rows: readelf's rows of the program at 0x1000 (those at 0 are
// the dropped functions'), against the source map of the program at 0.
void expectLineRowsOfTheCode(const QString &atZero, const QString &atShift, bool ignoreAranges, bool codeAtZero)
{
  auto zero = load(fixture(atZero.toLatin1().constData()), ignoreAranges);
  const QString reference = runTool("arm-none-eabi-readelf", {"--debug-dump=decodedline", fixture(atShift.toLatin1().constData())});
  ASSERT_FALSE(reference.isEmpty());
  // "gc-app.c   15   0x100c   x" (the view column may stand between).
  const QRegularExpression row("^(\\S+\\.c)\\s+(\\d+)\\s+(0x[0-9a-f]+|0)(\\s+\\d+)?\\s+x\\s*$");
  std::map<uint32_t, std::set<std::pair<QString, int>>> expected;
  for (const QString &line : reference.split('\n')) {
    const auto m = row.match(line);
    const uint32_t address = m.hasMatch() ? m.captured(3).toUInt(nullptr, 0) : 0;
    if (m.hasMatch() && address >= shift)
      expected[address - shift].insert({m.captured(1), m.captured(2).toInt()});
  }
  ASSERT_GT(expected.size(), 5u);
  if (codeAtZero)
    ASSERT_TRUE(expected.count(0)) << "nothing at 0 in the reference";

  std::set<uint32_t> ours;
  for (const SourceAddressMap::Entry *e : zero->dwarf->sourceMap.entries()) {
    ours.insert(e->address);
    const std::pair<QString, int> place{QFileInfo(e->file->path.toString()).fileName(), e->line};
    ASSERT_TRUE(expected.count(e->address)) << "a row at 0x" << std::hex << e->address << " ("
                                            << place.first.toStdString() << ":" << std::dec << place.second
                                            << ") where the code has none";
    EXPECT_TRUE(expected[e->address].count(place)) << "0x" << std::hex << e->address << ": "
                                                   << place.first.toStdString() << ":" << std::dec << place.second;
  }
  for (const auto &e : expected)
    EXPECT_TRUE(ours.count(e.first)) << "no row at 0x" << std::hex << e.first;
}

TEST_P(DiscardedAtZero, LineRowsAreThoseOfTheCode)
{
  const Case c = GetParam();
  expectLineRowsOfTheCode(programName(c, true), programName(c, false), c.ignoreAranges, true);
}

// The vector table at 0 inside the code section: a data object covers 0,
// so the rows a dropped function left at 0 are not code there either.
TEST(DiscardedAtZeroVectorsInText, LineRowsAreThoseOfTheCode)
{
  for (bool ignoreAranges : {false, true})
    expectLineRowsOfTheCode("gc-vectors-in-text-0-dwarf4", "gc-vectors-in-text-0x1000-dwarf4", ignoreAranges, false);
}

// The function of every address of the code: addr2line's on the program at
// 0x1000 (where its line is known, i.e. inside a function's range).
TEST_P(DiscardedAtZero, FunctionsAreThoseOfTheCode)
{
  const Case c = GetParam();
  auto zero = load(fixture(programName(c, true).toLatin1().constData()), c.ignoreAranges);
  const uint32_t size = textSize(zero->elf);
  ASSERT_GT(size, 16u);
  QStringList arguments = {"-f", "-C", "-e", fixture(programName(c, false).toLatin1().constData())};
  for (uint32_t a = 0; a < size; a += 2)
    arguments << QString("0x%1").arg(a + shift, 0, 16);
  const QStringList answers = runTool("arm-none-eabi-addr2line", arguments).split('\n');
  ASSERT_GE(answers.size(), int(size));
  int compared = 0;
  for (uint32_t a = 0; a < size; a += 2) {
    const QString function = plainName(answers[int(a)]);
    if (answers[int(a) + 1].startsWith("??"))
      continue;
    DwarfDebuggingInformationEntry *f = zero->dwarf->functionAt(a);
    ASSERT_NE(f, nullptr) << "no function at 0x" << std::hex << a << ", addr2line " << function.toStdString();
    EXPECT_EQ(QString(f->name()), function) << "0x" << std::hex << a;
    ++compared;
  }
  EXPECT_GT(compared, int(size / 4));
  // gdb's line and function at the start of each function agree.
  QStringList gdb = {"-batch", "-nx"};
  for (uint32_t a : {0u, 4u, 12u})
    gdb << "-ex" << QString("info line *0x%1").arg(a + shift, 0, 16);
  gdb << fixture(programName(c, false).toLatin1().constData());
  const QString told = runTool("gdb-multiarch", gdb);
  const QRegularExpression said("Line (\\d+) of \"([^\"]+)\" starts at address 0x([0-9a-f]+) <([^>(]+)(\\(.*\\))?>");
  int lines = 0;
  for (auto it = said.globalMatch(told); it.hasNext(); ++lines) {
    const auto m = it.next();
    const uint32_t a = m.captured(3).toUInt(nullptr, 16) - shift;
    DwarfDebuggingInformationEntry *f = zero->dwarf->functionAt(a);
    ASSERT_NE(f, nullptr);
    // gdb names C++ functions by their symbols, the mangled names.
    DwarfAttribute linkage;
    const QString ours = f->attribute(Dwarf::DW_AT_linkage_name, false, linkage) && linkage.text() ? linkage.text() : f->name();
    EXPECT_EQ(ours, m.captured(4));
    const SourceAddressMap::Entry *e = zero->dwarf->sourceMap.entryAt(a);
    ASSERT_NE(e, nullptr) << "0x" << std::hex << a;
    EXPECT_EQ(e->line, m.captured(1).toInt()) << "0x" << std::hex << a;
    EXPECT_EQ(QFileInfo(e->file->path.toString()).fileName(), QFileInfo(m.captured(2)).fileName());
  }
  EXPECT_EQ(lines, 3) << told.toStdString();
}

// The frame of every address: readelf's CFA rules of the program at
// 0x1000; a dropped function's entry at 0 with a longer range would cover
// the code after the function at 0.
TEST_P(DiscardedAtZero, FrameRulesAreThoseOfTheCode)
{
  const Case c = GetParam();
  auto zero = load(fixture(programName(c, true).toLatin1().constData()), c.ignoreAranges);
  const QString reference =
      runTool("arm-none-eabi-readelf", {"--debug-dump=frames-interp", fixture(programName(c, false).toLatin1().constData())});
  const QRegularExpression fde("FDE cie=[0-9a-f]+ pc=([0-9a-f]+)\\.\\.([0-9a-f]+)");
  const QRegularExpression rule("^([0-9a-f]{8}) (r\\d+\\+\\d+)");
  std::map<uint32_t, QString> cfa;  // address - shift -> rule
  uint32_t low = 0, high = 0;
  QString current;
  auto fill = [&](uint32_t to) {
    for (uint32_t a = low; a < to && a < high; a += 2)
      if (a >= shift)
        cfa[a - shift] = current;
  };
  for (const QString &line : reference.split('\n')) {
    if (const auto m = fde.match(line); m.hasMatch()) {
      fill(high);
      low = m.captured(1).toUInt(nullptr, 16);
      high = m.captured(2).toUInt(nullptr, 16);
      current = "r13+0";  // the rule of the CIEs the compiler writes
      continue;
    }
    if (const auto m = rule.match(line); m.hasMatch() && high) {
      const uint32_t at = m.captured(1).toUInt(nullptr, 16);
      fill(at);
      low = at;
      current = m.captured(2);
    }
  }
  fill(high);
  ASSERT_GT(cfa.size(), 8u);
  CallFrameInformation &frames = zero->dwarf->frames;
  for (const auto &[address, text] : cfa) {
    ASSERT_TRUE(frames.rulesForAddress(address)) << "0x" << std::hex << address;
    const RegisterRule &r = frames.cfaRule();
    EXPECT_EQ(QString("r%1+%2").arg(r.reg).arg(r.offset), text) << "0x" << std::hex << address;
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, DiscardedAtZero,
                         testing::Values(Case{4, false}, Case{4, true}, Case{5, false}, Case{5, true}, Case{5, false, true}),
                         [](const testing::TestParamInfo<Case> &info) {
                           return "dwarf" + std::to_string(info.param.dwarf) + (info.param.cpp ? "_cpp" : "") +
                                  (info.param.ignoreAranges ? "_unit_ranges" : "_aranges");
                         });

// The GNU tools themselves mix the dropped functions into the code at 0 of
// this program: what the tests above guard against is real.
TEST(DiscardedAtZeroReference, TheToolsAnswerDifferentlyAtZero)
{
  const QString atZero = runTool("arm-none-eabi-addr2line", {"-e", fixture("gc-sections-0-dwarf4"), "0xc"});
  const QString moved = runTool("arm-none-eabi-addr2line", {"-e", fixture("gc-sections-0x1000-dwarf4"), "0x100c"});
  EXPECT_NE(atZero, moved);
}

// Tombstones: an address range that wraps past the top of the address
// space (-1 or -2 for a dropped section) holds nothing.
TEST(DiscardedAtZeroReference, TombstoneRangesHoldNoCode)
{
  DwarfAddressTable table(false);
  table.add(0x40, 0xFFFFFFFFu, 0x1c);
  table.add(0x40, 0xFFFFFFFEu, 0x10);
  table.add(0x80, 0x100, 0x20);
  table.sort();
  ASSERT_EQ(table.entries().size(), 1u);
  for (uint32_t a : {0u, 4u, 0xau, 0xFFFFFFFFu})
    EXPECT_EQ(table.find(a), nullptr) << a;
  ASSERT_NE(table.find(0x110), nullptr);
}
} // namespace
