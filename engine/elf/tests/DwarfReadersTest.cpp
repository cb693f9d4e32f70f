// The DWARF readers on small hand-made sections, and the macro reader
// against readelf.

#include "ElfTestSupport.h"

#include "CallFrameInformation.h"
#include "DwarfAbbreviation.h"
#include "DwarfCompilationUnit.h"
#include "DwarfConstants.h"
#include "DwarfCursor.h"
#include "DwarfDebuggingInformationEntry.h"
#include "DwarfInformation.h"
#include "DwarfLineProgram.h"
#include "DwarfNames.h"
#include "DwarfValueReaders.h"
#include "ElfFile.h"

#include <QRegularExpression>

#include <malloc.h>
#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's count of the bytes its allocator hands out.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <map>
#include <memory>

using namespace elftest;
using Bytes = std::vector<unsigned char>;

namespace
{
void put32(Bytes &b, uint32_t v, bool big = false)
{
  for (int i = 0; i < 4; ++i)
    b.push_back(uint8_t(v >> (8 * (big ? 3 - i : i))));
}

void put16(Bytes &b, uint16_t v)
{
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}

void putString(Bytes &b, const char *s)
{
  while (*s)
    b.push_back(uint8_t(*s++));
  b.push_back(0);
}

// One DWARF 4 unit built by hand: abbreviations and entry bytes given by
// the test, the header made here.
struct SyntheticDwarf
{
  Bytes abbrev;
  Bytes info;
  Bytes strings;
  DwarfInformation dwarf{false};

  void finish(const Bytes &entries)
  {
    info.clear();
    put32(info, uint32_t(7 + entries.size()));
    put16(info, 4);
    put32(info, 0);
    info.push_back(4);
    info.insert(info.end(), entries.begin(), entries.end());
    dwarf.abbrevData = abbrev.data();
    dwarf.abbrevSize = uint32_t(abbrev.size());
    dwarf.infoData = info.data();
    dwarf.infoSize = uint32_t(info.size());
    if (!strings.empty()) {
      dwarf.stringData = strings.data();
      dwarf.stringSize = uint32_t(strings.size());
    }
    dwarf.units.push_back(new DwarfCompilationUnit(false, &dwarf, 0));
  }
  DwarfCompilationUnit &unit() { return *dwarf.units.front(); }
};

// A line program of version 3: its header from the minimum instruction
// length on, then the program; the lengths are filled in here.
Bytes lineProgramVersion3(const Bytes &header, const Bytes &program)
{
  Bytes line;
  put32(line, uint32_t(2 + 4 + header.size() + program.size()));
  put16(line, 3);
  put32(line, uint32_t(header.size()));
  line.insert(line.end(), header.begin(), header.end());
  line.insert(line.end(), program.begin(), program.end());
  return line;
}
}

TEST(DwarfValueReaders, FormsReadTheirBytes)
{
  SyntheticDwarf d;
  d.abbrev = {1, Dwarf::DW_TAG_compile_unit, 0, 0, 0, 0};
  putString(d.strings, "");
  putString(d.strings, "text in strings");
  d.finish({1});
  struct Case
  {
    uint32_t form;
    Bytes bytes;
    DwarfAttribute::Kind kind;
    int32_t value;
    size_t consumed;
    const char *text;
  };
  const Case cases[] = {
    {Dwarf::DW_FORM_addr, {0x78, 0x56, 0x34, 0x12}, DwarfAttribute::Constant, 0x12345678, 4, nullptr},
    {Dwarf::DW_FORM_data1, {0xFE}, DwarfAttribute::Constant, 0xFE, 1, nullptr},
    {Dwarf::DW_FORM_data2, {0x34, 0xF2}, DwarfAttribute::Constant, 0xF234, 2, nullptr},
    {Dwarf::DW_FORM_data4, {1, 0, 0, 0x80}, DwarfAttribute::Constant, int32_t(0x80000001u), 4, nullptr},
    {Dwarf::DW_FORM_data8, {1, 2, 3, 4, 5, 6, 7, 8}, DwarfAttribute::Block, 8, 8, nullptr},
    {Dwarf::DW_FORM_sdata, {0x80, 0x7F}, DwarfAttribute::SignedConstant, -128, 2, nullptr},
    {Dwarf::DW_FORM_udata, {0xE5, 0x8E, 0x26}, DwarfAttribute::Constant, 624485, 3, nullptr},
    {Dwarf::DW_FORM_string, {'a', 'b', 0, 'x'}, DwarfAttribute::String, 3, 3, "ab"},
    {Dwarf::DW_FORM_strp, {1, 0, 0, 0}, DwarfAttribute::String, 15, 4, "text in strings"},
    {Dwarf::DW_FORM_strp, {0xFF, 0, 0, 0}, DwarfAttribute::String, 0, 4, nullptr},
    {Dwarf::DW_FORM_block1, {3, 1, 2, 3, 9}, DwarfAttribute::Block, 3, 4, nullptr},
    {Dwarf::DW_FORM_block2, {2, 0, 7, 7}, DwarfAttribute::Block, 2, 4, nullptr},
    {Dwarf::DW_FORM_block, {1, 9}, DwarfAttribute::Block, 1, 2, nullptr},
    {Dwarf::DW_FORM_exprloc, {2, 0x91, 0x7C}, DwarfAttribute::Block, 2, 3, nullptr},
    {Dwarf::DW_FORM_flag, {1}, DwarfAttribute::Constant, 1, 1, nullptr},
    {Dwarf::DW_FORM_flag_present, {}, DwarfAttribute::Constant, 1, 0, nullptr},
    {Dwarf::DW_FORM_ref4, {0x20, 0, 0, 0}, DwarfAttribute::Reference, 0x20, 4, nullptr},
    {Dwarf::DW_FORM_ref_udata, {0x21}, DwarfAttribute::Reference, 0x21, 1, nullptr},
    {Dwarf::DW_FORM_ref_addr, {0x22, 1, 0, 0}, DwarfAttribute::Reference, 0x122, 4, nullptr},
    {Dwarf::DW_FORM_sec_offset, {4, 0, 0, 0}, DwarfAttribute::Reference, 4, 4, nullptr},
    {Dwarf::DW_FORM_indirect, {Dwarf::DW_FORM_data2, 0x10, 0x00}, DwarfAttribute::Constant, 0x10, 3, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(dwarfFormName(c.form));
    DwarfCursor cursor(c.bytes.data(), c.bytes.data(), c.bytes.data() + c.bytes.size(), false, "test");
    const DwarfAttribute a = readAttributeValue(d.unit(), 0x03, c.form, 0, cursor);
    EXPECT_EQ(a.kind, c.kind);
    EXPECT_EQ(a.value, c.value);
    EXPECT_EQ(size_t(cursor.p - c.bytes.data()), c.consumed);
    EXPECT_EQ(a.form, c.form == Dwarf::DW_FORM_indirect ? uint32_t(Dwarf::DW_FORM_data2) : c.form);
    if (c.text) {
      EXPECT_STREQ(a.text(), c.text);
    } else if (c.kind == DwarfAttribute::String) {
      EXPECT_EQ(a.text(), nullptr);
    }
    if (c.form == Dwarf::DW_FORM_ref4) {
      EXPECT_EQ(a.data, &d.unit());
    }
  }
  // The attribute code and the form keep their whole ranges in the compact
  // record.
  {
    const Bytes b = {0x2A, 0, 0, 0, 'n', 0};
    DwarfCursor cursor(b.data(), b.data(), b.data() + b.size(), false, "test");
    const DwarfAttribute a = readAttributeValue(d.unit(), 0x3fff, Dwarf::DW_FORM_GNU_strp_alt, 0, cursor);
    EXPECT_EQ(a.attribute, 0x3fff);
    EXPECT_EQ(a.form, uint32_t(Dwarf::DW_FORM_GNU_strp_alt));
    const DwarfAttribute s = readAttributeValue(d.unit(), Dwarf::DW_AT_name, Dwarf::DW_FORM_string, 0, cursor);
    EXPECT_EQ(s.kind, DwarfAttribute::String);
    EXPECT_EQ(s.attribute, int32_t(Dwarf::DW_AT_name));
  }
  // A value running past the end is an error naming the place, not a read
  // outside the bytes.
  for (uint32_t form : {uint32_t(Dwarf::DW_FORM_data4), uint32_t(Dwarf::DW_FORM_block1), uint32_t(Dwarf::DW_FORM_string),
                        uint32_t(Dwarf::DW_FORM_udata), 0x99u}) {
    const Bytes b = {0x85, 0x85, 0x85};
    DwarfCursor cursor(b.data(), b.data(), b.data() + b.size(), false, ".debug_info");
    try {
      readAttributeValue(d.unit(), 3, form, 0, cursor);
      ADD_FAILURE() << "form " << form << " read past the end";
    } catch (const DwarfReadError &e) {
      EXPECT_NE(e.message.find(".debug_info"), std::string::npos) << e.message;
    }
  }
}

TEST(DwarfEntries, ReferenceCyclesEnd)
{
  SyntheticDwarf d;
  // 1: compile unit with children; 2: subprogram with a specification;
  // 3: structure with children.
  d.abbrev = {1, Dwarf::DW_TAG_compile_unit, 1, Dwarf::DW_AT_name, Dwarf::DW_FORM_string, 0, 0,
              2, Dwarf::DW_TAG_subprogram, 0, Dwarf::DW_AT_specification, Dwarf::DW_FORM_ref4, 0, 0,
              3, Dwarf::DW_TAG_structure_type, 1, Dwarf::DW_AT_name, Dwarf::DW_FORM_string, 0, 0, 0};
  Bytes e = {1, 'u', 0};                 // 0x0b
  e.push_back(2);                        // 0x0e: A -> B
  put32(e, 0x13);
  e.push_back(2);                        // 0x13: B -> A
  put32(e, 0x0e);
  e.push_back(2);                        // 0x18: C -> C
  put32(e, 0x18);
  e.insert(e.end(), {3, 'S', 0});        // 0x1d
  e.push_back(2);                        // 0x20: member function -> A
  put32(e, 0x0e);
  e.insert(e.end(), {0, 0});
  d.finish(e);
  DwarfCompilationUnit &u = d.unit();
  ASSERT_NE(u.root(), nullptr);
  DwarfDebuggingInformationEntry *a = u.entryAtOffset(0x0e);
  DwarfDebuggingInformationEntry *c = u.entryAtOffset(0x18);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(a->specification(), u.entryAtOffset(0x13));
  DwarfAttribute out;
  EXPECT_FALSE(a->attribute(Dwarf::DW_AT_name, false, out));
  EXPECT_FALSE(c->attribute(Dwarf::DW_AT_name, false, out));
  EXPECT_STREQ(a->name(), "");
  EXPECT_EQ(a->enclosingStructure(), nullptr);
  EXPECT_EQ(c->enclosingStructure(), nullptr);
  // With parents: the unit's name is found through the cycle's parent.
  ASSERT_TRUE(a->attribute(Dwarf::DW_AT_name, true, out));
  EXPECT_STREQ(out.text(), "u");
  DwarfDebuggingInformationEntry *member = u.entryAtOffset(0x20);
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(member->enclosingStructure(), u.entryAtOffset(0x1d));
  EXPECT_EQ(u.entryAtOffset(0x21), nullptr);
  // A tree of a forged unit that nests deeper than any program still reads
  // and dumps without recursion.
  SyntheticDwarf deep;
  deep.abbrev = {1, Dwarf::DW_TAG_compile_unit, 1, 0, 0, 2, Dwarf::DW_TAG_lexical_block, 1, 0, 0, 0};
  Bytes nested = {1};
  nested.insert(nested.end(), 100000, 2);
  deep.finish(nested);
  EXPECT_EQ(deep.unit().allEntries().size(), 100001u);
  std::vector<DwarfDebuggingInformationEntry *> blocks;
  collectEntriesWithTag(deep.unit().root(), Dwarf::DW_TAG_lexical_block, blocks);
  EXPECT_EQ(blocks.size(), 100000u);
  // The dump indents by depth, so its text grows with the square of it: a
  // shallower tree shows the walk.
  SyntheticDwarf nestedDump;
  nestedDump.abbrev = deep.abbrev;
  Bytes some = {1};
  some.insert(some.end(), 500, 2);
  nestedDump.finish(some);
  const std::string dump = capture([&](FILE *s) { nestedDump.unit().dumpEntries(s); });
  EXPECT_NE(dump.find(std::string(2 * 501, ' ') + "DW_TAG_lexical_block (0x1FF)\n"), std::string::npos);
}

TEST(DwarfMacros, SearchRules)
{
  DwarfInformation info(false);
  Bytes strings;
  putString(strings, "INDIRECT 7");
  info.stringData = strings.data();
  info.stringSize = uint32_t(strings.size());
  Bytes m;
  // Unit at 0: an include of the unit at 'included', then defines.
  put16(m, 5);
  m.push_back(0);
  const size_t includeAt = m.size() + 1;
  m.push_back(7);
  put32(m, 0);  // patched below
  m.push_back(1); m.push_back(1); putString(m, "NAMEX 5");
  m.push_back(1); m.push_back(2); putString(m, "NAME");
  m.push_back(2); m.push_back(3); putString(m, "NAME");
  m.push_back(1); m.push_back(4); putString(m, "SPACED   42");
  m.push_back(1); m.push_back(5); putString(m, "FN(x) x");
  m.push_back(5); m.push_back(6); put32(m, 0);
  m.push_back(5); m.push_back(6); put32(m, 9999);
  m.push_back(0);
  const uint32_t included = uint32_t(m.size());
  put16(m, 5);
  m.push_back(2);  // with a line offset
  put32(m, 0x1234);
  m.push_back(3); m.push_back(0); m.push_back(1);
  m.push_back(1); m.push_back(1); putString(m, "FROM_INCLUDE yes");
  m.push_back(4);
  m.push_back(0);
  // A unit that includes itself ends.
  const uint32_t selfInclude = uint32_t(m.size());
  put16(m, 5);
  m.push_back(0);
  m.push_back(7);
  put32(m, selfInclude);
  m.push_back(0);
  for (int i = 0; i < 4; ++i)
    m[includeAt + size_t(i)] = uint8_t(included >> (8 * i));
  info.macros.data = m.data();
  info.macros.size = uint32_t(m.size());
  const struct
  {
    const char *name;
    const char *value;  // null: none
  } cases[] = {{"NAME", "1"},        {"NAMEX", "5"},         {"SPACED", "42"},    {"FN", nullptr},
               {"INDIRECT", "7"},    {"FROM_INCLUDE", "yes"}, {"NAM", nullptr},    {"MISSING", nullptr}};
  for (const auto &c : cases) {
    const auto v = findMacroValue(info.macros, 0, c.name);
    if (c.value) {
      ASSERT_TRUE(v.has_value()) << c.name;
      EXPECT_EQ(*v, c.value) << c.name;
    } else {
      EXPECT_FALSE(v.has_value()) << c.name;
    }
  }
  EXPECT_FALSE(findMacroValue(info.macros, selfInclude, "NAME").has_value());
  {
    // Twenty units, each including the next fifty times: the search for a
    // name that is nowhere ends instead of walking 50^20 paths.
    Bytes chain;
    const int units = 20, includes = 50, unitSize = 4 + 5 * includes;
    for (int u = 0; u < units; ++u) {
      put16(chain, 5);
      chain.push_back(0);
      for (int i = 0; i < includes; ++i) {
        chain.push_back(7);
        put32(chain, uint32_t(u + 1 < units ? (u + 1) * unitSize : 0));
      }
      chain.push_back(0);
    }
    DwarfInformation chained(false);
    chained.macros.data = chain.data();
    chained.macros.size = uint32_t(chain.size());
    EXPECT_FALSE(findMacroValue(chained.macros, 0, "NOWHERE").has_value());
  }
  EXPECT_FALSE(findMacroValue(info.macros, uint32_t(m.size()) - 3, "NAME").has_value());
  EXPECT_EQ(capture([&](FILE *s) { info.macros.dump(s); }),
            "\noffset 0x0 version 0x5 flags 0x00\n"
            "DW_MACRO_transparent_include offset 0x" + QString::number(included, 16).toStdString() + "\n"
            "DW_MACRO_define lineno 1 macro NAMEX 5\n"
            "DW_MACRO_define lineno 2 macro NAME\n"
            "DW_MACRO_undef lineno 3 macro NAME\n"
            "DW_MACRO_define lineno 4 macro SPACED   42\n"
            "DW_MACRO_define lineno 5 macro FN(x) x\n"
            "DW_MACRO_define_indirect lineno 6 macro INDIRECT 7\n"
            "DW_MACRO_define_indirect lineno 6 macro \n"
            "\noffset 0x" + QString::number(included, 16).toStdString() + " version 0x5 flags 0x02\n"
            "debug_line offset 0x1234\n"
            "DW_MACRO_start_file lineno 0 filenum 1\n"
            "DW_MACRO_define lineno 1 macro FROM_INCLUDE yes\n"
            "DW_MACRO_end_file\n"
            "\noffset 0x" + QString::number(selfInclude, 16).toStdString() + " version 0x5 flags 0x00\n"
            "DW_MACRO_transparent_include offset 0x" + QString::number(selfInclude, 16).toStdString() + "\n");
}

class DwarfMacroFixtureTest : public testing::TestWithParam<const char *>
{
};

// Linked programs (one section, final offsets) and object files (a section
// per imported unit, reached through relocations).
INSTANTIATE_TEST_SUITE_P(MacroFixtures, DwarfMacroFixtureTest,
                         testing::Values("thumb-o0-macros5.elf", "arm-o2-macros4.elf", "macros5-object.o",
                                         "macros4-object.o"),
                         [](const auto &info) {
                           std::string n = info.param;
                           for (char &c : n)
                             if (c == '-' || c == '.')
                               c = '_';
                           return n;
                         });

TEST_P(DwarfMacroFixtureTest, ValuesMatchReadelf)
{
  const QString path = QString(MORVALEN_ELF_FIXTURES) + "/" + GetParam();
  ElfFile elf;
  elf.load(path);
  DwarfInformation dwarf(elf.isBigEndian());
  dwarf.load(elf);
  const QString text = runTool("arm-none-eabi-readelf", {"--debug-dump=macro", path});
  QRegularExpression re("DW_MACRO_(define|undef)(?:_strp|_strx)? - lineno : \\d+ macro : (\\S+?)(?: (.*))?$");
  std::map<QString, std::pair<int, QString>> defines;
  for (const QString &line : text.split('\n')) {
    const auto m = re.match(line);
    if (!m.hasMatch())
      continue;
    auto &d = defines[m.captured(2)];
    d.first += m.captured(1) == "define" ? 1 : 100;
    d.second = m.captured(3).trimmed();
  }
  const QString source = QDir::cleanPath(QString(MORVALEN_TEST_DATA) + "/fixtures/main.c");
  int checked = 0;
  for (const auto &d : defines) {
    if (d.second.first != 1 || d.first.contains('('))
      continue;
    const auto v = dwarf.macroValueAt(d.first.toLatin1().constData(), source);
    ASSERT_TRUE(v.has_value()) << d.first.toStdString();
    // A macro defined as nothing ("#define FLAG") expands to nothing.
    EXPECT_EQ(QString::fromStdString(*v), d.second.second) << d.first.toStdString();
    ++checked;
  }
  EXPECT_GT(checked, 100);
  for (const char *name : {"BUFFER_SIZE", "GREETING", "FLAG_ENABLED", "SPACED_VALUE", "BUFFER_SIZE_TOTAL"})
    EXPECT_TRUE(defines.count(name)) << name;
  EXPECT_EQ(*dwarf.macroValueAt("SPACED_VALUE", source), "42");
  EXPECT_FALSE(dwarf.macroValueAt("MAX", source).has_value());
  EXPECT_FALSE(dwarf.macroValueAt("BUFFER_SIZE", "/no/such/file.c").has_value());
}

TEST(CallFrameInformation, RulesOfHandMadeEntries)
{
  for (bool big : {false, true}) {
    SCOPED_TRACE(big ? "big-endian" : "little-endian");
    Bytes f;
    // CIE: code alignment 2, data alignment -4, return address 14,
    // DW_CFA_def_cfa(13, 0), DW_CFA_offset(4, 1).
    const Bytes cieBody = {3, 0, 2, 0x7C, 14, 0x0C, 13, 0, 0x84, 1, 0, 0};
    put32(f, uint32_t(4 + cieBody.size()), big);
    put32(f, 0xFFFFFFFFu, big);
    f.insert(f.end(), cieBody.begin(), cieBody.end());
    auto fde = [&](uint32_t start, uint32_t range, const Bytes &ops) {
      put32(f, uint32_t(12 + ops.size()), big);
      put32(f, 0, big);
      put32(f, start, big);
      put32(f, range, big);
      f.insert(f.end(), ops.begin(), ops.end());
    };
    // undefined r4, advance 1 (2 bytes), def_cfa_offset 8, advance 1,
    // offset r14 1, remember, advance 1, restore r4 (set by the CIE) and
    // r14 (not set by it), def_cfa_offset 16, advance 1, restore_state.
    fde(0x1000, 16, {0x07, 4, 0x41, 0x0E, 8, 0x41, 0x8E, 1, 0x0A, 0x41, 0xC4, 0xCE, 0x0E, 16, 0x41, 0x0B, 0});
    fde(0, 0x100, {0x0E, 4});                 // never used
    fde(0x2000, 8, {0x41, 0x14, 1, 2, 0x0E, 99});  // val_offset stops
    // def_cfa_offset 24, advance 1, restore_state without a remember: a state
    // left on the stack by an earlier lookup (pc 0x1007 stops after its
    // remember) must not come back here.
    fde(0x3000, 8, {0x0E, 24, 0x41, 0x0B, 0});
    CallFrameInformation cfi(big, nullptr, 0, -1);
    EXPECT_FALSE(cfi.rulesForAddress(0x1000));
    cfi.setSection(false, f.data(), uint32_t(f.size()));
    struct Case
    {
      uint32_t pc;
      bool covered;
      int32_t cfaOffset;
      int r14Kind;  // -1: no rule
      int32_t r14Offset;
      int r4Kind;
    };
    const Case cases[] = {
      {0x1000, true, 0, -1, 0, RegisterRule::Undefined},
      {0x1001, true, 0, -1, 0, RegisterRule::Undefined},
      {0x1003, true, 8, -1, 0, RegisterRule::Undefined},
      {0x1005, true, 8, RegisterRule::Offset, -4, RegisterRule::Undefined},
      {0x1007, true, 16, RegisterRule::SameValue, 0, RegisterRule::Offset},
      {0x3002, true, 24, -1, 0, RegisterRule::Offset},
      {0x1009, true, 8, RegisterRule::Offset, -4, RegisterRule::Undefined},
      {0x100F, true, 8, RegisterRule::Offset, -4, RegisterRule::Undefined},
      {0x1010, false, 0, -1, 0, 0},
      {0x0, false, 0, -1, 0, 0},
      {0x50, false, 0, -1, 0, 0},
      {0x2000, true, 0, -1, 0, RegisterRule::Offset},
      {0x2004, true, 0, -1, 0, RegisterRule::Offset},
    };
    for (int pass = 0; pass < 2; ++pass) {  // the same answers when asked again
      for (const Case &c : cases) {
        SCOPED_TRACE(c.pc);
        ASSERT_EQ(cfi.rulesForAddress(c.pc), c.covered);
        if (!c.covered)
          continue;
        EXPECT_EQ(cfi.cfaRule().kind, RegisterRule::RegisterOffset);
        EXPECT_EQ(cfi.cfaRule().reg, 13);
        EXPECT_EQ(cfi.cfaRule().offset, c.cfaOffset);
        auto it = cfi.currentRules().find(14);
        if (c.r14Kind < 0) {
          EXPECT_TRUE(it == cfi.currentRules().end());
        } else {
          ASSERT_NE(it, cfi.currentRules().end());
          EXPECT_EQ(it->second.kind, c.r14Kind);
          EXPECT_EQ(it->second.offset, c.r14Offset);
        }
        EXPECT_EQ(cfi.currentRules().at(4).kind, c.r4Kind);
      }
    }
    // Linked by ADS: DW_CFA_def_cfa_offset counts words.
    cfi.setSection(true, f.data(), uint32_t(f.size()));
    ASSERT_TRUE(cfi.rulesForAddress(0x1003));
    EXPECT_EQ(cfi.cfaRule().offset, 32);
    cfi.setSection(false, f.data(), uint32_t(f.size()));
    ASSERT_TRUE(cfi.rulesForAddress(0x1005));
    EXPECT_EQ(capture([&](FILE *s) { cfi.dumpRules(s); }), "registers\nr-1: regoffs(13, 8)\nr4: undef\nr14: offs(-4)\n");
    EXPECT_EQ(capture([&](FILE *s) { cfi.dumpInitialRules(s); }), "initial registers\nr-1: regoffs(13, 0)\nr4: offs(-4)\n");
    // A truncated section answers, never reads past its end.
    for (size_t cut = 0; cut < f.size(); ++cut) {
      Bytes part(f.begin(), f.begin() + long(cut));
      cfi.setSection(false, part.data(), uint32_t(part.size()));
      cfi.rulesForAddress(0x1005);
      cfi.rulesForAddress(0x2004);
    }
    cfi.setSection(false, f.data(), uint32_t(f.size()));
    const std::string dump = capture([&](FILE *s) { cfi.dump(s); });
    EXPECT_EQ(dump.substr(0, dump.find("FDE")),
              "\nlength: 16 cie_id: 0xFFFFFFFF CIE\nversion: 3\naugmentation : \ncode_alignment_factor: 0x2\n"
              "data_alignment_factor: 0xFFFFFFFC\nreturn_address_register: 14\n\nDW_CFA_def_cfa(13, 0)\n"
              "DW_CFA_offset(4, 1, -4)\nDW_CFA_nop\nDW_CFA_nop\n\nlength: 29 cie_id: 0x0 ");
    EXPECT_NE(dump.find("FDE initial_location: 0x1000 address_range: 0x10\nDW_CFA_undefined(4)\n"
                        "DW_CFA_advance_loc(2) = 0x1002\nDW_CFA_def_cfa_offset(8)\nDW_CFA_advance_loc(2) = 0x1004\n"
                        "DW_CFA_offset(14, 1, -4)\nDW_CFA_remember_state\nDW_CFA_advance_loc(2) = 0x1006\n"
                        "DW_CFA_restore(4)\nDW_CFA_restore(14)\nDW_CFA_def_cfa_offset(16)\n"
                        "DW_CFA_advance_loc(2) = 0x1008\nDW_CFA_restore_state\nDW_CFA_nop\n"),
              std::string::npos);
    EXPECT_NE(dump.find("DW_CFA_val_offset - eek\n"), std::string::npos);
  }
}

TEST(CallFrameInformation, OpcodeNames)
{
  const struct
  {
    unsigned op;
    const char *name;
  } cases[] = {{0x00, "DW_CFA_nop"}, {0x0F, "DW_CFA_def_cfa_expression"}, {0x10, "DW_CFA_expression"},
               {0x16, "DW_CFA_val_expression"}, {0x2E, "DW_CFA_GNU_args_size"}, {0x40, "DW_CFA_advance_loc"},
               {0xC0, "DW_CFA_restore"}, {0x41, "unexpected DW_CFA 0x41"}, {0x17, "unexpected DW_CFA 0x17"}};
  for (const auto &c : cases)
    EXPECT_STREQ(cfaOpcodeName(c.op), c.name);
}

TEST(SourceAddressMap, OneLinePerAddress)
{
  SourceAddressMap map;
  struct Step
  {
    const char *path;
    int line;
    uint32_t address;
    int expectLine;  // line at the address afterwards; 0: no entry
    const char *expectFile;
  };
  const Step steps[] = {
    {"/a.c", 10, 0x100, 10, "/a.c"}, {"/a.c", 12, 0x100, 12, "/a.c"}, {"/a.c", 11, 0x100, 12, "/a.c"},
    {"/b.c", 40, 0x100, 12, "/a.c"}, {"", 5, 0x200, 0, nullptr},      {"/b.c", 3, 0x50, 3, "/b.c"},
    {"/a.c", 12, 0x104, 12, "/a.c"}, {"/a.c", 1, 0x102, 1, "/a.c"},
  };
  for (const Step &s : steps) {
    SourceAddressMap::Entry *e = map.add(s.path, s.line, s.address);
    EXPECT_EQ(e == nullptr, s.expectLine == 0);
    SourceAddressMap::Entry *at = map.entryAt(s.address);
    if (s.expectLine) {
      ASSERT_NE(at, nullptr);
      EXPECT_EQ(at->line, s.expectLine);
      EXPECT_EQ(at->file->path, s.expectFile);
    } else {
      EXPECT_EQ(at, nullptr);
    }
  }
  EXPECT_EQ(map.entries().size(), 4u);
  EXPECT_EQ(map.entryAtOrBefore(0x103)->address, 0x102u);
  EXPECT_EQ(map.entryAtOrBefore(0x4F), nullptr);
  map.extendStart(0x90, 0x100);
  EXPECT_EQ(map.entries()[1]->address, 0x90u);
  map.extendStart(0xF0, 0xF8);  // next entry (0x102) beyond the limit
  EXPECT_EQ(map.entries()[2]->address, 0x102u);
  EXPECT_EQ(capture([&](FILE *s) { map.dump(s); }),
            "Addresses:\n0x50 3 /b.c\n0x90 12 /a.c\n0x102 1 /a.c\n0x104 12 /a.c\nSources:\n"
            "File: /a.c\nLine: 1 0x102\nLine: 12 0x104\nLine: 12 0x90\nFile: /b.c\nLine: 3 0x50\n");
}

TEST(SourceAddressMap, CollectedRowsFollowTheSameRules)
{
  // Rows in descending, shuffled and repeated orders, with equal lines and
  // several files: collected and sorted once, they give the map that adding
  // them one by one gives.
  const char *const paths[] = {"/a.c", "/b.h", "/c.c"};
  uint32_t x = 2463534242u;
  auto next = [&]() {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
  };
  for (int order = 0; order < 3; ++order) {
    SCOPED_TRACE(order);
    struct Row
    {
      const char *path;
      int32_t line;
      uint32_t address;
    };
    std::vector<Row> rows;
    for (uint32_t i = 0; i < 3000; ++i) {
      const uint32_t address = order == 0 ? 0x10000 - 2 * i : 0x8000 + 2 * (next() % 1000);
      rows.push_back({paths[next() % 3], int32_t(order == 2 ? 7 : next() % 50), address});
    }
    SourceAddressMap one, collected;
    for (const Row &r : rows)
      one.add(r.path, r.line, r.address);
    for (const Row &r : rows)
      collected.addRow(collected.fileRecord(r.path), r.line, r.address);
    ASSERT_EQ(collected.entries().size(), one.entries().size());
    for (size_t i = 0; i < one.entries().size(); ++i) {
      EXPECT_EQ(collected.entries()[i]->address, one.entries()[i]->address);
      EXPECT_EQ(collected.entries()[i]->line, one.entries()[i]->line);
      EXPECT_EQ(collected.entries()[i]->file->path, one.entries()[i]->file->path);
    }
    ASSERT_EQ(collected.files().size(), one.files().size());
    for (size_t f = 0; f < one.files().size(); ++f) {
      const auto &a = one.files()[f]->entries, &b = collected.files()[f]->entries;
      ASSERT_EQ(a.size(), b.size());
      EXPECT_TRUE(std::is_sorted(b.begin(), b.end(), [](auto *p, auto *q) { return p->line < q->line; }));
      for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i]->line, b[i]->line);
    }
    // Rows noted after the first question join the entries already there.
    collected.addRow(collected.fileRecord("/a.c"), 1, 0x7000);
    one.add("/a.c", 1, 0x7000);
    EXPECT_EQ(collected.entries().size(), one.entries().size());
    EXPECT_EQ(collected.entryAtOrBefore(0x7001)->address, 0x7000u);
  }
}

TEST(DwarfAddressTable, FindRules)
{
  DwarfAddressTable t(false);
  t.add(1, 0x200, 0x10);
  t.add(2, 0x100, 0x20);
  t.add(3, 0x300, 0);
  t.sort();
  const struct
  {
    uint32_t address;
    int unit;  // 0: none
  } cases[] = {{0x100, 2}, {0x11F, 2}, {0x120, 0}, {0xFF, 0}, {0x200, 1}, {0x20F, 1}, {0x300, 0}, {0x301, 0}};
  for (const auto &c : cases) {
    const DwarfAddressTable::Entry *e = t.find(c.address);
    EXPECT_EQ(e ? int(e->unitOffset) : 0, c.unit) << std::hex << c.address;
  }
  EXPECT_EQ(capture([&](FILE *s) { t.dump(s); }),
            "cuoffset 0x2 address 0x100 length 32\ncuoffset 0x1 address 0x200 length 16\ncuoffset 0x3 address 0x300 length 0\n");
  // ".debug_aranges": tuples at address 0 or of length 0 are not entered.
  Bytes a;
  put32(a, 44);
  put16(a, 2);
  put32(a, 0x40);
  a.insert(a.end(), {4, 0, 0, 0, 0, 0});
  for (uint32_t v : {0x1000u, 0x10u, 0u, 0x8u, 0x2000u, 0u, 0u, 0u})
    put32(a, v);
  DwarfAddressTable r(false);
  std::string problem;
  EXPECT_TRUE(r.read(a.data(), uint32_t(a.size()), problem));
  ASSERT_EQ(r.entries().size(), 1u);
  EXPECT_EQ(r.entries()[0].start, 0x1000u);
  EXPECT_EQ(r.entries()[0].unitOffset, 0x40u);
  a[0] = 200;  // set length past the section
  DwarfAddressTable bad(false);
  EXPECT_FALSE(bad.read(a.data(), uint32_t(a.size()), problem));
  EXPECT_NE(problem.find(".debug_aranges"), std::string::npos);
}

TEST(DwarfNames, ConstantNames)
{
  const struct
  {
    const char *(*f)(uint32_t);
    uint32_t value;
    const char *text;
  } cases[] = {
    {dwarfTagName, 0x11, "DW_TAG_compile_unit"}, {dwarfTagName, 0x06, "unexpected DW_TAG 0x6"},
    {dwarfTagName, 0x4080, "DW_TAG_lo_user"}, {dwarfTagName, 0x410a, "DW_TAG_GNU_call_site_parameter"},
    {dwarfAttributeName, 0x0a, "DW_AT_subscr_data"}, {dwarfAttributeName, 0x0f, "DW_AT_element_list"},
    {dwarfAttributeName, 0x14, "DW_AT_member"}, {dwarfAttributeName, 0x2e, "DW_AT_stride_size"},
    {dwarfAttributeName, 0x51, "DW_AT_stride"}, {dwarfAttributeName, 0x2000, "DW_AT_lo_user"},
    {dwarfAttributeName, 0x2119, "DW_AT_GNU_macros"}, {dwarfAttributeName, 0x04, "unexpected DW_AT 0x4"},
    {dwarfAttributeName, 0x2137, "DW_AT_GNU_locviews"}, {dwarfAttributeName, 0x2138, "DW_AT_GNU_entry_view"},
    {dwarfAttributeName, 0x2139, "unexpected DW_AT 0x2139"},
    {dwarfFormName, 0x19, "DW_FORM_flag_present"}, {dwarfFormName, 0x1f21, "DW_FORM_GNU_strp_alt"},
    {dwarfFormName, 0x02, "unexpected DW_FORM 0x2"}, {dwarfOperationName, 0x91, "DW_OP_fbreg"},
    {dwarfOperationName, 0x50, "DW_OP_reg0"}, {dwarfOperationName, 0x8f, "DW_OP_breg31"},
    {dwarfOperationName, 0xf8, "unexpected DW_OP 0xf8"}, {dwarfEncodingName, 0x10, "DW_ATE_UTF"},
    {dwarfDecimalSignName, 4, "DW_DS_leading_seperate"}, {dwarfDecimalSignName, 5, "DW_DS_trailing_seperate"},
    {dwarfEndianityName, 0x40, "DW_END_lo_user"}, {dwarfAccessibilityName, 3, "DW_ACCESS_private"},
    {dwarfVirtualityName, 2, "DW_VIRTUALITY_pure_virtual"}, {dwarfVisibilityName, 0, "unexpected DW_VIS 0x0"},
    {dwarfLanguageName, 0x1d, "DW_LANG_C11"}, {dwarfLanguageName, 0x14, "unexpected DW_LANG 0x14"},
    {dwarfIdentifierCaseName, 3, "DW_ID_case_insensitive"}, {dwarfCallingConventionName, 0xff, "DW_CC_hi_user"},
    {dwarfInlineName, 3, "DW_INL_declared_inlined"}, {dwarfOrderingName, 1, "DW_ORD_col_major"},
    {dwarfDiscriminantName, 1, "DW_DSC_range"}, {dwarfLineStandardOpName, 12, "DW_LNS_set_isa"},
    {dwarfLineExtendedOpName, 3, "DW_LNE_define_file"}, {dwarfMacinfoName, 0xff, "DW_MACINFO_vendor_ext"},
    {dwarfChildrenName, 1, "DW_CHILDREN_yes"}, {dwarfChildrenName, 2, "unexpected DW_CHILDREN 0x2"},
  };
  for (const auto &c : cases)
    EXPECT_STREQ(c.f(c.value), c.text);
  // The unknown texts share one buffer.
  EXPECT_EQ(dwarfTagName(0x06), dwarfFormName(0x02));
}

TEST(DwarfDump, EntriesAndAttributes)
{
  SyntheticDwarf d;
  d.abbrev = {1, Dwarf::DW_TAG_compile_unit, 1, Dwarf::DW_AT_name, Dwarf::DW_FORM_string, 0, 0,
              2, Dwarf::DW_TAG_variable, 0, Dwarf::DW_AT_location, Dwarf::DW_FORM_block1,
              Dwarf::DW_AT_decl_line, Dwarf::DW_FORM_sdata, Dwarf::DW_AT_specification, Dwarf::DW_FORM_ref4, 0, 0, 0};
  Bytes e = {1, 'u', 0, 2, 3, 1, 2, 3, 0x7F};
  put32(e, 0x400);
  e.push_back(0);
  d.finish(e);
  const std::string text = capture([&](FILE *s) { d.unit().dumpEntries(s); });
  EXPECT_EQ(text,
            "  DW_TAG_compile_unit (0xB)\n  DW_AT_name DW_FORM_string u\n\n"
            "    DW_TAG_variable (0xE)\n    DW_AT_location DW_FORM_block1 0x01 0x02 0x03 \n"
            "    DW_AT_decl_line DW_FORM_sdata -1 \n"
            "    DW_AT_specification DW_FORM_ref4 0x400 getSpecification() failed\n\n");
  DwarfNamesTable names(false);
  names.add("beta", 0, 0, 0x20);
  names.add("alpha", 0x10, 5, 0x2a);
  names.sort();
  EXPECT_EQ(capture([&](FILE *s) { names.dump(s); }), "alpha cuoffset 0x10 cusize 5 offset 42\nbeta cuoffset 0x0 cusize 0 offset 32\n");
  EXPECT_EQ(names.find("beta")->entryOffset, 0x20u);
  EXPECT_EQ(names.find("gamma"), nullptr);
  // Location lists: an end entry prints no length.
  Bytes loc;
  put32(loc, 0x10);
  put32(loc, 0x20);
  put16(loc, 1);
  loc.push_back(0x50);
  put32(loc, 0);
  put32(loc, 0);
  DwarfLocationListTable lists(false);
  lists.data = loc.data();
  lists.size = uint32_t(loc.size());
  const std::string out = captureStdout([&] { lists.dump(stdout); });
  EXPECT_NE(out.find("offset  : 0x0\naddress1: 0x00000010\naddress2: 0x00000020\nlength  : 1\n"), std::string::npos);
  EXPECT_NE(out.find("offset  : 0xb\naddress1: 0x00000000\naddress2: 0x00000000\n"), std::string::npos);
  EXPECT_EQ(out.find("length  : 1\n", out.find("offset  : 0xb")), std::string::npos);
  const unsigned char *expression = nullptr;
  uint32_t length = 0;
  EXPECT_TRUE(lists.find(0, 0x18, expression, length));
  EXPECT_EQ(length, 1u);
  EXPECT_EQ(expression[0], 0x50);
  EXPECT_FALSE(lists.find(0, 0x20, expression, length));
  EXPECT_FALSE(lists.find(1000, 0x18, expression, length));
}

TEST(DwarfInformation, QueriesOnFixtures)
{
  ElfFile elf;
  elf.load(fixture("cpp-thumb-o0"));
  DwarfInformation dwarf(false);
  dwarf.load(elf);
  // The collected external names outlive the trees the load built for them
  // (and gave back): read before any tree is built again, each leads to an
  // entry of that name once its unit's tree is rebuilt.
  std::vector<std::pair<std::string, const DwarfNamesTable::Entry *>> names;
  for (const DwarfNamesTable::Entry &n : dwarf.publicNames.entries())
    names.emplace_back(n.name, &n);
  ASSERT_GT(names.size(), 3u);
  for (const auto &n : names) {
    DwarfCompilationUnit *u = dwarf.unitAtOffset(n.second->unitOffset);
    ASSERT_NE(u, nullptr) << n.first;
    DwarfDebuggingInformationEntry *e = u->entryAtOffset(n.second->entryOffset);
    ASSERT_NE(e, nullptr) << n.first;
    EXPECT_EQ(e->name(), n.first);
  }
  // A type under "std::" is also found without the prefix, and a typedef
  // leads to what it names.
  DwarfDebuggingInformationEntry *pair = dwarf.typeByName("std::small_pair");
  ASSERT_NE(pair, nullptr);
  EXPECT_STREQ(pair->name(), "small_pair");
  EXPECT_EQ(dwarf.typeByName("std::std::small_pair"), pair);
  EXPECT_EQ(dwarf.typeByName("no_such_type"), nullptr);
  EXPECT_NE(dwarf.typeByName("Shape"), nullptr);

  ElfFile c;
  c.load(fixture("thumb-o0-dwarf5"));
  DwarfInformation cd(false);
  cd.load(c);
  DwarfDebuggingInformationEntry *point = cd.typeByName("point_t");
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->tag, unsigned(Dwarf::DW_TAG_structure_type));
  EXPECT_STREQ(point->name(), "point");
  // A lexical block finds the frame base of its function through its parents.
  int blocks = 0;
  for (DwarfCompilationUnit *u : cd.compilationUnits())
    for (DwarfDebuggingInformationEntry *e : u->allEntries())
      if (e->tag == Dwarf::DW_TAG_lexical_block) {
        DwarfAttribute a;
        EXPECT_FALSE(e->attribute(Dwarf::DW_AT_frame_base, false, a));
        EXPECT_TRUE(e->attribute(Dwarf::DW_AT_frame_base, true, a));
        ++blocks;
      }
  EXPECT_GT(blocks, 0);
  // External names are collected when the file has no ".debug_pubnames".
  EXPECT_NE(cd.publicNames.find("main"), nullptr);
  EXPECT_NE(cd.publicNames.find("table"), nullptr);
  EXPECT_EQ(cd.publicNames.find("counter"), nullptr);  // static
  // Source files of a unit, each once.
  const QStringList files = cd.compilationUnits()[0]->sourceFiles();
  EXPECT_TRUE(files.contains(QDir::cleanPath(QString(MORVALEN_TEST_DATA) + "/fixtures/main.c")));
  EXPECT_EQ(QStringList(files).removeDuplicates(), 0);
  EXPECT_EQ(cd.compilationUnits()[0]->filePath(9999), QString());
  EXPECT_EQ(cd.unitContaining(cd.infoSize + 5), nullptr);
  EXPECT_EQ(cd.unitAtOffset(1), nullptr);

  // Inlined instances take their names from the abstract instance.
  ElfFile o2;
  o2.load(fixture("thumb-o2-dwarf4"));
  DwarfInformation od(false);
  od.load(o2);
  int inlined = 0;
  for (DwarfCompilationUnit *u : od.compilationUnits())
    for (DwarfDebuggingInformationEntry *e : u->allEntries())
      if (DwarfDebuggingInformationEntry *origin = e->abstractOrigin()) {
        DwarfAttribute own;
        if (!e->ownAttribute(Dwarf::DW_AT_name, own) && *origin->name()) {
          EXPECT_STREQ(e->name(), origin->name());
          ++inlined;
        }
      }
  EXPECT_GT(inlined, 0);

  // Without ".debug_aranges" the ranges come from the units.
  DwarfInformation own(false);
  own.load(c, 0, true, false);
  ASSERT_EQ(own.addressTable.entries().size(), cd.compilationUnits().size());
  DwarfDebuggingInformationEntry *unit = cd.compilationUnits()[0]->unitEntry();
  EXPECT_EQ(own.addressTable.entries()[0].start, unit->lowPc());
  EXPECT_EQ(own.addressTable.entries()[0].length, unit->highPc() - unit->lowPc());
  EXPECT_EQ(own.sourceMap.entries().size(), cd.sourceMap.entries().size());

  // A file without debugging information loads and answers nothing.
  ElfFile stripped;
  stripped.load(fixture("thumb-o0-dwarf5"));
  DwarfInformation none(false);
  none.load(stripped, 0, true, true);
  EXPECT_FALSE(none.frames.rulesForAddress(c.header().e_entry & ~1u));
}

namespace
{
// Bytes the heap holds now.
size_t heapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;  // with the blocks mapped on their own
#endif
}
} // namespace

// Entries of one byte (an abbreviation code and attributes of no bytes), as
// a forged or minimal unit holds them: the tree is walked as the bytes give
// it and takes a small, fixed number of bytes per entry.
TEST(DwarfCompilationUnit, MinimalEntriesAreStoredCompactly)
{
  constexpr uint32_t count = 200000;
  constexpr uint8_t unspecifiedParameters = 0x18;  // DW_TAG_unspecified_parameters
  const struct
  {
    const char *what;
    Bytes abbreviation;  // of code 2
    size_t attributes;
    size_t bound;        // heap bytes per entry at most: the entry, its attribute
  } cases[] = {
    {"no attributes", {2, unspecifiedParameters, 0, 0, 0}, 0, 21},
    {"one flag", {2, unspecifiedParameters, 0, Dwarf::DW_AT_external, Dwarf::DW_FORM_flag_present, 0, 0},
     1, 21},
    {"a flag and an implicit constant",
     {2, unspecifiedParameters, 0, Dwarf::DW_AT_external, Dwarf::DW_FORM_flag_present, Dwarf::DW_AT_decl_line,
      Dwarf::DW_FORM_implicit_const, 0x2a, 0, 0},
     2, 21},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SyntheticDwarf d;
    d.abbrev = {1, Dwarf::DW_TAG_compile_unit, 1, 0, 0};
    d.abbrev.insert(d.abbrev.end(), c.abbreviation.begin(), c.abbreviation.end());
    d.abbrev.push_back(0);
    // The unit entry, its children, the end of its children.
    Bytes entries = {1};
    entries.insert(entries.end(), count, 2);
    entries.push_back(0);
    d.finish(entries);
    const size_t before = heapInUse();
    ASSERT_EQ(d.unit().allEntries().size(), count + 1);
    const size_t bytes = heapInUse() - before;
    EXPECT_LE(bytes, c.bound * count) << double(bytes) / count << " bytes per entry";
    // The links are those of the bytes: every entry a child of the unit
    // entry, one after the other, at consecutive offsets.
    DwarfDebuggingInformationEntry *root = d.unit().root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->parent(), nullptr);
    EXPECT_EQ(root->nextSibling(), nullptr);
    uint32_t n = 0;
    for (DwarfDebuggingInformationEntry *e = root->firstChild(); e; e = e->nextSibling(), ++n) {
      ASSERT_EQ(e->parent(), root);
      ASSERT_EQ(e->firstChild(), nullptr);
      ASSERT_EQ(e->offset, root->offset + 1 + n);
      ASSERT_EQ(e->attributes().size(), c.attributes);
      ASSERT_EQ(d.unit().entryAtOffset(e->offset), e);
    }
    EXPECT_EQ(n, count);
    DwarfAttribute flag;
    EXPECT_EQ(d.unit().allEntries()[count]->ownAttribute(Dwarf::DW_AT_external, flag), c.attributes >= 1);
    if (c.attributes >= 1) {
      EXPECT_EQ(flag.form, Dwarf::DW_FORM_flag_present);
      EXPECT_EQ(flag.value, 1);
    }
    DwarfAttribute line;
    EXPECT_EQ(d.unit().allEntries()[count / 2]->ownAttribute(Dwarf::DW_AT_decl_line, line), c.attributes == 2);
    if (c.attributes == 2) {
      EXPECT_EQ(line.form, Dwarf::DW_FORM_implicit_const);
      EXPECT_EQ(line.value, 0x2a);
    }
    EXPECT_TRUE(d.dwarf.problems().empty());
    // A released tree gives its memory back, and is built again on use.
    d.unit().releaseTree();
    EXPECT_LE(heapInUse(), before + 4096);
    EXPECT_EQ(d.unit().allEntries().size(), count + 1);
  }
}

TEST(DwarfLineProgram, HandMadeVersion3Program)
{
  SyntheticDwarf d;
  d.abbrev = {1, Dwarf::DW_TAG_compile_unit, 0, Dwarf::DW_AT_stmt_list, Dwarf::DW_FORM_data4,
              Dwarf::DW_AT_comp_dir, Dwarf::DW_FORM_string, Dwarf::DW_AT_low_pc, Dwarf::DW_FORM_addr,
              Dwarf::DW_AT_high_pc, Dwarf::DW_FORM_data4, 0, 0, 0};
  Bytes unit = {1};
  put32(unit, 0);
  putString(unit, "/comp");
  put32(unit, 0x100);
  put32(unit, 0x20);
  Bytes header = {2, 1, uint8_t(-5), 14, 13, 0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1};
  putString(header, "inc");
  header.push_back(0);
  putString(header, "a.c");
  header.insert(header.end(), {0, 0, 0});
  putString(header, "/abs/b.h");
  header.insert(header.end(), {1, 0, 0});
  putString(header, "c.c");
  header.insert(header.end(), {1, 0, 0});
  header.push_back(0);
  Bytes program;
  auto setAddress = [&](uint32_t a) {
    program.insert(program.end(), {0, 5, 2});
    put32(program, a);
  };
  auto endSequence = [&] { program.insert(program.end(), {0, 1, 1}); };
  setAddress(0);
  program.push_back(1);  // a row at address 0: not recorded
  endSequence();
  setAddress(0x1000);
  program.push_back(1);                       // a.c:1 at 0x1000
  program.push_back(8);                       // const_add_pc: 17 * 2
  program.insert(program.end(), {3, 4});      // line 5
  program.push_back(1);                       // a.c:5 at 0x1022
  program.insert(program.end(), {4, 2});      // file b.h
  program.push_back(33);                      // special: line + 1, address + 2
  program.insert(program.end(), {4, 3});      // file c.c
  program.insert(program.end(), {12, 5});     // set_isa with its operand
  program.push_back(1);                       // same address, other file: dropped
  program.insert(program.end(), {2, 3});      // address + 6
  program.push_back(6);
  program.push_back(1);                       // not a statement
  program.push_back(6);
  program.insert(program.end(), {9, 0x10, 0});  // address + 16
  program.push_back(1);                       // c.c:6 at 0x103A
  endSequence();
  Bytes line = lineProgramVersion3(header, program);
  d.dwarf.lineData = line.data();
  d.dwarf.lineSize = uint32_t(line.size());
  d.finish(unit);
  readLineProgram(d.dwarf, false, d.unit());
  EXPECT_TRUE(d.dwarf.problems().empty());
  const auto &entries = d.dwarf.sourceMap.entries();
  const struct
  {
    uint32_t address;
    int line;
    const char *file;
  } expected[] = {{0x1000, 1, "/comp/a.c"}, {0x1022, 5, "/comp/a.c"}, {0x1024, 6, "/abs/b.h"}, {0x103A, 6, "/comp/inc/c.c"}};
  ASSERT_EQ(entries.size(), std::size(expected));
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i]->address, expected[i].address);
    EXPECT_EQ(entries[i]->line, expected[i].line);
    EXPECT_EQ(entries[i]->file->path, expected[i].file);
  }
  EXPECT_EQ(d.unit().filePath(1), "/comp/a.c");
  EXPECT_EQ(d.unit().filePath(2), "/abs/b.h");
  EXPECT_EQ(d.unit().filePath(0), QString());
  EXPECT_EQ(d.unit().filePath(4), QString());
  EXPECT_TRUE(d.unit().hasFile("/comp/./a.c"));
  // The unit's range from its low and high pc: a DW_FORM_data4 high pc is
  // the length, so the unit covers [0x100, 0x120) as llvm-dwarfdump prints
  // it, 0x20 bytes.
  ASSERT_EQ(d.dwarf.addressTable.entries().size(), 1u);
  EXPECT_EQ(d.dwarf.addressTable.entries()[0].start, 0x100u);
  EXPECT_EQ(d.dwarf.addressTable.entries()[0].length, 0x20u);

  // Every cut of the program ends with the rows read so far.
  for (size_t cut = 0; cut < line.size(); ++cut) {
    SyntheticDwarf c;
    c.abbrev = d.abbrev;
    Bytes part(line.begin(), line.begin() + long(cut));
    c.dwarf.lineData = part.data();
    c.dwarf.lineSize = uint32_t(part.size());
    c.finish(unit);
    readLineProgram(c.dwarf, false, c.unit());
    EXPECT_LE(c.dwarf.sourceMap.entries().size(), entries.size());
  }
}

TEST(DwarfLineProgram, UnitRangeFromRowsEndsAtTheSequenceEnd)
{
  // A unit without low and high pc: its range runs from its first row to
  // the end of its sequence, the address DW_LNE_end_sequence stands at.
  SyntheticDwarf d;
  d.abbrev = {1, Dwarf::DW_TAG_compile_unit, 0, Dwarf::DW_AT_stmt_list, Dwarf::DW_FORM_data4, 0, 0, 0};
  Bytes unit = {1};
  put32(unit, 0);
  // Instructions of 2 bytes; one file, no directories.
  Bytes header = {2, 1, uint8_t(-5), 14, 13, 0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1, 0};
  putString(header, "a.c");
  header.insert(header.end(), {0, 0, 0});
  header.push_back(0);
  Bytes program = {0, 5, 2};
  put32(program, 0x2000);
  program.push_back(1);                         // a.c:1 at 0x2000
  program.insert(program.end(), {2, 3});        // address + 6
  program.push_back(1);                         // a.c:1 at 0x2006
  program.insert(program.end(), {2, 5});        // address + 10
  program.insert(program.end(), {0, 1, 1});     // end of the sequence at 0x2010
  Bytes line = lineProgramVersion3(header, program);
  d.dwarf.lineData = line.data();
  d.dwarf.lineSize = uint32_t(line.size());
  d.finish(unit);
  readLineProgram(d.dwarf, false, d.unit());
  EXPECT_TRUE(d.dwarf.problems().empty());
  ASSERT_EQ(d.dwarf.sourceMap.entries().size(), 2u);
  ASSERT_EQ(d.dwarf.addressTable.entries().size(), 1u);
  EXPECT_EQ(d.dwarf.addressTable.entries()[0].start, 0x2000u);
  EXPECT_EQ(d.dwarf.addressTable.entries()[0].length, 0x10u);
  EXPECT_NE(d.dwarf.addressTable.find(0x200F), nullptr);
  EXPECT_EQ(d.dwarf.addressTable.find(0x2010), nullptr);
}

TEST(DwarfLineProgram, EveryRowTellsTheLineOfItsCode)
{
  // The shapes of optimised code: a function's opening line and its first
  // statement at one address, a row that is not a statement (code of the
  // next line scheduled early) inside a statement.  The statement map keeps
  // one line per address; the rows keep each line's own places and the
  // line of every byte of code.
  SyntheticDwarf d;
  d.abbrev = {1, Dwarf::DW_TAG_compile_unit, 0, Dwarf::DW_AT_stmt_list, Dwarf::DW_FORM_data4, 0, 0, 0};
  Bytes unit = {1};
  put32(unit, 0);
  // Instructions of 1 byte; one file, no directories.
  Bytes header = {1, 1, uint8_t(-5), 14, 13, 0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1, 0};
  putString(header, "a.c");
  header.insert(header.end(), {0, 0, 0});
  header.push_back(0);
  Bytes program = {0, 5, 2};
  put32(program, 0x2000);
  program.insert(program.end(), {3, 8, 1});     // a.c:9 at 0x2000, the opening line
  program.insert(program.end(), {3, 1, 1});     // a.c:10 at 0x2000, its first statement
  program.insert(program.end(), {6, 1, 6});     // a.c:10 at 0x2000 again, not a statement
  program.insert(program.end(), {2, 4, 3, 1, 1});  // a.c:11 at 0x2004
  program.insert(program.end(), {2, 2, 3, 1, 6, 1, 6});  // a.c:12 at 0x2006, not a statement
  program.insert(program.end(), {2, 2, 3, 0x7f, 1});  // a.c:11 at 0x2008
  program.insert(program.end(), {2, 6, 0, 1, 1});  // the end of the sequence at 0x200e
  program.insert(program.end(), {0, 5, 2});
  put32(program, 0x2010);
  program.insert(program.end(), {3, 19, 1});    // a.c:20 at 0x2010
  program.insert(program.end(), {2, 2, 0, 1, 1});  // the end at 0x2012
  Bytes line = lineProgramVersion3(header, program);
  d.dwarf.lineData = line.data();
  d.dwarf.lineSize = uint32_t(line.size());
  d.finish(unit);
  readLineProgram(d.dwarf, false, d.unit());
  EXPECT_TRUE(d.dwarf.problems().empty());
  const SourceAddressMap &map = d.dwarf.sourceMap;
  // One line per address in the statement map: 10 holds 0x2000.
  std::vector<SourceAddressMap::Entry *> entries;
  EXPECT_FALSE(map.lineEntries(Path("a.c"), 9, entries));

  const struct
  {
    int line;
    std::vector<uint32_t> places;  // empty: no statement row
  } lines[] = {{9, {0x2000}}, {10, {0x2000}}, {11, {0x2004, 0x2008}}, {12, {}}, {13, {}}, {20, {0x2010}}};
  for (const auto &l : lines) {
    SCOPED_TRACE(l.line);
    std::vector<uint32_t> places;
    EXPECT_EQ(map.lineRowAddresses(Path("a.c"), l.line, places), !l.places.empty());
    EXPECT_EQ(places, l.places);
  }

  const struct
  {
    uint32_t address;
    int line;  // 0: no line
  } addresses[] = {{0x1fff, 0}, {0x2000, 10}, {0x2003, 10}, {0x2004, 11}, {0x2006, 12}, {0x2007, 12},
                   {0x2008, 11}, {0x200d, 11}, {0x200e, 0}, {0x200f, 0}, {0x2010, 20}, {0x2011, 20}, {0x2012, 0}};
  for (const auto &a : addresses) {
    SCOPED_TRACE(a.address);
    Path file;
    int32_t at = 0;
    EXPECT_EQ(map.rowLineAt(a.address, file, at), a.line != 0);
    if (a.line) {
      EXPECT_EQ(at, a.line);
      EXPECT_EQ(file, "a.c");
    }
  }
}

TEST(DwarfDump, WholeDumpHeadings)
{
  ElfFile elf;
  elf.load(fixture("thumb-o0-dwarf5"));
  DwarfInformation dwarf(false);
  dwarf.load(elf);
  const std::string text = capture([&](FILE *s) { dwarf.dump(s); });
  const char *headings[] = {"Line\n----\nAddresses:\n", "Sources:\n", "Frame\n-----\n", "Debugging Information\n---------------------\n",
                            "  DW_TAG_compile_unit (0xC)\n", "\nPubnames\n--------\n", "\nPubtypes\n--------\n",
                            "\nAranges\n-------\ncuoffset 0x0 address 0x8000000 length ", "\nMacros\n-------\n"};
  size_t at = 0;
  for (const char *h : headings) {
    const size_t found = text.find(h, at);
    ASSERT_NE(found, std::string::npos) << h;
    at = found;
  }
  // No ".debug_macro": nothing under the heading.
  EXPECT_EQ(text.substr(text.size() - 16), "\nMacros\n-------\n");
  EXPECT_NE(text.find("main cuoffset 0x0 cusize 0 offset "), std::string::npos);
}

namespace
{
// A line program of version 5 whose header is given from its minimum
// instruction length on; lengths are filled in here.
Bytes lineProgramVersion5(const Bytes &headerRest)
{
  Bytes line;
  put32(line, uint32_t(2 + 2 + 4 + headerRest.size()));
  put16(line, 5);
  line.insert(line.end(), {4, 0});
  put32(line, uint32_t(headerRest.size()));
  line.insert(line.end(), headerRest.begin(), headerRest.end());
  return line;
}

// A CIE (code alignment 2, data alignment -4, DW_CFA_def_cfa(13, 0)) and one
// FDE at 0x1000 of 16 bytes holding ops.
Bytes frameSection(const Bytes &ops, uint32_t start = 0x1000)
{
  Bytes f;
  const Bytes cieBody = {3, 0, 2, 0x7C, 14, 0x0C, 13, 0};
  put32(f, uint32_t(4 + cieBody.size()));
  put32(f, 0xFFFFFFFFu);
  f.insert(f.end(), cieBody.begin(), cieBody.end());
  put32(f, uint32_t(12 + ops.size()));
  put32(f, 0);
  put32(f, start);
  put32(f, 16);
  f.insert(f.end(), ops.begin(), ops.end());
  return f;
}
}

TEST(DwarfForgedFiles, LineHeaderCountsTheBytesCannotHold)
{
  // Minimum instruction length 2, one operation, is_stmt, line base -5,
  // line range 14, opcode base 13 and the standard operand counts.
  const Bytes common = {2, 1, 1, uint8_t(-5), 14, 13, 0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1};
  const struct
  {
    const char *what;
    Bytes tables;
  } cases[] = {
    // No entry format, 0xFFFFFFFF directories: entries of no bytes.
    {"no format", {0, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0, 0}},
    // One format (a path string), a million directories in a few bytes.
    {"one format", {1, 1, 0x08, 0xC0, 0x84, 0x3D, 'a', 0, 'b', 0, 0, 0}},
    // Directories fine, files of no format counted in the billions.
    {"files", {1, 1, 0x08, 1, '/', 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SyntheticDwarf d;
    d.abbrev = {1, Dwarf::DW_TAG_compile_unit, 0, Dwarf::DW_AT_stmt_list, Dwarf::DW_FORM_data4, 0, 0, 0};
    Bytes header = common;
    header.insert(header.end(), c.tables.begin(), c.tables.end());
    Bytes line = lineProgramVersion5(header);
    d.dwarf.lineData = line.data();
    d.dwarf.lineSize = uint32_t(line.size());
    Bytes unit = {1};
    put32(unit, 0);
    d.finish(unit);
    readLineProgram(d.dwarf, false, d.unit());
    ASSERT_EQ(d.dwarf.problems().size(), 1u);
    const std::string &p = d.dwarf.problems().front();
    EXPECT_NE(p.find("entry count larger than the line program header holds at offset 0x"), std::string::npos) << p;
    EXPECT_NE(p.find(".debug_line"), std::string::npos) << p;
    EXPECT_LE(d.unit().directories.size(), 1u);
    EXPECT_TRUE(d.unit().fileNames.empty());
  }
}

TEST(DwarfForgedFiles, CallFrameStatesAndRulesAreBounded)
{
  const struct
  {
    const char *what;
    Bytes ops;
    const char *message;
  } cases[] = {
    {"remembered states", Bytes(2000, 0x0A), "too many remembered call frame states"},
    {"registers", {}, "more registers with call frame rules than a frame holds"},
    {"rule copies", {}, "call frame instructions copy more rules than a frame needs"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Bytes ops = c.ops;
    if (ops.empty()) {
      // DW_CFA_offset_extended for many registers, then (for the copies)
      // pairs of remember and restore, as in a 95 KB file.
      const unsigned registers = std::string(c.what) == "registers" ? 1100 : 1000;
      for (unsigned r = 0; r < registers; ++r)
        ops.insert(ops.end(), {0x05, uint8_t(0x80 | (r & 0x7F)), uint8_t(r >> 7), 1});
      if (std::string(c.what) == "rule copies")
        for (int i = 0; i < 45000; ++i)
          ops.insert(ops.end(), {0x0A, 0x0B});
    }
    ops.push_back(0x41);
    Bytes f = frameSection(ops);
    CallFrameInformation cfi(false, f.data(), uint32_t(f.size()), -1);
    // The lookup stops at the bound with the rules reached so far.
    EXPECT_TRUE(cfi.rulesForAddress(0x1004));
    EXPECT_LE(cfi.currentRules().size(), CallFrameInformation::maxRules + 1);
    EXPECT_EQ(cfi.cfaRule().reg, 13);
    const std::string dump = capture([&](FILE *s) { cfi.dump(s); });
    EXPECT_NE(dump.find(c.message), std::string::npos);
    EXPECT_NE(dump.find(".debug_frame"), std::string::npos);
  }
}

TEST(DwarfForgedFiles, EntriesOfAttributesWithoutBytes)
{
  // Abbreviation 2: a variable with 1,000 DW_AT_external of
  // DW_FORM_flag_present, so that each one-byte entry would hold 1,000
  // attribute records.
  SyntheticDwarf d;
  d.abbrev = {1, Dwarf::DW_TAG_compile_unit, 1, 0, 0, 2, Dwarf::DW_TAG_variable, 0};
  for (int i = 0; i < 1000; ++i)
    d.abbrev.insert(d.abbrev.end(), {Dwarf::DW_AT_external, Dwarf::DW_FORM_flag_present});
  d.abbrev.insert(d.abbrev.end(), {0, 0, 0});
  Bytes entries = {1};
  entries.insert(entries.end(), 4000, 2);
  entries.push_back(0);
  d.finish(entries);
  const auto &all = d.unit().allEntries();
  size_t attributes = 0;
  for (const DwarfDebuggingInformationEntry *e : all)
    attributes += e->attributes().size();
  EXPECT_LE(attributes, 4 * d.info.size() + 1024);
  EXPECT_LT(all.size(), 100u);
  ASSERT_FALSE(d.dwarf.problems().empty());
  EXPECT_NE(d.dwarf.problems().front().find("entries hold more attributes than the unit has bytes"), std::string::npos);
}

TEST(DwarfForgedFiles, UnitsShareTheirAbbreviationTable)
{
  // 300 units, each a unit entry and 2 children, on one table of 120
  // abbreviations (one-byte codes) with 50 attributes each.
  Bytes abbrev;
  for (uint8_t code = 1; code <= 120; ++code) {
    abbrev.insert(abbrev.end(), {code, uint8_t(code == 1 ? Dwarf::DW_TAG_compile_unit : Dwarf::DW_TAG_variable),
                                 uint8_t(code == 1)});
    for (int i = 0; i < 50; ++i)
      abbrev.insert(abbrev.end(), {Dwarf::DW_AT_external, Dwarf::DW_FORM_flag_present});
    abbrev.insert(abbrev.end(), {0, 0});
  }
  abbrev.push_back(0);
  Bytes info;
  for (int u = 0; u < 300; ++u) {
    put32(info, 7 + 4);
    put16(info, 4);
    put32(info, 0);
    info.push_back(4);
    info.insert(info.end(), {1, 2, 3, 0});
  }
  DwarfInformation dwarf(false);
  dwarf.abbrevData = abbrev.data();
  dwarf.abbrevSize = uint32_t(abbrev.size());
  dwarf.infoData = info.data();
  dwarf.infoSize = uint32_t(info.size());
  for (uint32_t offset = 0; offset < info.size(); offset += 15)
    dwarf.units.push_back(new DwarfCompilationUnit(false, &dwarf, offset));
  ASSERT_EQ(dwarf.units.size(), 300u);
  for (DwarfCompilationUnit *u : dwarf.units) {
    EXPECT_TRUE(u->isValid());
    EXPECT_EQ(u->abbreviation(100), dwarf.units.front()->abbreviation(100));
    EXPECT_EQ(u->allEntries().size(), 3u);
  }
  ASSERT_NE(dwarf.units.front()->abbreviation(120), nullptr);
  EXPECT_EQ(dwarf.units.front()->abbreviation(120)->specifications.size(), 50u);
  EXPECT_TRUE(dwarf.problems().empty());
}

TEST(DwarfAddressZero, VariableAtZero)
{
  // Two variables: "lost" without a location, then "first" at address 0.
  SyntheticDwarf d;
  d.abbrev = {1, Dwarf::DW_TAG_compile_unit, 1, 0, 0,
              2, Dwarf::DW_TAG_variable, 0, Dwarf::DW_AT_name, Dwarf::DW_FORM_string, 0, 0,
              3, Dwarf::DW_TAG_variable, 0, Dwarf::DW_AT_name, Dwarf::DW_FORM_string, Dwarf::DW_AT_location,
              Dwarf::DW_FORM_exprloc, 0, 0, 0};
  Bytes entries = {1, 2};
  putString(entries, "lost");
  entries.push_back(3);
  putString(entries, "first");
  entries.insert(entries.end(), {5, Dwarf::DW_OP_addr, 0, 0, 0, 0, 0});
  d.finish(entries);
  DwarfDebuggingInformationEntry *v = d.unit().variableAtAddress(0);
  ASSERT_NE(v, nullptr);
  EXPECT_STREQ(v->name(), "first");
  EXPECT_EQ(d.unit().variableAtAddress(4), nullptr);
}

TEST(DwarfAddressZero, IsAnAddressWhereTheFilePlacesCode)
{
  // ".debug_aranges" with a tuple at 0: entered when something is at 0.
  Bytes a;
  put32(a, 36);
  put16(a, 2);
  put32(a, 0x40);
  a.insert(a.end(), {4, 0, 0, 0, 0, 0});
  for (uint32_t v : {0x1000u, 0x10u, 0u, 0x8u, 0u, 0u})
    put32(a, v);
  for (bool zero : {false, true}) {
    SCOPED_TRACE(zero ? "code at 0" : "nothing at 0");
    DwarfAddressTable t(false);
    t.zeroAddressInUse = zero;
    std::string problem;
    EXPECT_TRUE(t.read(a.data(), uint32_t(a.size()), problem));
    ASSERT_EQ(t.entries().size(), zero ? 2u : 1u);
    EXPECT_EQ(t.find(0) != nullptr, zero);
    EXPECT_EQ(t.find(7) != nullptr, zero);
    EXPECT_EQ(t.find(8), nullptr);

    // A frame entry at 0.
    Bytes f = frameSection({0x41, 0x0E, 8}, 0);
    CallFrameInformation cfi(false, f.data(), uint32_t(f.size()), -1);
    cfi.zeroAddressInUse = zero;
    EXPECT_EQ(cfi.rulesForAddress(0), zero);
    EXPECT_EQ(cfi.rulesForAddress(6), zero);
    if (zero) {
      EXPECT_EQ(cfi.cfaRule().offset, 8);
    }

    // A line sequence at 0: a row at 0 and one at 2.
    SyntheticDwarf d;
    d.abbrev = {1, Dwarf::DW_TAG_compile_unit, 0, Dwarf::DW_AT_stmt_list, Dwarf::DW_FORM_data4, 0, 0, 0};
    Bytes header = {2, 1, uint8_t(-5), 14, 13, 0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1, 0};
    putString(header, "/a.c");
    header.insert(header.end(), {0, 0, 0, 0});
    const Bytes program = {0, 5, 2, 0, 0, 0, 0, 1, 0x21, 0, 1, 1};
    Bytes line = lineProgramVersion3(header, program);
    d.dwarf.lineData = line.data();
    d.dwarf.lineSize = uint32_t(line.size());
    d.dwarf.zeroAddressInUse = zero;
    Bytes unit = {1};
    put32(unit, 0);
    d.finish(unit);
    readLineProgram(d.dwarf, false, d.unit());
    EXPECT_TRUE(d.dwarf.problems().empty());
    ASSERT_EQ(d.dwarf.sourceMap.entries().size(), zero ? 2u : 0u);
    if (zero) {
      EXPECT_EQ(d.dwarf.sourceMap.entryAt(0)->line, 1);
      ASSERT_NE(d.dwarf.sourceMap.entryAt(2), nullptr);
      EXPECT_EQ(d.dwarf.sourceMap.entryAt(2)->line, 2);
      ASSERT_EQ(d.dwarf.addressTable.entries().size(), 1u);
      EXPECT_EQ(d.dwarf.addressTable.entries()[0].start, 0u);
    }
  }
}

TEST(DwarfAddressZero, TombstoneSequencesPlaceNoRows)
{
  // A sequence placed at -1 or -2 (the tombstone of a discarded section)
  // whose rows would wrap round to the code at 0 and 2.
  for (uint8_t low : {0xFF, 0xFE}) {
    SyntheticDwarf d;
    d.abbrev = {1, Dwarf::DW_TAG_compile_unit, 0, Dwarf::DW_AT_stmt_list, Dwarf::DW_FORM_data4, 0, 0, 0};
    Bytes header = {2, 1, uint8_t(-5), 14, 13, 0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1, 0};
    putString(header, "/a.c");
    header.insert(header.end(), {0, 0, 0, 0});
    const Bytes program = {0, 5, 2, low, 0xFF, 0xFF, 0xFF, 1, 0x21, 0x21, 0, 1, 1};
    Bytes line = lineProgramVersion3(header, program);
    d.dwarf.lineData = line.data();
    d.dwarf.lineSize = uint32_t(line.size());
    d.dwarf.zeroAddressInUse = true;
    Bytes unit = {1};
    put32(unit, 0);
    d.finish(unit);
    readLineProgram(d.dwarf, false, d.unit());
    EXPECT_TRUE(d.dwarf.problems().empty());
    EXPECT_TRUE(d.dwarf.sourceMap.entries().empty()) << int(low);
    EXPECT_EQ(d.dwarf.addressTable.find(2), nullptr) << int(low);
  }
}
