// The never-connected debugger of the host variant: every command is
// accepted and changes nothing, every query answers its neutral value.

#include "EvaluationContext.h"
#include "ExpressionValue.h"
#include "GDBDebugger.h"

#include <gtest/gtest.h>

TEST(GDBDebugger, QueriesAnswerTheNeutralValueAndCommandsDoNothing)
{
  GDBDebugger debugger;
  QString name, file, source;
  uint32_t start = 7, value = 7, pc = 7, sp = 7;
  int line = 7, size = 7;
  bool hasTarget = true;
  // Integers, flags and pointers.
  const struct
  {
    const char *query;
    long long answer;
    long long expected;
  } table[] = {
    {"frameCount", debugger.frameCount(), 0},
    {"frame", debugger.frame(0) != nullptr, 0},
    {"functionAt", debugger.functionAt(0x1000, name, start), 0},
    {"dataSymbolAt", debugger.dataSymbolAt(0x1000, name, start), 0},
    {"setPC", debugger.setPC(0x1000, 0), 0},
    {"setPCToLine", debugger.setPCToLine("main.c", 3, 0), 0},
    {"describeFrame", debugger.describeFrame(nullptr, name, name, source, line, pc, sp), 0},
    {"setLineBreakpoint", debugger.setLineBreakpoint("a.out", "main.c", 3, 0, true, 0, "", "") != nullptr, 0},
    {"lineAddressOnTarget", debugger.lineAddressOnTarget("a.out", "main.c", 3, value), 0},
    {"poll", debugger.poll(), 0},
    {"targetState", debugger.targetState(), 0},
    {"registerNumber", debugger.registerNumber("pc"), 0},
    {"readRegister", (long long)debugger.readRegister(nullptr, 15, 4, true), 0},
    {"readableLength", debugger.readableLength("", 0x20000000), 0},
    {"loadSymbols", debugger.loadSymbols("/bin/true", true), 0},
    {"isExceptionEnabled", debugger.isExceptionEnabled("HardFault"), 0},
    {"lineStartingAt", debugger.lineStartingAt(0x1000, source, line), 0},
    {"symbolInformation", debugger.symbolInformation("/bin/true") != nullptr, 0},
    // The line and address lookups say "none".
    {"lineOfAddress", debugger.lineOfAddress(0x1000, file, source), -1},
    {"addressOfLine", (long long)debugger.addressOfLine("a.out", "main.c", 3), 0xFFFFFFFFll},
    // The access size every memory view starts from.
    {"accessSize", debugger.accessSize(0), 4},
  };
  for (const auto &row : table)
    EXPECT_EQ(row.answer, row.expected) << row.query;
  unsigned char buffer[4] = {1, 2, 3, 4};
  EXPECT_EQ(debugger.readBytes("", 0x20000000, 4, buffer), 0u);
  EXPECT_EQ(buffer[0], 1) << "nothing is written into the buffer";
  EXPECT_EQ(debugger.writeBytes("", 0x20000000, 4, buffer), 0u);
  EXPECT_TRUE(debugger.disassembleOne(0x1000, size, hasTarget, value).isEmpty());
  EXPECT_TRUE(debugger.codeAddressText(0x1000).isEmpty());
  EXPECT_TRUE(debugger.stopReasonText().isEmpty());
  EXPECT_TRUE(debugger.loadedFiles().isEmpty());
  EXPECT_TRUE(debugger.memorySpaces().isEmpty());
  EXPECT_TRUE(debugger.exceptionGroups().isEmpty());
  EXPECT_TRUE(debugger.refreshTargetState().empty());
  ExpressionValue result;
  EXPECT_FALSE(debugger.evaluate(EvaluationContext(), "x + 1", result));
  // Commands are accepted and leave the state as it was.
  debugger.start(0);
  debugger.go();
  debugger.stepInto();
  debugger.stepOver();
  debugger.stepOut(nullptr);
  debugger.stop();
  EXPECT_EQ(debugger.frameCount(), 0);
  EXPECT_EQ(debugger.poll(), 0);
  // The interface's own defaults stay.
  EXPECT_EQ(debugger.pcName(), "PC");
  EXPECT_EQ(debugger.spName(), "SP");
}
