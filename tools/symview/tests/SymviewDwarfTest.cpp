// symview's open errors, attribute names and macro listing, checked against
// the GNU tools on programs built here.
#include "ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <set>
#include <utility>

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

// The addresses of an object file's functions, inlined calls and variables
// by the offset of their entry: DW_AT_low_pc, DW_AT_entry_pc and
// DW_AT_location values as readelf --debug-dump=info prints them (its
// relocations applied with every section at 0), and as symview -dwarf does.
QMap<QString, QString> readelfAddresses(const QByteArray &text)
{
  QMap<QString, QString> values;
  const QRegularExpression entry(QStringLiteral("^ <\\d+><([0-9a-f]+)>: Abbrev Number: [1-9]"));
  const QRegularExpression attribute(QStringLiteral("^\\s+<[0-9a-f]+>\\s+(DW_AT_(?:low_pc|entry_pc|location))\\s*: (.*)$"));
  const QRegularExpression block(QStringLiteral("^\\d+ byte block: ([0-9a-f ]+?)\\s*\\t"));
  const QRegularExpression number(QStringLiteral("^(0x[0-9a-f]+|\\d+)\\b"));
  QString offset;
  for (const QString &line : QString::fromLatin1(text).split('\n')) {
    QRegularExpressionMatch m;
    if ((m = entry.match(line)).hasMatch()) {
      offset = QString::number(m.captured(1).toUInt(nullptr, 16), 16);
    } else if (!offset.isEmpty() && (m = attribute.match(line)).hasMatch()) {
      const QString value = m.captured(2);
      QRegularExpressionMatch v;
      if ((v = block.match(value)).hasMatch()) {
        QStringList bytes;
        for (const QString &b : v.captured(1).split(' ', Qt::SkipEmptyParts))
          bytes << QString::number(b.toUInt(nullptr, 16), 16);
        values[offset + ' ' + m.captured(1)] = "block " + bytes.join(' ');
      } else if ((v = number.match(value)).hasMatch()) {
        values[offset + ' ' + m.captured(1)] = QString::number(v.captured(1).toUInt(nullptr, 0), 16);
      }
    }
  }
  return values;
}

QMap<QString, QString> symviewAddresses(const QByteArray &text)
{
  QMap<QString, QString> values;
  const QRegularExpression entry(QStringLiteral("^\\s*DW_TAG_\\w+ \\(0x([0-9A-Fa-f]+)\\)\\s*$"));
  const QRegularExpression attribute(
      QStringLiteral("^\\s*(DW_AT_(?:low_pc|entry_pc|location)) (DW_FORM_\\w+) ((?:0x[0-9A-Fa-f]+ ?)+)\\s*$"));
  QString offset;
  for (const QString &line : QString::fromLatin1(text).split('\n')) {
    QRegularExpressionMatch m;
    if ((m = entry.match(line)).hasMatch()) {
      offset = QString::number(m.captured(1).toUInt(nullptr, 16), 16);
    } else if (!offset.isEmpty() && (m = attribute.match(line)).hasMatch()) {
      const QStringList words = m.captured(3).split(' ', Qt::SkipEmptyParts);
      QStringList numbers;
      for (const QString &w : words)
        numbers << QString::number(w.toUInt(nullptr, 16), 16);
      const bool isBlock = m.captured(2) == QLatin1String("DW_FORM_exprloc") || m.captured(2).startsWith("DW_FORM_block");
      values[offset + ' ' + m.captured(1)] = isBlock ? "block " + numbers.join(' ') : numbers.join(' ');
    }
  }
  return values;
}

// An object file's functions and variables keep their section-relative
// addresses in the dump: with a section per function and per variable
// each is at 0 of its own, as readelf shows; without, a variable after
// another in .data is at its offset there (a relocation against its own
// symbol).
TEST(SymviewDwarfDump, AnObjectFilesAddressesAreThoseReadelfPrints)
{
  NEED_TOOLS();
  QTemporaryDir dir;
  writeBytes(dir.filePath("one.c"), "int g=3; int f(int x){return x*g+1;} int h(int y){return f(y)+2;}\n");
  writeBytes(dir.filePath("two.c"), "int k = 5;\nint g = 3;\nstatic int s;\n"
                                    "int f(int x)\n{\n  return x * g + k;\n}\n"
                                    "int h(int y)\n{\n  s += y;\n  return f(y) + s;\n}\n");
  struct Case
  {
    const char *name;
    const char *source;
    QStringList flags;
  };
  const QList<Case> cases = {
    {"thumb-sections.o", "one.c", {"-mthumb", "-mcpu=cortex-m3", "-O1", "-ffunction-sections", "-fdata-sections"}},
    {"thumb.o", "two.c", {"-mthumb", "-mcpu=cortex-m3", "-O1"}},
    {"arm-sections.o", "two.c", {"-marm", "-O0", "-ffunction-sections", "-fdata-sections", "-gdwarf-4"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const QString object = dir.filePath(c.name);
    const ToolRun cc =
        run(SYMVIEW_ARM_GCC, QStringList(c.flags) << "-g" << "-c" << dir.filePath(c.source) << "-o" << object);
    ASSERT_EQ(cc.status, 0) << cc.err.constData();
    const ToolRun readelf = run(SYMVIEW_ARM_READELF, {"--debug-dump=info", object});
    ASSERT_EQ(readelf.status, 0);
    const ToolRun dump = run(symview, {"-dwarf", object});
    ASSERT_EQ(dump.status, 0) << dump.err.constData();
    const QMap<QString, QString> expected = readelfAddresses(readelf.out);
    const QMap<QString, QString> ours = symviewAddresses(dump.out);
    int lowPcs = 0, blocks = 0;
    for (auto it = expected.begin(); it != expected.end(); ++it) {
      lowPcs += it.key().endsWith("DW_AT_low_pc");
      blocks += it.value().startsWith("block 3 ");
      EXPECT_EQ(ours.value(it.key(), "(missing)").toStdString(), it.value().toStdString()) << it.key().toStdString();
    }
    EXPECT_GE(lowPcs, 3) << "no functions with addresses";

    // The line table's rows too: every address symview lists with a line
    // is one of readelf's statement rows (at their section offsets), and
    // every statement row's address is listed.
    const ToolRun decoded = run(SYMVIEW_ARM_READELF, {"--debug-dump=decodedline", object});
    ASSERT_EQ(decoded.status, 0);
    std::set<std::pair<uint32_t, int>> statements;
    std::set<uint32_t> statementAddresses;
    const QRegularExpression row(QStringLiteral("^\\S+\\s+(\\d+)\\s+(0x[0-9a-f]+|0)(\\s+\\d+)?\\s+x\\s*$"));
    for (const QString &line : QString::fromLatin1(decoded.out).split('\n'))
      if (const QRegularExpressionMatch m = row.match(line); m.hasMatch()) {
        statements.insert({m.captured(2).toUInt(nullptr, 0), m.captured(1).toInt()});
        statementAddresses.insert(m.captured(2).toUInt(nullptr, 0));
      }
    ASSERT_FALSE(statements.empty());
    const QString text = QString::fromLatin1(dump.out);
    const QString heading = QStringLiteral("\nAddresses:\n");
    const int from = text.indexOf(heading) + int(heading.size()), to = text.indexOf("\nSources:\n");
    ASSERT_TRUE(from >= int(heading.size()) && to >= from);
    std::set<uint32_t> listed;
    const QRegularExpression address(QStringLiteral("^0x([0-9a-f]+) (\\d+) "));
    for (const QString &line : text.mid(from, to - from).split('\n', Qt::SkipEmptyParts)) {
      const QRegularExpressionMatch m = address.match(line);
      ASSERT_TRUE(m.hasMatch()) << line.toStdString();
      const uint32_t at = m.captured(1).toUInt(nullptr, 16);
      EXPECT_EQ(statements.count({at, m.captured(2).toInt()}), 1u) << line.toStdString();
      listed.insert(at);
    }
    EXPECT_TRUE(listed == statementAddresses);
    EXPECT_GE(blocks, 1) << "no variable at a fixed address";
    // readelf itself shows the variable after another at its offset.
    if (QString(c.name) == "thumb.o")
      EXPECT_TRUE(std::any_of(expected.begin(), expected.end(),
                              [](const QString &v) { return v == QLatin1String("block 3 4 0 0 0"); }));
  }
}

} // namespace
