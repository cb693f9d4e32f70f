// Where a line breakpoint goes, beside gdb's "break FILE:LINE" on the same
// program: one address per block holding the line's statements (its first),
// so that a line split over several line-table rows stops once per pass.
#include "ARMReferenceRig.h"

#include "ARMBreakpoint.h"
#include "DebuggerBreakpointFailure.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <set>

using namespace armref;

namespace
{
class ARMLineBreakpointReferenceTest : public ReferenceTest
{
};

int sourceLineCount(const QString &name)
{
  QFile f(sourcePath(name));
  if (!f.open(QIODevice::ReadOnly))
    return 0;
  return int(f.readAll().count('\n'));
}
}

TEST_P(ARMLineBreakpointReferenceTest, EveryLineIsPlacedWhereGdbPlacesIt)
{
  const Variant &v = GetParam();
  const QString elf = build(v);
  ASSERT_FALSE(elf.isEmpty());
  const int lines = sourceLineCount("ref_program.c");
  ASSERT_GT(lines, 20);
  QJsonArray locate;
  for (int line = 1; line <= lines; ++line)
    locate.append("ref_program.c:" + QString::number(line));
  const QJsonObject reference =
      runReference(v, elf, {{"locate", locate}, {"breakpoints", QJsonArray{}}, {"registers", QJsonArray{}},
                            {"expressions", QJsonArray{}}});
  const QJsonObject located = reference["locations"].toObject();
  ASSERT_EQ(located.size(), lines) << QJsonDocument(reference["setup"].toArray()).toJson().toStdString();

  Session s(v, elf);
  ASSERT_TRUE(s.debugger);
  int compared = 0;
  for (int line = 1; line <= lines; ++line) {
    const QJsonObject gdb = located["ref_program.c:" + QString::number(line)].toObject();
    SCOPED_TRACE((v.name() + " line " + QString::number(line) + ": " + gdb["answer"].toString()).toStdString());
    // gdb moves a breakpoint on a line without code to a later line, and one
    // on a function's opening line past the prologue: those lines are
    // another comparison's.
    std::set<uint32_t> expected;
    bool sameLine = !gdb["places"].toArray().isEmpty();
    for (const QJsonValue &place : gdb["places"].toArray()) {
      const uint32_t pc = uint32_t(place.toObject()["pc"].toDouble());
      expected.insert(pc);
      if (place.toObject()["line"].toInt() != line)
        sameLine = false;
    }
    if (!sameLine)
      continue;
    DebuggerBreakpoint *handle = nullptr;
    try {
      handle = s.breakAt(line);
    } catch (const DebuggerBreakpointFailure &failure) {
      ADD_FAILURE() << failure.message;
      continue;
    }
    std::set<uint32_t> ours;
    for (ARMBreakpoint *b : s.debugger->chainOf(handle))
      ours.insert(b->address());
    s.debugger->deleteBreakpoint(handle);
    // Our breakpoint on a function's first line stays at its entry where gdb
    // skips the prologue; that is checked by the stepping comparison.
    if (ours.size() == 1 && expected.size() == 1 && *ours.begin() != *expected.begin()) {
      QString name;
      uint32_t start = 0;
      if (s.debugger->functionAt(*ours.begin(), name, start) && start == *ours.begin())
        continue;
    }
    EXPECT_EQ(ours, expected);
    ++compared;
  }
  // Optimised code shares most of its addresses between lines.
  EXPECT_GE(compared, QString::fromLatin1(v.optimisation) == "-O0" ? 20 : 5);
}

INSTANTIATE_TEST_SUITE_P(Programs, ARMLineBreakpointReferenceTest, testing::ValuesIn(variants()), testName);
INSTANTIATE_TEST_SUITE_P(LineTables, ARMLineBreakpointReferenceTest, testing::ValuesIn(lineTableVariants()), testName);
