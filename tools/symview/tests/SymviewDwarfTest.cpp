// symview's open errors, attribute names and macro listing, checked against
// the GNU tools on programs built here.
#include "ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace programtest;

namespace {

const QString symview = QStringLiteral(MORVALEN_INSTALL_TREE "/bin/symview");
const QString fixtures = QStringLiteral(MORVALEN_TEST_DATA "/fixtures");

bool haveTools()
{
  return *SYMVIEW_ARM_GCC && *SYMVIEW_ARM_AR && *SYMVIEW_ARM_READELF;
}

#define NEED_TOOLS()                                                                                                 \
  if (!haveTools())                                                                                                  \
  GTEST_SKIP() << "the ARM cross toolchain is not installed"

void writeBytes(const QString &path, const QByteArray &bytes)
{
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A cut ELF file, alone and as a member of an ar archive: the message names
// the file, and the archive with the member.
TEST(SymviewOpenErrors, NameTheFileAndTheMember)
{
  NEED_TOOLS();
  QTemporaryDir dir;
  const QString object = dir.filePath("whole.o");
  const ToolRun cc = run(SYMVIEW_ARM_GCC, {"-mcpu=cortex-m3", "-mthumb", "-g", "-c", fixtures + "/second.c", "-o", object});
  ASSERT_EQ(cc.status, 0) << cc.err.constData();
  const QByteArray whole = readFile(object);
  ASSERT_GT(whole.size(), 200);
  // Section headers sit at the end of an object file: the first half has
  // the header and no section table.
  const QString cut = dir.filePath("cut.o");
  writeBytes(cut, whole.left(whole.size() / 2));
  const QString archive = dir.filePath("lib.a");
  const ToolRun ar = run(SYMVIEW_ARM_AR, {"rcS", archive, cut});
  ASSERT_EQ(ar.status, 0) << ar.err.constData();

  const ToolRun alone = run(symview, {"-sections", cut});
  EXPECT_EQ(alone.status, 1);
  EXPECT_TRUE(alone.err.contains("truncated ELF file: " + cut.toLocal8Bit() + "\n")) << alone.err.constData();

  const ToolRun member = run(symview, {"-sections", archive});
  EXPECT_EQ(member.status, 1);
  EXPECT_TRUE(member.err.contains("truncated ELF file: " + archive.toLocal8Bit() + "(cut.o)\n")) << member.err.constData();

  const QString text = dir.filePath("text.o");
  writeBytes(text, "\x7F" "ELF but nothing more");
  const ToolRun invalid = run(symview, {"-header", text});
  EXPECT_EQ(invalid.status, 1);
  EXPECT_TRUE(invalid.err.contains(": " + text.toLocal8Bit() + "\n")) << invalid.err.constData();
}

// readelf's names of the attributes of an optimised program, in order: no
// attribute is left unnamed.
TEST(SymviewDwarfDump, AttributeNamesAgreeWithReadelf)
{
  NEED_TOOLS();
  QTemporaryDir dir;
  // An inlined function with variables: location lists with views, and an
  // entry view on the inlined call.
  writeBytes(dir.filePath("views.c"), "static inline int scale(int v, int k)\n"
                                      "{\n  int r = v * k;\n  return r + (r >> 3);\n}\n\n"
                                      "int filter(const int *in, int n, int k)\n"
                                      "{\n  int total = 0;\n  for (int i = 0; i < n; ++i)\n"
                                      "    total += scale(in[i], k);\n  return total;\n}\n");
  const QString object = dir.filePath("o2.o");
  const ToolRun cc = run(SYMVIEW_ARM_GCC, {"-mcpu=cortex-m4", "-mthumb", "-O2", "-g", "-c", dir.filePath("views.c"), "-o", object});
  ASSERT_EQ(cc.status, 0) << cc.err.constData();
  const ToolRun readelf = run(SYMVIEW_ARM_READELF, {"--debug-dump=info", object});
  ASSERT_EQ(readelf.status, 0);
  const ToolRun dump = run(symview, {"-dwarf", object});
  ASSERT_EQ(dump.status, 0) << dump.err.constData();

  const QRegularExpression attribute(QStringLiteral("\\b(DW_AT_\\w+)"));
  auto names = [&](const QByteArray &text) {
    QMap<QString, int> counts;
    for (auto it = attribute.globalMatch(QString::fromLatin1(text)); it.hasNext();)
      ++counts[it.next().captured(1)];
    return counts;
  };
  const QMap<QString, int> expected = names(readelf.out);
  ASSERT_TRUE(expected.contains("DW_AT_GNU_locviews")) << "the compiler writes no location views";
  ASSERT_TRUE(expected.contains("DW_AT_GNU_entry_view"));
  const QMap<QString, int> ours = names(dump.out);
  for (const char *name : {"DW_AT_GNU_locviews", "DW_AT_GNU_entry_view"})
    EXPECT_EQ(ours.value(name), expected.value(name)) << name;
  EXPECT_FALSE(dump.out.contains("unexpected DW_AT")) << "an attribute readelf names is left unnamed";
}

// An object file built with -g3 has one .debug_macro section per group of
// shared macros: every unit, define, undefine, file and import shows, as
// many as readelf lists.
TEST(SymviewDwarfDump, EveryMacroUnitOfAnObjectFile)
{
  NEED_TOOLS();
  QTemporaryDir dir;
  struct Case
  {
    const char *name;
    QStringList flags;
  };
  const QList<Case> cases = {
    {"g3-dwarf5.o", {"-mcpu=cortex-m3", "-mthumb", "-O0", "-g3", "-c"}},
    {"g3-dwarf4.o", {"-marm", "-O2", "-g3", "-gdwarf-4", "-c"}},
    {"g3-linked.elf", {"-mcpu=cortex-m3", "-mthumb", "-O0", "-g3", "--specs=nosys.specs"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = dir.filePath(c.name);
    const ToolRun cc = run(SYMVIEW_ARM_GCC, QStringList(c.flags) << fixtures + "/program.c" << "-o" << file);
    ASSERT_EQ(cc.status, 0) << cc.err.constData();
    const ToolRun readelf = run(SYMVIEW_ARM_READELF, {"--debug-dump=macro", file});
    ASSERT_EQ(readelf.status, 0);
    const ToolRun dump = run(symview, {"-dwarf", file});
    ASSERT_EQ(dump.status, 0) << dump.err.constData();

    // readelf: " DW_MACRO_define_strp - lineno : ..." per operation and
    // "  Offset: " per unit.
    auto count = [](const QByteArray &text, const QRegularExpression &re) {
      int n = 0;
      for (auto it = re.globalMatch(QString::fromLatin1(text)); it.hasNext(); it.next())
        ++n;
      return n;
    };
    const int theirOps = count(readelf.out, QRegularExpression("^ DW_MACRO_\\w+", QRegularExpression::MultilineOption));
    const int theirUnits = count(readelf.out, QRegularExpression("^  Offset: ", QRegularExpression::MultilineOption));
    const int theirImports = count(readelf.out, QRegularExpression("^ DW_MACRO_import ", QRegularExpression::MultilineOption));
    const int theirDefines = count(readelf.out, QRegularExpression("^ DW_MACRO_define", QRegularExpression::MultilineOption));
    ASSERT_GT(theirOps, 100) << "no -g3 macros written";
    EXPECT_EQ(count(dump.out, QRegularExpression("^DW_MACRO_\\w+", QRegularExpression::MultilineOption)), theirOps);
    EXPECT_EQ(count(dump.out, QRegularExpression("^offset 0x[0-9a-f]+ version ", QRegularExpression::MultilineOption)), theirUnits);
    EXPECT_EQ(count(dump.out, QRegularExpression("^DW_MACRO_transparent_include ", QRegularExpression::MultilineOption)), theirImports);
    EXPECT_EQ(count(dump.out, QRegularExpression("^DW_MACRO_define", QRegularExpression::MultilineOption)), theirDefines);
    // The texts of the defines and undefines are those readelf shows.
    const QRegularExpression text(" - lineno : (\\d+) macro : (.*)$", QRegularExpression::MultilineOption);
    int compared = 0;
    for (auto it = text.globalMatch(QString::fromLatin1(readelf.out)); it.hasNext(); ++compared) {
      const auto m = it.next();
      const QByteArray ours = ("lineno " + m.captured(1) + " macro " + m.captured(2) + "\n").toLatin1();
      EXPECT_TRUE(dump.out.contains(ours)) << ours.constData();
      if (!dump.out.contains(ours))
        break;
    }
    EXPECT_EQ(compared, theirDefines + count(readelf.out, QRegularExpression("^ DW_MACRO_undef", QRegularExpression::MultilineOption)));
  }
}

} // namespace
