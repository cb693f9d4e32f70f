// The breakpoint list and the call stack rows over the ARM debugger on the
// simulator target, beside gdb-multiarch on qemu with the same program.
#include "ArmProgram.h"
#include "BreakpointList.h"
#include "CallStackModel.h"
#include "ControlTestSupport.h"
#include "EvaluationContext.h"
#include "ExpressionValue.h"

#include <QFileInfo>

#include <QProcess>
#include <QRegularExpression>
#include <QFile>
#include <gtest/gtest.h>

using namespace ctltest;

namespace
{
class ArmBreakpointTest : public ::testing::TestWithParam<const char *>
{
protected:
  void SetUp() override
  {
    if (!toolsPresent())
      GTEST_SKIP() << "arm-none-eabi-gcc, qemu-system-arm or gdb-multiarch not found";
    elf = buildProgram(QString::fromLatin1(GetParam()));
    ASSERT_FALSE(elf.isEmpty());
    session = std::make_unique<armref::Session>(cortexM3(), elf);
    ASSERT_TRUE(session->debugger);
  }

  void startDebugging()
  {
    host.debug(session->debugger.get());
    list.setBreakpoints();
    session->debugger->start(QString(), false);
  }
  void resume()
  {
    host.currentState = DebugWindowHost::Running;
    session->debugger->go();
  }
  bool stopped()
  {
    const bool ok = session->waitForStop();
    host.currentState = DebugWindowHost::Stopped;
    list.showCurrentBreakpoint();
    return ok;
  }
  QString value(const QString &expression)
  {
    ExpressionValue v;
    EvaluationContext context;
    context.frame = session->debugger->frame(0);
    if (!session->debugger->evaluate(context, expression, v))
      return QStringLiteral("?");
    return QString::number(v.toInt64());
  }
  // The call stack rows' functions and file:line, innermost first, down to
  // main (gdb stops its backtrace there).
  std::vector<GdbFrame> ourFrames()
  {
    std::vector<GdbFrame> frames;
    CallStackModel::Settings settings;
    for (const CallStackRow &row : CallStackModel::build(session->debugger.get(), 0, settings)) {
      frames.push_back({row.functionName, row.file.fileName(), row.line});
      if (row.functionName == QLatin1String("main"))
        break;
    }
    return frames;
  }
  void expectSameFrames(const std::vector<GdbFrame> &gdb)
  {
    const std::vector<GdbFrame> ours = ourFrames();
    ASSERT_EQ(ours.size(), gdb.size());
    for (size_t i = 0; i < gdb.size(); ++i) {
      EXPECT_EQ(ours[i].function, gdb[i].function) << "frame " << i;
      EXPECT_EQ(ours[i].file, QFileInfo(gdb[i].file).fileName()) << "frame " << i;
      // Optimised code has several line rows at one address, and the two
      // debuggers name different ones for the stop's PC (which the caller
      // compares); the callers' lines agree.
      if (i == 0 && optimised())
        continue;
      EXPECT_EQ(ours[i].line, gdb[i].line) << "frame " << i << " " << gdb[i].function.toStdString();
    }
  }

  bool optimised() const { return QString::fromLatin1(GetParam()) != QLatin1String("-O0"); }

  QString elf;
  std::unique_ptr<armref::Session> session;
  FakeHost host;
  BreakpointList list{&host};
};
} // namespace

TEST_P(ArmBreakpointTest, ListBreakpointsWithIgnoreCountsStopWhereGdbDoes)
{
  const int accumulate = markLine("accumulate");
  const QString source = programSource();
  const QString output = runGdb(elf, {"break ctl_program.c:" + QString::number(accumulate), "ignore 1 3", "continue",
                                      "bt", "print total", "print rounds", "delete", "break depth2", "continue", "bt",
                                      "print rounds", "delete", "break ctl_program.c:" + QString::number(markLine("rounds")),
                                      "continue", "bt", "print total", "print rounds", "print/d $pc"});
  const auto gdbStops = backtraces(output);
  const QStringList gdbValues = printedValues(output);
  ASSERT_EQ(gdbStops.size(), 3u) << output.toStdString();
  ASSERT_EQ(gdbValues.size(), 6) << output.toStdString();

  // A source-line breakpoint with an ignore count of 3, as the dialog makes.
  BreakpointEntry *line = list.setBreakpoint(Path(source), accumulate, BreakpointEnabled);
  line->ignoreCount = 3;
  startDebugging();
  EXPECT_EQ(line->state, BreakpointEnabled) << line->reason.toStdString();
  ASSERT_TRUE(stopped());
  EXPECT_TRUE(line->current);
  expectSameFrames(gdbStops[0]);
  EXPECT_EQ(value("total"), gdbValues[0]);
  EXPECT_EQ(value("rounds"), gdbValues[1]);

  // Deleted from the window, a function breakpoint from the dialog instead.
  list.changeState(line, BreakpointDeleted);
  BreakpointEntry *function = list.addBreakpoint(Path(), -1, QStringLiteral("depth2"));
  function->functionBreakpoint = true;
  list.setBreakpoints();
  EXPECT_EQ(function->state, BreakpointEnabled) << function->reason.toStdString();
  resume();
  ASSERT_TRUE(stopped());
  EXPECT_TRUE(function->current);
  EXPECT_FALSE(line->current);
  EXPECT_EQ(session->place(0).function, gdbStops[1][0].function);
  EXPECT_EQ(value("rounds"), gdbValues[2]);

  // Toggled at the editor margin, after the call of the loop.
  list.changeState(function, BreakpointDisabled);
  BreakpointEntry *margin = list.toggleBreakpoint(Path(source), markLine("rounds"));
  resume();
  ASSERT_TRUE(stopped());
  EXPECT_TRUE(margin->current);
  expectSameFrames(gdbStops[2]);
  EXPECT_EQ(value("total"), gdbValues[3]);
  EXPECT_EQ(value("rounds"), gdbValues[4]);
  EXPECT_EQ(QString::number(session->place(0).pc), gdbValues[5]);
}

TEST_P(ArmBreakpointTest, RefusedBreakpointShowsTheDebuggersReason)
{
  // Past the program's last line there is no code to go on to.
  QFile text(programSource());
  ASSERT_TRUE(text.open(QIODevice::ReadOnly));
  const int past = int(text.readAll().count('\n')) + 10;
  BreakpointEntry *nowhere = list.setBreakpoint(Path(programSource()), past, BreakpointEnabled);
  BreakpointEntry *unknown = list.addBreakpoint(Path(), -1, QStringLiteral("no_such_function"));
  // The comment at the top goes on to the line gdb puts it on.
  BreakpointEntry *comment = list.setBreakpoint(Path(programSource()), 1, BreakpointEnabled);
  startDebugging();
  EXPECT_EQ(nowhere->state, BreakpointFailed);
  EXPECT_EQ(nowhere->reason, QStringLiteral("No code for breakpoint"));
  EXPECT_EQ(nowhere->line, past);
  EXPECT_EQ(unknown->state, BreakpointFailed);
  EXPECT_FALSE(unknown->reason.isEmpty());
  QString tip;
  ASSERT_TRUE(list.breakpointDescription(Path(programSource()), past, tip));
  EXPECT_EQ(tip, nowhere->reason);
  QProcess gdb;
  gdb.start(QStringLiteral("gdb-multiarch"),
            {"-batch", "-nx", "-ex", "break " + QFileInfo(programSource()).fileName() + ":1", elf});
  ASSERT_TRUE(gdb.waitForFinished(60000));
  const QRegularExpressionMatch placed =
    QRegularExpression(QStringLiteral("Breakpoint 1 at 0x[0-9a-f]+: file .*, line (\\d+)\\."))
      .match(QString::fromUtf8(gdb.readAllStandardOutput()));
  ASSERT_TRUE(placed.hasMatch());
  EXPECT_EQ(comment->state, BreakpointEnabled) << comment->reason.toStdString();
  EXPECT_EQ(comment->line, placed.captured(1).toInt());
  // The comment's line finds the breakpoint it moved.
  EXPECT_EQ(list.findEntry(Path(programSource()), 1), comment);
  // The set one describes its address.
  BreakpointEntry *set = list.setBreakpoint(Path(programSource()), markLine("loop"), BreakpointEnabled);
  ASSERT_EQ(set->state, BreakpointEnabled);
  EXPECT_TRUE(set->description(session->debugger.get()).contains("0x")) << set->description(session->debugger.get()).toStdString();
  // Found by its address too: the line the debugger puts on the same code.
  bool trace = false;
  EXPECT_EQ(list.breakpointState(Path(programSource()), markLine("loop"), trace), BreakpointEnabled);
}

INSTANTIATE_TEST_SUITE_P(Optimisation, ArmBreakpointTest, ::testing::Values("-O0", "-O2"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                           return std::string(info.param).substr(1);
                         });

// The debugger tests' reference program, larger: a four-deep call chain,
// an exception and a second source file.
TEST(ArmBreakpointReference, ListBreakpointsInTheReferenceProgramStopWhereGdbDoes)
{
  if (!toolsPresent())
    GTEST_SKIP() << "arm-none-eabi-gcc, qemu-system-arm or gdb-multiarch not found";
  const QString elf = armref::build(cortexM3());
  ASSERT_FALSE(elf.isEmpty());
  const int level4 = armref::markerLine("stop: level4"), end = armref::markerLine("stop: main");
  const int scale = armref::markerLine("shared: scale", QStringLiteral("ref_shared.h"));
  const QString output = runGdb(elf, {"break ref_program.c:" + QString::number(level4), "continue", "bt", "delete",
                                      "break ref_program.c:" + QString::number(end), "continue", "bt"});
  const auto gdb = backtraces(output);
  ASSERT_EQ(gdb.size(), 2u) << output.toStdString();

  armref::Session session(cortexM3(), elf);
  FakeHost host;
  BreakpointList list(&host);
  BreakpointEntry *first = list.setBreakpoint(Path(armref::sourcePath("ref_program.c")), level4, BreakpointEnabled);
  list.setActiveGroup(list.createGroup(QStringLiteral("Later")));
  BreakpointEntry *second = list.setBreakpoint(Path(armref::sourcePath("ref_program.c")), end, BreakpointEnabled);
  // A line of a header with code at two places: one entry, set.
  BreakpointEntry *shared = list.setBreakpoint(Path(armref::sourcePath("ref_shared.h")), scale, BreakpointEnabled);
  list.changeState(shared, BreakpointDisabled);
  host.debug(session.debugger.get());
  EXPECT_EQ(list.setBreakpoints(), 3 * 2);
  session.debugger->start(QString(), false);
  for (size_t stop = 0; stop < gdb.size(); ++stop) {
    ASSERT_TRUE(session.waitForStop());
    EXPECT_EQ(list.showCurrentBreakpoint(), stop == 0 ? first : second);
    CallStackModel::Settings settings;
    const std::vector<CallStackRow> rows = CallStackModel::build(session.debugger.get(), 0, settings);
    ASSERT_GE(rows.size(), gdb[stop].size());
    for (size_t i = 0; i < gdb[stop].size(); ++i) {
      EXPECT_EQ(rows[i].functionName, gdb[stop][i].function) << "stop " << stop << " frame " << i;
      EXPECT_EQ(rows[i].line, gdb[stop][i].line) << "stop " << stop << " frame " << i;
    }
    list.changeState(stop == 0 ? first : second, BreakpointDeleted);
    session.debugger->go();
  }
  EXPECT_EQ(shared->state, BreakpointDisabled);
}
