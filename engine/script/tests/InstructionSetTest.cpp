// Every opcode is listed by the disassembler; opcodes without semantics
// raise TypeError "??"; code size limits are enforced.
#include "ScriptTestSupport.h"

#include "ESDisassembler.h"
#include "ScriptCompiler.h"

namespace {
QString traced;
void trace(const char *text)
{
  traced += QString::fromUtf8(text);
}
} // namespace

class InstructionSet : public ScriptFixture
{
};

TEST_F(InstructionSet, EveryNamedOpcodeIsListed)
{
  int named = 0;
  for (int op = 0; op <= OP_LAST; op++) {
    const ESOpcodeInfo &info = opcodeInfo(op);
    ESCode code;
    code.appendByte(uint8_t(op), 1);
    for (int i = 0; i < info.operands; i++)
      code.append16(0, 1);
    traced.clear();
    setESTraceHook(trace);
    int next = disassembleInstruction(context.get(), &code, 0);
    setESTraceHook(nullptr);
    if (!info.name) {
      EXPECT_EQ(op, int(OP_NIDENTITY));
      EXPECT_EQ(next, 1);
      continue;
    }
    named++;
    EXPECT_TRUE(traced.startsWith(QStringLiteral("0000:  ") + QString::fromLatin1(info.name))) << op << ": " << traced;
    EXPECT_EQ(next, 1 + 2 * info.operands) << info.name;
  }
  EXPECT_EQ(named, OP_LAST);
  // Bytes past the instruction set have no listing and are skipped.
  ESCode unknown;
  unknown.appendByte(200, 1);
  setESTraceHook(trace);
  EXPECT_EQ(disassembleInstruction(context.get(), &unknown, 0), 1);
  setESTraceHook(nullptr);
}

TEST_F(InstructionSet, OpcodesWithoutSemanticsRaiseTypeError)
{
  for (int op : {int(OP_INC), int(OP_DEC), 200, 255}) {
    ESCode code;
    code.appendByte(uint8_t(op), 1);
    code.appendByte(OP_RETU, 1);
    try {
      context->run(&code);
      ADD_FAILURE() << "opcode " << op << " ran";
    } catch (const ESException &e) {
      EXPECT_EQ(errorText(e.value), QStringLiteral("TypeError: ??")) << op;
    }
    EXPECT_EQ(context->currentCode, nullptr);
  }
  // The strict not-equal instruction itself runs.
  ESCode code;
  code.appendByte(OP_NUM_1, 1);
  code.appendByte(OP_NUM_2, 1);
  code.appendByte(OP_NIDENTITY, 1);
  code.appendByte(OP_RET, 1);
  context->run(&code);
  EXPECT_EQ(toString(context.get(), context->accumulator), QStringLiteral("true"));
  context->popTo(0);
}

TEST_F(InstructionSet, NextOnANonObjectIsFatal)
{
  ESCode code;
  code.appendByte(OP_NUM_1, 1);
  code.appendByte(OP_NEXT, 1);
  code.append16(0, 1);
  try {
    context->run(&code);
    ADD_FAILURE() << "NEXT ran on a number";
  } catch (const ESFatalError &e) {
    EXPECT_EQ(e.message, QStringLiteral("tos isn't a property object"));
  }
  context->popTo(0);
}

TEST_F(InstructionSet, SizeLimits)
{
  // A loop body beyond 64 KB of code is jumped over with the wide form.
  QString body = QStringLiteral("var c = 1, x = 0, y = 1; while (c) { c = 0; ");
  for (int i = 0; i < 9000; i++)
    body += QStringLiteral("x = y + %1; ").arg(i);
  body += QStringLiteral("} x");
  EXPECT_EQ(run(body), QStringLiteral("9000"));
  // Chains of operators are loops in the generator, so only real nesting
  // is bounded.
  QString chain = QStringLiteral("1");
  for (int i = 0; i < 3000; i++)
    chain += QStringLiteral(" + 1");
  EXPECT_EQ(run(chain), QStringLiteral("3001"));
  QString nested = QStringLiteral("1");
  for (int i = 0; i < 3000; i++)
    nested = QStringLiteral("(1 + ") + nested + QStringLiteral(")");
  EXPECT_EQ(run(nested), QStringLiteral("error: SyntaxError: program nested too deeply"));
}
