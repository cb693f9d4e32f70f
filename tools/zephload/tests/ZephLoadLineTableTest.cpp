// The installed zephload debugging a program built at -O0, -O2 and -Os with
// line tables in DWARF 4 and 5, beside gdb-multiarch over qemu's Cortex-M3
// board on the same image: a breakpoint on every line of the source goes
// where gdb puts it, and at each call of a function the call stack's
// functions and lines, and the place a step out returns to, are gdb's
// ("bt", "finish").
#include "LoopbackPort.h"
#include "ZephLoadProgramSupport.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <set>

using namespace zephloadtest;

namespace {

const QString sources = QStringLiteral(MORVALEN_TEST_DATA "/lines");
const QString linkerScript = QStringLiteral(MORVALEN_TEST_DATA "/user/user.ld");

struct Variant
{
  const char *optimisation;
  const char *debugFormat;
  // "O2_dwarf5"
  QString name() const
  {
    return QLatin1String(optimisation + 1) + QLatin1Char('_') + QString::fromLatin1(debugFormat + 2).remove(QLatin1Char('-'));
  }
};

const Variant variants[] = {{"-O0", "-gdwarf-4"}, {"-O2", "-gdwarf-4"}, {"-Os", "-gdwarf-4"},
                            {"-O0", "-gdwarf-5"}, {"-O2", "-gdwarf-5"}, {"-Os", "-gdwarf-5"}};

// How often the program calls twice: from main, from mix and four times
// from sum's loop.
const int calls = 6;

using testsupport::freePort;

// One frame as a call stack shows it: function and line.
struct FrameLine
{
  QString function;
  int line = 0;
  bool operator==(const FrameLine &o) const { return function == o.function && line == o.line; }
};
std::ostream &operator<<(std::ostream &out, const FrameLine &f)
{
  return out << f.function.toStdString() << ":" << f.line;
}

// What one call of twice shows: the call stack at the breakpoint, the
// place of the step out (its PC and line) and the call stack there.
struct Stop
{
  std::vector<FrameLine> atCall;
  uint32_t returnPc = 0;
  std::vector<FrameLine> afterReturn;
};

class ZephLoadLineTable : public ::testing::TestWithParam<Variant>
{
protected:
  void SetUp() override
  {
    for (const char *tool : {"arm-none-eabi-gcc", "arm-none-eabi-nm", "qemu-system-arm", "gdb-multiarch"})
      if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
        FAIL() << tool << " is not installed";
    ASSERT_TRUE(directory.isValid());
    dir = directory.path();
    user = dir + "/user";
    elf = dir + "/lines.elf";
    const ProgramRun built = runProgram(
        QStandardPaths::findExecutable(QStringLiteral("arm-none-eabi-gcc")),
        {"-mcpu=cortex-m3", "-mthumb", QLatin1String(GetParam().optimisation), QLatin1String(GetParam().debugFormat),
         "-ffreestanding", "-nostdlib", "-T", linkerScript, sources + "/lines.c", sources + "/startup.c", "-o", elf},
        dir, user);
    ASSERT_EQ(built.status, 0) << built.err.toStdString();
  }

  ProgramRun gdb(const QStringList &commands)
  {
    QStringList arguments = {"-nx", "-batch"};
    for (const QString &c : commands)
      arguments << "-ex" << c;
    arguments << elf;
    ProgramRun run = runProgram(QStandardPaths::findExecutable(QStringLiteral("gdb-multiarch")), arguments, dir, user);
    EXPECT_TRUE(run.finished);
    return run;
  }

  // gdb over the program on qemu's board, held at reset until gdb attaches.
  ProgramRun gdbOnBoard(const QStringList &commands)
  {
    ProgramRun run;
    for (int attempt = 0; attempt < 3; ++attempt) {
      const QString remote = "127.0.0.1:" + QString::number(freePort());
      QProcess board;
      board.setProcessChannelMode(QProcess::MergedChannels);
      board.start(QStandardPaths::findExecutable(QStringLiteral("qemu-system-arm")),
                  {"-M", "mps2-an385", "-S", "-gdb", "tcp:" + remote, "-kernel", elf, "-nographic", "-monitor", "none",
                   "-serial", "null"});
      if (!board.waitForStarted(30000)) {
        ADD_FAILURE() << "qemu-system-arm did not start";
        return run;
      }
      run = gdb(QStringList{"target remote " + remote} + commands);
      board.kill();
      board.waitForFinished(30000);
      // The board lost its port to another process: another one.
      if (!run.err.contains(QStringLiteral("Connection refused")) || attempt == 2)
        return run;
    }
    return run;
  }

  ProgramRun zephload(const QString &script)
  {
    EXPECT_TRUE(writeFile(dir + "/lines.js", script.toUtf8()));
    ProgramRun run = runProgram(installedProgram("zephload"),
                                {"-quiet", "-target", "sim", elf, "-debug", "-break", "main", "-script", "lines.js"},
                                dir, user);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    return run;
  }

  QTemporaryDir directory;
  QString dir, user, elf;
};

int sourceLineCount()
{
  QFile f(sources + "/lines.c");
  return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) : 0;
}

// gdb's "bt" lines: "#1  0x000000a4 in main () at /path/lines.c:36".
std::vector<FrameLine> gdbFrames(const QString &text)
{
  static const QRegularExpression frame(QStringLiteral("^#\\d+\\s+(?:0x[0-9a-f]+ in )?(\\w+) \\(.*?\\) at .+:(\\d+)$"),
                                        QRegularExpression::MultilineOption);
  std::vector<FrameLine> list;
  for (auto it = frame.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    list.push_back({m.captured(1), m.captured(2).toInt()});
  }
  return list;
}

// Our Debug.where() lines: "1) main()\t/path/lines.c:36", up to main (gdb's
// backtrace ends there).
std::vector<FrameLine> ourFrames(const QString &text)
{
  static const QRegularExpression frame(QStringLiteral("^\\d+\\) (\\w+)\\([^\\t]*\\)\\t.+:(\\d+)$"),
                                        QRegularExpression::MultilineOption);
  std::vector<FrameLine> list;
  for (auto it = frame.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    list.push_back({m.captured(1), m.captured(2).toInt()});
    if (list.back().function == QLatin1String("main"))
      break;
  }
  return list;
}

// The text between the markers "%%NAME" and the next marker (or the end).
QString section(const QString &text, const QString &name)
{
  const QString marker = "%%" + name + "\n";
  const int from = text.indexOf(marker);
  if (from < 0)
    return QString();
  const int start = from + marker.size();
  const int next = text.indexOf(QRegularExpression(QStringLiteral("^%%"), QRegularExpression::MultilineOption), start);
  return text.mid(start, next < 0 ? -1 : next - start);
}
}

TEST_P(ZephLoadLineTable, EveryLineIsPlacedWhereGdbPlacesIt)
{
  const int lines = sourceLineCount();
  ASSERT_GT(lines, 30);
  const QString source = sources + "/lines.c";

  // gdb: "break lines.c:L" for every line, then the locations of each.
  QStringList commands;
  for (int line = 1; line <= lines; ++line)
    commands << QStringLiteral("echo %%%1\\n").arg(line) << QStringLiteral("break lines.c:%1").arg(line);
  commands << "echo %%table\\n"
           << "info breakpoints";
  const ProgramRun reference = gdb(commands);
  const QString text = reference.out + reference.err;
  // The breakpoint numbers of the lines, and each number's places (address
  // and line).
  std::map<int, int> numberOfLine;
  static const QRegularExpression made(QStringLiteral("Breakpoint (\\d+) at "));
  for (int line = 1; line <= lines; ++line) {
    const QRegularExpressionMatch m = made.match(section(text, QString::number(line)));
    if (m.hasMatch())
      numberOfLine[line] = m.captured(1).toInt();
  }
  static const QRegularExpression place(
      QStringLiteral("^(\\d+)(?:\\.\\d+)?\\s.*\\b0x([0-9a-f]+) in \\S+ at .+:(\\d+)$"), QRegularExpression::MultilineOption);
  std::map<int, std::vector<std::pair<uint32_t, int>>> places;
  for (auto it = place.globalMatch(section(text, "table")); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    places[m.captured(1).toInt()].emplace_back(m.captured(2).toUInt(nullptr, 16), m.captured(3).toInt());
  }
  ASSERT_FALSE(places.empty()) << text.toStdString();

  // Ours: Debug.breakline on every line, and where each went.
  QString script = "Debug.wait(10000);\n";
  for (int line = 1; line <= lines; ++line)
    script += QStringLiteral("Debug.echo(\"%%%1\");\nvar n = Debug.breakline(\"%2\", %1);\n"
                             "if (n) { Debug.showbreak(n); Debug.deletebreak(n); }\n")
                  .arg(QString::number(line), source);
  script += "Debug.echo(\"%%end\");\nDebug.quit();\n";
  const ProgramRun ours = zephload(script);

  // The functions' entries, from the symbol table.
  std::set<uint32_t> entries;
  const ProgramRun symbols =
      runProgram(QStandardPaths::findExecutable(QStringLiteral("arm-none-eabi-nm")), {elf}, dir, user);
  static const QRegularExpression function(QStringLiteral("^([0-9a-f]{8}) [Tt] "), QRegularExpression::MultilineOption);
  for (auto it = function.globalMatch(symbols.out); it.hasNext();)
    entries.insert(it.next().captured(1).toUInt(nullptr, 16) & ~1u);
  ASSERT_FALSE(entries.empty()) << symbols.err.toStdString();

  static const QRegularExpression shown(QStringLiteral("^\\d+\\) .+:(\\d+) 0x([0-9a-f]{8})$"),
                                        QRegularExpression::MultilineOption);
  int onTheirLine = 0;
  for (int line = 1; line <= lines; ++line) {
    SCOPED_TRACE(GetParam().name().toStdString() + " line " + std::to_string(line));
    const QString answer = section(ours.out, QString::number(line));
    std::set<uint32_t> theirs;
    bool sameLine = numberOfLine.count(line) > 0;
    if (sameLine)
      for (const auto &[address, at] : places[numberOfLine[line]]) {
        theirs.insert(address);
        sameLine = sameLine && at == line;
      }
    const QRegularExpressionMatch m = shown.match(answer);
    if (!sameLine) {
      // gdb moves a breakpoint on a line without a statement to the next
      // line that has one; ours has no code there.  On a function's opening
      // line gdb goes past the prologue, ours stays at the entry.
      if (m.hasMatch())
        EXPECT_TRUE(m.captured(1).toInt() == line && entries.count(m.captured(2).toUInt(nullptr, 16)))
            << answer.toStdString();
      else
        EXPECT_TRUE(answer.contains(QStringLiteral("No code for breakpoint"))) << answer.toStdString();
      continue;
    }
    ++onTheirLine;
    ASSERT_TRUE(m.hasMatch()) << answer.toStdString();
    EXPECT_EQ(m.captured(1).toInt(), line);
    const uint32_t address = m.captured(2).toUInt(nullptr, 16);
    // gdb puts a breakpoint on a function's opening line past its prologue
    // at -O0; ours stays at the function's entry, which is the line's own.
    if (QLatin1String(GetParam().optimisation) == QLatin1String("-O0") && theirs.size() == 1 &&
        *theirs.begin() != address)
      continue;
    EXPECT_TRUE(theirs.count(address)) << std::hex << "ours 0x" << address << ", gdb's first 0x" << *theirs.begin();
  }
  EXPECT_GT(onTheirLine, 10);
}

TEST_P(ZephLoadLineTable, CallStacksAndStepOutsShowGdbsLines)
{
  QStringList commands = {"break twice"};
  for (int i = 0; i < calls; ++i)
    commands << "continue" << QStringLiteral("echo %%call%1\\n").arg(i) << "bt"
             << QStringLiteral("echo %%finish%1\\n").arg(i) << "finish" << "p/x $pc" << "bt";
  const ProgramRun reference = gdbOnBoard(commands);
  const QString text = reference.out;

  QString script = "Debug.wait(10000);\nDebug.breakexpr(\"twice\");\n";
  for (int i = 0; i < calls; ++i)
    script += QStringLiteral("Debug.go();\nDebug.wait(10000);\nDebug.echo(\"%%call%1\");\nDebug.where();\n"
                             "Debug.stepout();\nDebug.wait(10000);\nDebug.echo(\"%%finish%1\");\n"
                             "Debug.print(\"$pc\");\nDebug.where();\n")
                  .arg(i);
  script += "Debug.echo(\"%%end\");\nDebug.quit();\n";
  const ProgramRun ours = zephload(script);

  static const QRegularExpression gdbPc(QStringLiteral("^\\$\\d+ = 0x([0-9a-f]+)$"), QRegularExpression::MultilineOption);
  static const QRegularExpression ourPc(QStringLiteral("^@pc=0x([0-9a-f]+)$"), QRegularExpression::MultilineOption);
  for (int i = 0; i < calls; ++i) {
    SCOPED_TRACE(GetParam().name().toStdString() + " call " + std::to_string(i));
    const std::vector<FrameLine> theirCall = gdbFrames(section(text, "call" + QString::number(i)));
    ASSERT_GE(theirCall.size(), 2u) << text.toStdString();
    EXPECT_EQ(ourFrames(section(ours.out, "call" + QString::number(i))), theirCall) << ours.out.toStdString();

    // gdb's "finish" shows the caller's frame at the return address, then
    // its "bt" the frames from there.
    const QString theirFinish = section(text, "finish" + QString::number(i));
    const QString ourFinish = section(ours.out, "finish" + QString::number(i));
    const QRegularExpressionMatch theirPc = gdbPc.match(theirFinish);
    const QRegularExpressionMatch pc = ourPc.match(ourFinish);
    ASSERT_TRUE(theirPc.hasMatch()) << theirFinish.toStdString();
    ASSERT_TRUE(pc.hasMatch()) << ourFinish.toStdString();
    EXPECT_EQ(pc.captured(1).toUInt(nullptr, 16), theirPc.captured(1).toUInt(nullptr, 16));
    std::vector<FrameLine> theirReturn = gdbFrames(theirFinish.mid(theirPc.capturedEnd()));
    EXPECT_EQ(ourFrames(ourFinish), theirReturn) << ourFinish.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, ZephLoadLineTable, ::testing::ValuesIn(variants),
                         [](const testing::TestParamInfo<Variant> &info) { return info.param.name().toStdString(); });
