#include "ReferenceDebugger.h"
#include "ReferenceRig.h"

#include "ElfTestSupport.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>
#include <set>

// The lines of a source file that have code, and the first address of each,
// as the debugger gives them to "Break at source line" and to breakpoints on
// a line, asked for every line of the hello example and compared with gdb's
// "info line file:N" and objdump's decoded line table of the same program.
namespace
{
struct Build
{
  const char *name;
  const char *flags;
};

void PrintTo(const Build &build, std::ostream *os)
{
  *os << build.name << " (" << build.flags << ")";
}

// The example's configurations: Debug (-O0) and DebugIO (-O1), with the
// compiler's default DWARF version as the IDE's build gives it, and -O1 and
// -O2 also with DWARF 4.
const Build builds[] = {
    {"o0", "-O0 -g2 -gpubnames -std=gnu99"},
    {"o1", "-O1 -g2 -gpubnames -std=gnu99"},
    {"o1_dwarf4", "-O1 -gdwarf-4 -g2 -gpubnames -std=gnu99"},
    {"o2", "-O2 -g2 -gpubnames -std=gnu99"},
};

// objdump's statement rows of one source file: line -> addresses.
std::map<int, std::set<uint32_t>> statementRows(const QString &elf, const QString &file)
{
  std::map<int, std::set<uint32_t>> rows;
  const QString text = elftest::runTool("arm-none-eabi-objdump", {"--dwarf=decodedline", elf});
  static const QRegularExpression row("^(\\S+)\\s+(\\d+)\\s+0x([0-9a-f]+)\\s*(\\d*)\\s*x\\s*$");
  for (const QString &line : text.split('\n'))
    if (const auto m = row.match(line); m.hasMatch() && m.captured(1) == file)
      rows[m.captured(2).toInt()].insert(uint32_t(m.captured(3).toUInt(nullptr, 16)));
  return rows;
}

QString exampleDirectory()
{
  return QString(MORVALEN_TEST_DATA) + "/../../../resources/samples/hello";
}

int lineCount(const QString &path)
{
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return 0;
  return int(f.readAll().count('\n'));
}

class LinesWithCodeReferenceTest : public testing::TestWithParam<Build>
{
};
} // namespace

TEST_P(LinesWithCodeReferenceTest, EachLineGdbFindsCodeForIsListedAtGdbsAddress)
{
  const QString dir = exampleDirectory();
  const QString elf = rig::buildProgram(QString("hello-") + GetParam().name,
                                        {dir + "/main.c", dir + "/stats.c", "hello_rig.c"},
                                        QString(GetParam().flags).split(' ', Qt::SkipEmptyParts));
  ASSERT_FALSE(elf.isEmpty());
  rig::ReferenceDebugger debugger;
  debugger.loadSymbols(elf, true);
  ASSERT_EQ(debugger.loadedFiles().size(), 1);

  for (const QString name : {"stats.c", "main.c"}) {
    SCOPED_TRACE(name.toStdString());
    const QString source = dir + "/" + name;
    const int count = lineCount(source);
    ASSERT_GT(count, 30);
    QStringList commands;
    for (int n = 1; n <= count; ++n)
      commands << QString("info line %1:%2").arg(name).arg(n);
    const auto answers = rig::staticAnswers(elf, commands);
    ASSERT_EQ(answers.size(), size_t(commands.size()));

    // gdb: "Line N of "file" starts at address A <...> and ends at B." for
    // each place of a line with code (the lowest first), "... but contains
    // no code." or "out of range" otherwise.
    static const QRegularExpression starts("Line (\\d+) of \"[^\"]+\" starts at address 0x([0-9a-f]+)");
    std::map<int, uint32_t> gdb;
    for (int n = 1; n <= count; ++n) {
      const QString answer = answers.at(commands[n - 1]);
      auto it = starts.globalMatch(answer);
      while (it.hasNext()) {
        const auto m = it.next();
        EXPECT_EQ(m.captured(1).toInt(), n) << answer.toStdString();
        const uint32_t address = m.captured(2).toUInt(nullptr, 16);
        auto [at, added] = gdb.emplace(n, address);
        if (!added)
          at->second = std::min(at->second, address);
      }
      if (!gdb.count(n))
        EXPECT_TRUE(answer.contains("contains no code") || answer.contains("out of range")) << answer.toStdString();
    }
    ASSERT_GT(gdb.size(), 5u);

    const std::map<int, std::set<uint32_t>> statements = statementRows(elf, name);
    std::vector<int> lines;
    debugger.linesWithCode(elf, source, lines);
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()));
    const std::set<int> ours(lines.begin(), lines.end());

    // Every line gdb finds code for is listed, at gdb's first address.
    for (const auto &[line, address] : gdb) {
      SCOPED_TRACE(line);
      EXPECT_TRUE(ours.count(line));
      EXPECT_EQ(debugger.addressOfLine(elf, source, line), address) << answers.at(commands[line - 1]).toStdString();
    }
    // gdb merges a row into the row before it when both are of the same
    // line, keeping the earlier row's statement flag, and of several rows at
    // one address keeps the last: it finds no code for a few lines that have
    // a statement row of their own (a loop body's first statement at -O1).
    // Those are listed too, at one of their statement rows; no other line is.
    for (int n = 1; n <= count; ++n) {
      SCOPED_TRACE(n);
      const uint32_t address = debugger.addressOfLine(elf, source, n);
      if (!ours.count(n)) {
        EXPECT_EQ(address, ElfDwarfDebugger::noAddress) << answers.at(commands[n - 1]).toStdString();
        continue;
      }
      const auto rows = statements.find(n);
      ASSERT_NE(rows, statements.end()) << "no statement row of the line in objdump's table";
      EXPECT_TRUE(rows->second.count(address)) << address;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, LinesWithCodeReferenceTest, testing::ValuesIn(builds),
                         [](const testing::TestParamInfo<Build> &info) { return std::string(info.param.name); });
