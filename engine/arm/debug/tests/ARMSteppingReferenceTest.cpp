// Stepping beside gdb: from the first statement of main, a script of
// step, next, finish, stepi and nexti in gdb over qemu, and the same
// script of stepInto, stepOver and stepOut (statement and instruction
// steps) on the simulator target under our debugger, visit the same
// functions and file:line sequence, and the same PCs where the step ends
// at an instruction (stepi, nexti, finish), apart from the intended
// differences in reference_differences.txt.
#include "ARMReferenceRig.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace armref;

namespace
{
const QStringList &script()
{
  static const QStringList commands = {"step",  "step",  "next", "finish", "next", "stepi",  "stepi",
                                       "stepi", "nexti", "next", "next",   "step", "next",   "finish",
                                       "next",  "next",  "next"};
  return commands;
}

bool atInstruction(const QString &command)
{
  return command == "stepi" || command == "nexti" || command == "finish";
}

class ARMSteppingReferenceTest : public ReferenceTest
{
};
}

TEST_P(ARMSteppingReferenceTest, StepsVisitTheLinesAndAddressesGdbVisits)
{
  const Variant &v = GetParam();
  const QString variant = v.name();
  const QString elf = build(v);
  ASSERT_FALSE(elf.isEmpty());
  const Differences differences;

  QJsonArray commands;
  for (const QString &c : script())
    commands.append(c);
  const QJsonObject reference = runReference(
      v, elf, {{"breakpoints", QJsonArray{gdbLocation("call: main")}}, {"steps", commands}, {"registers", QJsonArray{}},
               {"expressions", QJsonArray{}}});
  const QJsonArray steps = reference["steps"].toArray();
  ASSERT_EQ(steps.size(), script().size() + 1) << QJsonDocument(reference["setup"].toArray()).toJson().toStdString();

  Session s(v, elf);
  ASSERT_TRUE(s.debugger);
  DebuggerBreakpoint *b = s.breakAt(markerLine("call: main"));
  s.debugger->start(QString(), false);
  ASSERT_TRUE(s.waitForStop());
  s.debugger->deleteBreakpoint(b);

  for (int i = 0; i < steps.size(); ++i) {
    const QJsonObject gdb = steps[i].toObject();
    const QString command = gdb["command"].toString();
    const QString item = "step " + QString::number(i);
    SCOPED_TRACE((variant + " " + item + " " + command).toStdString());
    // A command gdb refused ("finish" in the outermost frame) is not given.
    if (i > 0 && !gdb.contains("error")) {
      if (command == "step")
        s.debugger->stepInto(false);
      else if (command == "next")
        s.debugger->stepOver(false);
      else if (command == "stepi")
        s.debugger->stepInto(true);
      else if (command == "nexti")
        s.debugger->stepOver(true);
      else if (command == "finish") {
        ASSERT_GE(s.debugger->frameCount(), 2);
        s.debugger->stepOut(s.debugger->frame(1));
      }
      ASSERT_TRUE(s.waitForStop());
    }
    const Place p = s.place(0);
    const uint32_t gdbPc = uint32_t(gdb["pc"].toVariant().toLongLong());
    if (differences.covers(variant, "stepping", item))
      continue;
    EXPECT_EQ(p.function.toStdString(), gdb["function"].toString().toStdString());
    EXPECT_EQ(p.file.toStdString(), QFileInfo(gdb["file"].toString()).fileName().toStdString());
    EXPECT_EQ(p.line, gdb["line"].toInt()) << std::hex << "ours 0x" << p.pc << ", gdb's 0x" << gdbPc;
    if (atInstruction(command))
      EXPECT_EQ(p.pc, gdbPc);
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, ARMSteppingReferenceTest, testing::ValuesIn(variants()), testName);
INSTANTIATE_TEST_SUITE_P(LineTables, ARMSteppingReferenceTest, testing::ValuesIn(lineTableVariants()), testName);
