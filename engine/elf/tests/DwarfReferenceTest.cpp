// The DWARF reader against the reference tools on the ARM fixtures.

#include "ElfTestSupport.h"

#include "CallFrameInformation.h"
#include "DwarfCompilationUnit.h"
#include "DwarfAddressTable.h"
#include "DwarfConstants.h"
#include "DwarfDebuggingInformationEntry.h"
#include "DwarfInformation.h"
#include "DwarfNames.h"
#include "ElfFile.h"
#include "ElfSymbol.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <map>
#include <memory>
#include <set>

using namespace elftest;

namespace
{
// The ELF file and the reader filled from it travel as one object, so a test can compare the
// symbol table with the debug information of the same fixture. Members are destroyed in reverse
// order, so the reader goes before the file it was loaded from.
struct Loaded
{
  ElfFile elf;
  std::unique_ptr<DwarfInformation> dwarf;
};

std::unique_ptr<Loaded> loadDwarf(const char *name, bool ignoreAranges = false)
{
  auto l = std::make_unique<Loaded>();
  l->elf.load(fixture(name));
  // The file has to be loaded first: the reader is constructed with the byte order that the loaded
  // file reports.
  l->dwarf = std::make_unique<DwarfInformation>(l->elf.isBigEndian());
  l->dwarf->load(l->elf, 0, ignoreAranges, false);
  return l;
}

// Each name is both the fixture file to load and the test parameter.
// FunctionsAndVariablesByAddress also looks for "o2" in the name, so the spelling of a new fixture
// affects what is checked.
const char *const dwarfFixtures[] = {"thumb-o0-dwarf5", "thumb-o2-dwarf4", "arm-o0-dwarf2", "arm-o2-dwarf5",
                                     "thumb-o0-macros5", "arm-o2-macros4", "big-endian-dwarf4", "cpp-thumb-o0",
                                     "thumb-o2-at-zero", "clang-thumb-o2", "cpp-clang-o2"};

// GoogleTest allows only letters, digits and underscores here, so "thumb-o0-dwarf5" becomes
// "thumb_o0_dwarf5". Two fixtures that differ only in "-" against "_" would collide.
std::string paramName(const testing::TestParamInfo<const char *> &info)
{
  std::string n = info.param;
  for (char &c : n)
    if (c == '-')
      c = '_';
  return n;
}

// One DIE as llvm-dwarfdump prints it.
struct ReferenceEntry
{
  QString tag;
  // Attribute name to the text between the outer parentheses, left unconverted: strings keep their
  // quotes and escapes, numbers their "0x". Of a value running over several lines only the first
  // is kept.
  std::map<QString, QString> attributes;
  // The offsets of the entry's parent, first child and next sibling as the
  // indentation of the dump gives them; none: ~0u.
  uint32_t parent = ~0u;
  uint32_t firstChild = ~0u;
  uint32_t nextSibling = ~0u;
};

// A string as llvm-dwarfdump prints it: in double quotes, backslash,
// double quote, tab and line feed escaped, and every other byte outside
// printable ASCII (a path's UTF-8, say) as a backslash and three octal
// digits.
QString dumpedString(const char *text)
{
  // A null text gives the same result as an empty one, a pair of quotes. The two UTF-8 bytes C3 A9
  // come out as \303\251.
  QString out = "\"";
  for (const char *p = text ? text : ""; *p; ++p) {
    // Where plain char is signed, a byte such as 0xC3 would be negative and print as a long
    // sign-extended octal number instead of three digits.
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\\' || c == '"')
      out += QString("\\") + QChar(c);
    else if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else if (c < 0x20 || c >= 0x7F)
      out += QString::asprintf("\\%03o", c);
    else
      out += QChar(c);
  }
  return out + "\"";
}

// Reads the dump in one pass: an entry line opens a record, and the attribute lines after it fill
// that record. The keys are section offsets, so the entries of all units share one map without
// clashing.
std::map<uint32_t, ReferenceEntry> parseDwarfdump(const QString &text)
{
  std::map<uint32_t, ReferenceEntry> entries;
  QRegularExpression head("^0x([0-9a-f]{8}):(\\s+)(DW_TAG_\\w+|NULL)");
  // A value may run over several lines (location lists): the first line
  // names the attribute.
  QRegularExpression attr("^\\s+(DW_AT_\\w+)\\s+\\((.*?)\\)?$");
  // Stays valid while more entries are added, because std::map does not move its elements on
  // insertion.
  ReferenceEntry *current = nullptr;
  // The entries open at each depth: the dump indents a child two more
  // columns than its parent.
  std::vector<uint32_t> open;
  // Top-level entries have the parent ~0u in common, so the units of a file get chained to each
  // other as siblings. The comparison of siblings therefore leaves out entries without a parent.
  std::map<uint32_t, uint32_t> lastChild;
  for (const QString &line : text.split('\n')) {
    if (line.contains(": Compile Unit:"))
      open.clear();
    const auto h = head.match(line);
    if (h.hasMatch()) {
      // A NULL line ends a list of children and gets no record, so the size of the result counts
      // real entries only.
      current = nullptr;
      if (h.captured(3) != "NULL") {
        const uint32_t at = h.captured(1).toUInt(nullptr, 16);
        // One blank after the colon is depth 0, three are depth 1, five are depth 2.
        const size_t depth = size_t(h.captured(2).size() - 1) / 2;
        current = &entries[at];
        current->tag = h.captured(3);
        // Cutting the stack to the new depth leaves the parent on top: after entries at depths 0,
        // 1 and 2, another at depth 1 keeps only the first. Without the minimum, resize could grow
        // the stack with zeros, which would pass for parents at offset 0.
        open.resize(std::min(open.size(), depth));
        const uint32_t parent = open.empty() ? ~0u : open.back();
        current->parent = parent;
        auto last = lastChild.find(parent);
        if (last != lastChild.end())
          entries[last->second].nextSibling = at;
        else if (parent != ~0u)
          entries[parent].firstChild = at;
        lastChild[parent] = at;
        open.push_back(at);
      }
      continue;
    }
    const auto a = attr.match(line);
    if (a.hasMatch() && current)
      current->attributes[a.captured(1)] = a.captured(2);
  }
  return entries;
}
}

class DwarfFixtureTest : public testing::TestWithParam<const char *>
{
};

INSTANTIATE_TEST_SUITE_P(AllFixtures, DwarfFixtureTest, testing::ValuesIn(dwarfFixtures), paramName);

TEST_P(DwarfFixtureTest, LoadsWithoutProblems)
{
  auto l = loadDwarf(GetParam());
  // The message is evaluated only when the expectation fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(l->dwarf->problems().empty()) << l->dwarf->problems().front();
  ASSERT_GE(l->dwarf->compilationUnits().size(), 1u);
  for (DwarfCompilationUnit *u : l->dwarf->compilationUnits()) {
    EXPECT_TRUE(u->isValid());
    EXPECT_NE(u->unitEntry(), nullptr);
    EXPECT_NE(u->root(), nullptr);
  }
}

// Without ".debug_aranges" each unit's ranges come from its own DW_AT_ranges
// or low and high pc: [low, high) as llvm-dwarfdump prints them.
TEST_P(DwarfFixtureTest, UnitRangesMatchLlvmDwarfdump)
{
  auto l = loadDwarf(GetParam(), true);
  std::map<uint32_t, std::set<std::pair<uint32_t, uint32_t>>> reference;
  QRegularExpression unitHead("^0x([0-9a-f]{8}): Compile Unit:");
  QRegularExpression anyEntry("^0x[0-9a-f]{8}:\\s+(DW_TAG_\\w+|NULL)");
  QRegularExpression low("^\\s+DW_AT_low_pc\\s+\\(0x([0-9a-f]+)\\)");
  QRegularExpression high("^\\s+DW_AT_high_pc\\s+\\(0x([0-9a-f]+)\\)");
  QRegularExpression range("\\[0x([0-9a-f]+), 0x([0-9a-f]+)\\)");
  uint32_t unit = 0, lowPc = 0;
  bool inUnitEntry = false, hasLow = false;
  for (const QString &line : runTool("llvm-dwarfdump-14", {"--debug-info", fixture(GetParam())}).split('\n')) {
    if (const auto m = unitHead.match(line); m.hasMatch()) {
      unit = m.captured(1).toUInt(nullptr, 16);
      continue;
    }
    if (const auto m = anyEntry.match(line); m.hasMatch()) {
      // Functions and blocks have low and high pc too; only those of the unit's own entry count
      // here.
      inUnitEntry = m.captured(1) == "DW_TAG_compile_unit";
      // Forgetting the low pc at each entry keeps a high pc from being paired with the low pc of
      // an earlier one.
      hasLow = false;
      continue;
    }
    if (!inUnitEntry)
      continue;
    if (const auto m = low.match(line); m.hasMatch()) {
      lowPc = m.captured(1).toUInt(nullptr, 16);
      hasLow = true;
    } else if (const auto m = high.match(line); m.hasMatch() && hasLow) {
      const uint32_t highPc = m.captured(1).toUInt(nullptr, 16);
      // Empty ranges cover no address and are dropped, here and in the list form below.
      if (highPc > lowPc)
        reference[unit].insert({lowPc, highPc});
    } else if (const auto m = range.match(line); m.hasMatch()) {
      const uint32_t from = m.captured(1).toUInt(nullptr, 16), to = m.captured(2).toUInt(nullptr, 16);
      if (to > from)
        reference[unit].insert({from, to});
    }
  }
  ASSERT_FALSE(reference.empty());
  std::map<uint32_t, std::set<std::pair<uint32_t, uint32_t>>> ours;
  // The table stores start and length, the dump start and end: 0x100 with length 0x20 becomes
  // {0x100, 0x120}. Sets make the order of the ranges irrelevant.
  for (const DwarfAddressTable::Entry &e : l->dwarf->addressTable.entries())
    ours[e.unitOffset].insert({e.start, e.start + e.length});
  // A unit for which the reader has no range yields an empty set and fails, as each reference set
  // holds at least one range.
  for (const auto &[offset, ranges] : reference)
    EXPECT_EQ(ours[offset], ranges) << "unit at 0x" << std::hex << offset;
}

TEST_P(DwarfFixtureTest, EntriesMatchLlvmDwarfdump)
{
  auto l = loadDwarf(GetParam());
  const auto reference = parseDwarfdump(runTool("llvm-dwarfdump-14", {"--debug-info", fixture(GetParam())}));
  ASSERT_FALSE(reference.empty());
  size_t count = 0;
  for (DwarfCompilationUnit *u : l->dwarf->compilationUnits()) {
    for (DwarfDebuggingInformationEntry *e : u->allEntries()) {
      ++count;
      // Entry offsets count from the start of their unit, the dump's from the start of the
      // section: entry 0x0b of a unit at 0x100 is looked up as 0x10b.
      const uint32_t at = u->offset + e->offset;
      auto it = reference.find(at);
      ASSERT_NE(it, reference.end()) << "entry at 0x" << std::hex << at;
      const ReferenceEntry &r = it->second;
      SCOPED_TRACE("entry at 0x" + QString::number(at, 16).toStdString());
      EXPECT_EQ(QString(dwarfTagName(e->tag)), r.tag);
      EXPECT_EQ(e->attributes().size(), r.attributes.size() + 0) << "attribute count";
      // A missing link becomes ~0u, the same mark that ReferenceEntry uses for none.
      auto offsetOf = [&](const DwarfDebuggingInformationEntry *linked) { return linked ? u->offset + linked->offset : ~0u; };
      EXPECT_EQ(offsetOf(e->parent()), r.parent) << "parent";
      EXPECT_EQ(offsetOf(e->firstChild()), r.firstChild) << "first child";
      // Units are dumped one after another: the last top-level entry of one
      // is not followed by the first of the next.
      if (e->parent())
        EXPECT_EQ(offsetOf(e->nextSibling()), r.nextSibling) << "next sibling";
      DwarfAttribute a;
      if (r.attributes.count("DW_AT_name")) {
        QString name = r.attributes.at("DW_AT_name");
        EXPECT_TRUE(e->ownAttribute(Dwarf::DW_AT_name, a));
        EXPECT_EQ(dumpedString(a.text()), name);
      }
      if (r.attributes.count("DW_AT_low_pc")) {
        EXPECT_EQ(e->lowPc(), r.attributes.at("DW_AT_low_pc").toUInt(nullptr, 16));
      }
      // DWARF 4 and later may store the high pc as a length, while the dump shows the resulting
      // address. So highPc() has to give an address: low pc 0x100 and length 0x20 must give 0x120.
      if (r.attributes.count("DW_AT_high_pc")) {
        EXPECT_EQ(e->highPc(), r.attributes.at("DW_AT_high_pc").toUInt(nullptr, 16));
      }
      if (r.attributes.count("DW_AT_decl_line")) {
        EXPECT_TRUE(e->ownAttribute(Dwarf::DW_AT_decl_line, a));
        EXPECT_EQ(QString::number(a.value), r.attributes.at("DW_AT_decl_line"));
      }
      if (r.attributes.count("DW_AT_decl_file")) {
        EXPECT_TRUE(e->ownAttribute(Dwarf::DW_AT_decl_file, a));
        QString file = r.attributes.at("DW_AT_decl_file");
        // Takes off the quotes and folds "." and ".." so that both paths have one spelling.
        file = QDir::cleanPath(file.mid(1, file.size() - 2));
        EXPECT_EQ(u->filePath(a.unsignedValue()), file) << "file number " << a.value;
      }
      if (r.attributes.count("DW_AT_type")) {
        // "(0x00000046 "int")": the offset of the type entry.
        EXPECT_TRUE(e->ownAttribute(Dwarf::DW_AT_type, a));
        const DwarfDebuggingInformationEntry *type = a.referencedEntry(*l->dwarf);
        ASSERT_NE(type, nullptr);
        // The eight digits after "0x" are the target's section offset. The target's own unit
        // supplies the base, since a reference may lead into another unit.
        EXPECT_EQ(type->unit()->offset + type->offset, r.attributes.at("DW_AT_type").mid(2, 8).toUInt(nullptr, 16));
      }
      if (r.attributes.count("DW_AT_specification") || r.attributes.count("DW_AT_abstract_origin")) {
        // The specification goes first on both sides, so an entry that has both attributes is
        // compared by the same one.
        const DwarfDebuggingInformationEntry *s = e->specification() ? e->specification() : e->abstractOrigin();
        ASSERT_NE(s, nullptr);
        const QString ref = r.attributes.count("DW_AT_specification") ? r.attributes.at("DW_AT_specification")
                                                                       : r.attributes.at("DW_AT_abstract_origin");
        EXPECT_EQ(s->unit()->offset + s->offset, ref.mid(2, 8).toUInt(nullptr, 16));
      }
    }
  }
  // Each entry was found in the reference above; equal counts then show that the reader left none
  // out.
  EXPECT_EQ(count, reference.size());
}

TEST_P(DwarfFixtureTest, SourceMapMatchesObjdumpLines)
{
  auto l = loadDwarf(GetParam());
  const QString text = runTool("arm-none-eabi-objdump", {"--dwarf=decodedline", fixture(GetParam())});
  // objdump writes address 0 as "0", every other one with "0x".
  QRegularExpression row("^(\\S+)\\s+(\\d+)\\s+(?:0x)?([0-9a-f]+)(?:\\s+(\\d+))?\\s*(x?)\\s*$");
  // What the map must hold by its rule: of the statement rows (Stmt "x")
  // for one address, the first row's file, with the greatest line of that
  // file's rows.  Rows that are not statements are left out in every unit,
  // with or without ".debug_aranges".
  struct Expected
  {
    QString file;
    int line;
  };
  std::map<uint32_t, Expected> expected;
  // Counts statement and other rows alike, to show that the pattern still fits the tool's output.
  int rows = 0;
  for (const QString &line : text.split('\n')) {
    const auto m = row.match(line);
    if (!m.hasMatch())
      continue;
    ++rows;
    if (m.captured(5) != "x")
      continue;
    const uint32_t address = m.captured(3).toUInt(nullptr, 16);
    const QString file = QFileInfo(m.captured(1)).fileName();
    const int number = m.captured(2).toInt();
    auto it = expected.find(address);
    if (it == expected.end())
      expected[address] = {file, number};
    else if (it->second.file == file)
      it->second.line = std::max(it->second.line, number);
  }
  ASSERT_GT(rows, 10);
  const SourceAddressMap &map = l->dwarf->sourceMap;
  EXPECT_EQ(map.entries().size(), expected.size());
  for (const SourceAddressMap::Entry *e : map.entries()) {
    auto it = expected.find(e->address);
    ASSERT_NE(it, expected.end()) << std::hex << e->address;
    EXPECT_EQ(QFileInfo(e->file->path.toString()).fileName(), it->second.file) << std::hex << e->address;
    EXPECT_EQ(e->line, it->second.line) << std::hex << e->address;
    EXPECT_TRUE(QFileInfo(e->file->path.toString()).isAbsolute()) << e->file->path.toString().toStdString();
    // Needs the fixtures' sources to be present at their recorded paths on the machine that runs
    // the test.
    EXPECT_TRUE(QFileInfo::exists(e->file->path)) << e->file->path.toString().toStdString();
  }
  // llvm-dwarfdump-14 marks the same addresses as statements.
  std::set<uint32_t> statements, mapped;
  QRegularExpression llvmRow("^0x([0-9a-f]{16})\\s+\\d+\\s.*\\sis_stmt\\b(.*)$");
  for (const QString &line : runTool("llvm-dwarfdump-14", {"--debug-line", fixture(GetParam())}).split('\n')) {
    const auto m = llvmRow.match(line);
    // An end_sequence row gives the address just past the code of its sequence, which is not a
    // statement.
    if (m.hasMatch() && !m.captured(2).contains("end_sequence"))
      statements.insert(uint32_t(m.captured(1).toULongLong(nullptr, 16)));
  }
  for (const SourceAddressMap::Entry *e : map.entries())
    mapped.insert(e->address);
  EXPECT_EQ(mapped, statements);

  // Both orders of the map agree.
  size_t perFile = 0;
  for (const SourceAddressMap::File *f : map.files()) {
    perFile += f->entries.size();
    EXPECT_TRUE(std::is_sorted(f->entries.begin(), f->entries.end(),
                               [](auto *a, auto *b) { return a->line < b->line; }));
    for (const SourceAddressMap::Entry *e : f->entries)
      EXPECT_EQ(e->file, f);
  }
  // Together with the back pointers checked above, the equal sum ties the per-file lists to the
  // list by address.
  EXPECT_EQ(perFile, map.entries().size());
}

TEST_P(DwarfFixtureTest, FrameRulesMatchReadelf)
{
  auto l = loadDwarf(GetParam());
  const QString text = runTool("arm-none-eabi-readelf", {"--debug-dump=frames-interp", fixture(GetParam())});
  QRegularExpression header("^\\s+LOC\\s+CFA\\s+(.*)$");
  QRegularExpression row("^([0-9a-f]{8})\\s+(r\\d+\\+\\d+)\\s*(.*)$");
  QRegularExpression fde("FDE cie=[0-9a-f]+ pc=([0-9a-f]+)\\.\\.([0-9a-f]+)");
  QStringList columns;
  bool inFde = false;
  int checked = 0;
  CallFrameInformation &frames = l->dwarf->frames;
  for (const QString &line : text.split('\n')) {
    if (line.contains(" CIE ")) {
      // Rows under a CIE are its initial rules and belong to no code address, so they are skipped
      // until the next FDE.
      inFde = false;
      continue;
    }
    if (const auto f = fde.match(line); f.hasMatch()) {
      inFde = true;
      // Every FDE with code answers at its first address, also one without
      // rows of its own (a leaf function under the CIE's rules).
      const uint32_t from = f.captured(1).toUInt(nullptr, 16), to = f.captured(2).toUInt(nullptr, 16);
      if (from < to) {
        EXPECT_TRUE(frames.rulesForAddress(from)) << line.toStdString();
        ++checked;
      }
      continue;
    }
    const auto h = header.match(line);
    if (h.hasMatch()) {
      // The columns differ from table to table, so they hold only until the next header line.
      columns = h.captured(1).split(' ', Qt::SkipEmptyParts);
      continue;
    }
    const auto m = row.match(line);
    if (!m.hasMatch() || !inFde)
      continue;
    const uint32_t pc = m.captured(1).toUInt(nullptr, 16);
    SCOPED_TRACE(line.toStdString());
    // This call comes first: it selects the rules that cfaRule() and currentRules() then return
    // for this pc.
    ASSERT_TRUE(frames.rulesForAddress(pc));
    const QString cfa = m.captured(2);
    const RegisterRule c = frames.cfaRule();
    EXPECT_EQ(c.kind, RegisterRule::RegisterOffset);
    // Register 13 with offset 8 is written "r13+8", as in the dump.
    EXPECT_EQ("r" + QString::number(c.reg) + "+" + QString::number(c.offset), cfa);
    const QStringList values = m.captured(3).split(' ', Qt::SkipEmptyParts);
    ASSERT_EQ(values.size(), columns.size());
    for (int i = 0; i < columns.size(); ++i) {
      // readelf names the return address column "ra", which on ARM is r14. It needs its own case,
      // as "a" would convert to register 0.
      const int reg = columns[i] == "ra" ? 14 : columns[i].mid(1).toInt();
      const auto &rules = frames.currentRules();
      auto it = rules.find(reg);
      // "u" stands for no saved value: the reader may have no rule for the register or say that it
      // is unchanged.
      if (values[i] == "u") {
        EXPECT_TRUE(it == rules.end() || it->second.kind == RegisterRule::SameValue) << columns[i].toStdString();
      } else if (values[i].startsWith('c')) {
        ASSERT_NE(it, rules.end()) << columns[i].toStdString();
        EXPECT_EQ(it->second.kind, RegisterRule::Offset);
        // "c-4" means saved at CFA-4, so the text after the "c" is the signed offset -4.
        EXPECT_EQ(it->second.offset, values[i].mid(1).toInt()) << columns[i].toStdString();
      } else {
        ADD_FAILURE() << "rule form the test does not know: " << values[i].toStdString();
      }
    }
    ++checked;
  }
  EXPECT_GT(checked, 3);
  EXPECT_FALSE(frames.rulesForAddress(0x10000000));  // between flash and RAM
}

TEST_P(DwarfFixtureTest, FunctionsAndVariablesByAddress)
{
  auto l = loadDwarf(GetParam());
  int functions = 0;
  for (const ElfSymbol *s : l->elf.symbolsByAddress()) {
    if (s->type() == Elf::STT_FUNC && s->entry().st_size) {
      // Bit 0 of a function symbol marks Thumb code and is not part of the address: 0x8001 starts
      // at 0x8000. ARM functions have it clear already.
      const uint32_t start = s->value() & ~1u;
      DwarfDebuggingInformationEntry *f = l->dwarf->functionAt(start);
      ASSERT_NE(f, nullptr) << s->name().toStdString();
      EXPECT_EQ(f->lowPc(), start);
      EXPECT_EQ(f->highPc(), start + s->entry().st_size) << s->name().toStdString();
      // The end is exclusive, so the last byte still belongs to the function: start 0x8000 and
      // size 0x10 make 0x800f the last hit. Symbols of size zero were left out above, as this
      // address would lie before their start.
      EXPECT_EQ(l->dwarf->functionAt(start + s->entry().st_size - 1), f);
      ++functions;
    } else if (s->type() == Elf::STT_OBJECT && !QString(GetParam()).contains("o2")) {
      DwarfDebuggingInformationEntry *v = l->dwarf->variableAt(s->value());
      // An object without a matching entry is passed over; one that is found must report the
      // address it was looked up by.
      if (v) {
        EXPECT_EQ(v->staticAddress(), s->value());
      }
    }
  }
  EXPECT_GE(functions, 4);
  EXPECT_EQ(l->dwarf->functionAt(0x10000000), nullptr);
}
