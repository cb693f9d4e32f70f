#include "ReferenceDebugger.h"
#include "ReferenceRig.h"

#include "DwarfInformation.h"
#include "ElfTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
// objdump's decoded line table of one source file, in table order.
struct Row
{
  uint32_t address;
  int line;
  bool statement;
};

std::vector<Row> decodedLines(const QString &elf, const QString &file)
{
  std::vector<Row> rows;
  const QString text = elftest::runTool("arm-none-eabi-objdump", {"--dwarf=decodedline", elf});
  static const QRegularExpression row("^(\\S+)\\s+(\\d+)\\s+0x([0-9a-f]+)\\s*(\\d*)\\s*(x?)\\s*$");
  for (const QString &line : text.split('\n')) {
    const auto m = row.match(line);
    if (m.hasMatch() && m.captured(1) == file)
      rows.push_back({uint32_t(m.captured(3).toUInt(nullptr, 16)), m.captured(2).toInt(), m.captured(5) == "x"});
  }
  return rows;
}

// What the debugger answers at an address by its rules over objdump's
// rows: statement rows only (the places a program can be stopped at), one
// line per address (the greatest of the rows there), each statement
// running to the next statement row.
struct Expected
{
  int line = -1;
  uint32_t first = 0;
  uint32_t next = 0;  // the next statement row's address, 0 at the end
};

std::map<uint32_t, Expected> expectedStatements(const std::vector<Row> &rows)
{
  std::map<uint32_t, int> statements;
  for (const Row &r : rows)
    if (r.statement) {
      auto [it, added] = statements.emplace(r.address, r.line);
      if (!added)
        it->second = std::max(it->second, r.line);
    }
  std::map<uint32_t, Expected> expected;
  for (const Row &r : rows) {
    auto at = statements.upper_bound(r.address);
    if (at == statements.begin())
      continue;
    auto next = at;
    --at;
    expected[r.address] = {at->second, at->first, next == statements.end() ? 0 : next->first};
  }
  return expected;
}

QString hex(uint32_t value)
{
  return "0x" + QString::number(value, 16);
}

class ElfDwarfDebuggerReferenceTest : public testing::TestWithParam<rig::Variant>
{
};
}

// Every address of the line table and every line with code, asked of the
// debugger and of gdb over the same program.
TEST_P(ElfDwarfDebuggerReferenceTest, LookupsMatchGdbAndObjdump)
{
  const QString elf = rig::buildRigProgram(GetParam());
  ASSERT_FALSE(elf.isEmpty());
  rig::ReferenceDebugger debugger;
  debugger.loadSymbols(elf, true);
  ASSERT_EQ(debugger.loadedFiles().size(), 1);
  const QString source = rig::sourceDirectory() + "/rig_program.c";
  const std::vector<Row> rows = decodedLines(elf, "rig_program.c");
  ASSERT_GT(rows.size(), 20u);
  const std::map<uint32_t, Expected> expected = expectedStatements(rows);

  // Lines with code: the line of each statement address (gdb too finds no
  // code for a line whose rows all share an address with a later line).
  std::vector<int> lines;
  debugger.linesWithCode(elf, source, lines);
  EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()));
  std::set<int> statementLines;
  for (const auto &[address, e] : expected)
    if (e.first == address)
      statementLines.insert(e.line);
  EXPECT_EQ(std::set<int>(lines.begin(), lines.end()), statementLines);

  QStringList commands;
  for (const auto &[address, e] : expected)
    commands << "info line *" + hex(address) << "info symbol " + hex(address);
  for (int line : statementLines)
    commands << QString("info line rig_program.c:%1").arg(line);
  const auto answers = rig::staticAnswers(elf, commands);
  ASSERT_EQ(answers.size(), size_t(commands.size()));

  static const QRegularExpression starts(
      "^Line (\\d+) of \"([^\"]+)\" starts at address 0x([0-9a-f]+) <[^>]*> and ends at 0x([0-9a-f]+)");
  static const QRegularExpression symbol("^(\\S+)( \\+ (\\d+))? in section");
  int comparedWithGdb = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const uint32_t address = rows[i].address;
    if (i > 0 && rows[i - 1].address == address)
      continue;
    const QString at = hex(address);
    SCOPED_TRACE(at.toStdString());
    const Expected &e = expected.at(address);
    QString programFile, sourceFile;
    const int line = debugger.lineOfAddress(address, programFile, sourceFile);
    rig::ReferenceDebugger::Position position;
    debugger.positionOf(address, position);
    EXPECT_EQ(line, e.line);
    EXPECT_EQ(programFile, elf);
    EXPECT_EQ(QFileInfo(sourceFile).fileName(), "rig_program.c");
    EXPECT_EQ(position.first, e.first);
    // The statement ends before the next one, or with its function.
    EXPECT_GE(position.last, address);
    if (e.next)
      EXPECT_LE(position.last, e.next - 1);
    QString startSource;
    int startLine = 0;
    const bool startsHere = debugger.lineStartingAt(address, startSource, startLine);
    EXPECT_EQ(startsHere, e.first == address);
    if (startsHere)
      EXPECT_EQ(startLine, line);

    // gdb agrees where its answer rests on the same rows: one statement row
    // here, the following row a statement of another line.  (Its address
    // lookups also use rows that are not statements, and it joins
    // consecutive rows of one line into one range.)
    size_t after = i + 1;
    while (after < rows.size() && rows[after].address == address)
      ++after;
    const bool clean = after == i + 1 && rows[i].statement && after < rows.size() && rows[after].statement &&
                       rows[after].line != rows[i].line && (i == 0 || rows[i - 1].line != rows[i].line);
    const QString lineAnswer = answers.at("info line *" + at);
    const auto m = starts.match(lineAnswer);
    if (clean) {
      ASSERT_TRUE(m.hasMatch()) << lineAnswer.toStdString();
      EXPECT_EQ(line, m.captured(1).toInt());
      EXPECT_EQ(QFileInfo(m.captured(2)).fileName(), "rig_program.c");
      EXPECT_EQ(position.first, m.captured(3).toUInt(nullptr, 16));
      EXPECT_EQ(position.last, m.captured(4).toUInt(nullptr, 16) - 1);
      ++comparedWithGdb;
    }

    // Function and symbol of the address, for every address.
    const QString symbolAnswer = answers.at("info symbol " + at);
    const auto s = symbol.match(symbolAnswer);
    ASSERT_TRUE(s.hasMatch()) << symbolAnswer.toStdString();
    const uint32_t offset = s.captured(3).toUInt();
    QString name;
    uint32_t start = 0;
    EXPECT_TRUE(debugger.functionAt(address, name, start));
    EXPECT_EQ(name, s.captured(1));
    EXPECT_EQ(start, address - offset);
    EXPECT_EQ(debugger.symbolAt(address), offset == 0 ? s.captured(1) : QString());
  }
  // Optimised code interleaves its lines: few addresses there are clean.
  if (QString(GetParam().name).startsWith("o0"))
    EXPECT_GT(comparedWithGdb, 40);

  // The first address of each line with code is where gdb places the line.
  for (int line : statementLines) {
    SCOPED_TRACE(line);
    const QString answer = answers.at(QString("info line rig_program.c:%1").arg(line));
    const uint32_t ours = debugger.addressOfLine(elf, source, line);
    const auto m = starts.match(answer);
    ASSERT_TRUE(m.hasMatch()) << answer.toStdString();
    EXPECT_EQ(hex(ours), "0x" + m.captured(3));
    // Any spelling of the same path finds the same table, in any loaded file.
    EXPECT_EQ(debugger.addressOfLine(QString(), rig::sourceDirectory() + "/./rig_program.c", line), ours);
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, ElfDwarfDebuggerReferenceTest, testing::ValuesIn(rig::variants()),
                         [](const testing::TestParamInfo<rig::Variant> &info) {
                           QString name = info.param.name;
                           return name.replace('-', '_').toStdString();
                         });
