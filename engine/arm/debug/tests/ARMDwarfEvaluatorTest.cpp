// The ARM expression evaluator: register location texts, core and VFP
// register pieces read and written through the simulator target, and
// calls of the program's functions from expressions, on programs built for
// the Cortex-M3, the Cortex-M4F (hard-float) and the ARM926 with Thumb code.
// Where gdb-multiarch and qemu-system-arm are installed, the values of the
// VFP registers, of variables held in them and of called functions are
// compared with gdb's "print" and "info registers" on the same program.
#include "ListingTestSupport.h"

#include <QRegularExpression>

#include "ARMDwarfExpressionEvaluator.h"
#include "ARMFrame.h"
#include "EvaluationContext.h"
#include "ExpressionValue.h"
#include "ParserException.h"

#include <cstring>

using namespace listing;

namespace
{
struct LocationCase
{
  uint32_t number;
  uint32_t size;
  int32_t offset;
  const char *text;
};

// Pieces: each byte of the low 31 bits names the register of 4 bytes.
constexpr uint32_t pieces(uint32_t first, uint32_t second, uint32_t third = 0)
{
  return 0x80000000u | first | second << 8 | third << 16;
}

TEST(ARMDwarfEvaluator, RegisterLocationTexts)
{
  const LocationCase cases[] = {
      {0, 4, 0, "r0"},
      {2, 8, 0, "r2+r3"},
      {0, 12, 0, "r0+r1+r2"},
      {0, 4, 4, "r1"},
      {13, 4, 0, "r13"},
      {64, 4, 0, "s0"},
      {70, 4, 0, "s6"},
      {64, 4, 4, "s1"},
      {68, 8, 0, "d2"},
      {64, 8, 8, "d1"},
      {64, 16, 0, "d0+d1"},
      {66, 16, 0, "d1+d2"},
      {64, 2, 0, ""},
      {64, 12, 0, ""},
      {pieces(67, 68), 8, 0, "s3+s4"},
      {pieces(0, 1), 8, 0, "r0+r1"},
      {pieces(4, 64, 65), 12, 0, "r4+s0+s1"},
      {pieces(0, 40), 8, 0, "r0"},  // a piece of no register ends the text
      {16, 4, 0, ""},
      {100, 4, 0, ""},
      {96, 4, 0, ""},
  };
  for (const LocationCase &c : cases)
    EXPECT_EQ(ARMDwarfExpressionEvaluator::registerLocationText(c.number, c.size, c.offset), QLatin1String(c.text))
        << std::hex << c.number << " size " << std::dec << c.size << " offset " << c.offset;
}

class EvaluatorProgram : public ::testing::TestWithParam<Variant>
{
protected:
  void SetUp() override
  {
    if (!toolchainPresent())
      GTEST_SKIP() << "arm-none-eabi-gcc not found";
  }
};

ExpressionValue evaluate(Session &s, const QString &text)
{
  EvaluationContext context;
  context.frame = s.debugger->frame(0);
  ExpressionValue value;
  EXPECT_TRUE(s.debugger->evaluate(context, text, value)) << text.toStdString();
  return value;
}

QString failureOf(Session &s, const QString &text)
{
  try {
    evaluate(s, text);
  } catch (const HException &e) {
    return QString::fromStdString(e.text());
  }
  return QStringLiteral("(no failure)");
}

TEST_P(EvaluatorProgram, CallsFunctionsOfTheProgram)
{
  Session s(GetParam(), "evaluated.c");
  ASSERT_TRUE(s.debugger);
  ASSERT_TRUE(s.runTo("stop: done"));
  const uint32_t sp = s.debugger->armFrame(0)->reg(13);
  ASSERT_EQ(sp & 7, 0u);
  // Stack arguments go in the words below SP (kept 8-byte aligned); the
  // words further down are the called function's own frame.
  const uint32_t marks[2] = {0x11223344u, 0x55667788u};
  s.target->writeUint32s(sp - 8, 2, marks);
  const uint32_t pc = s.target->registers()->readRegister(15);

  // Five int arguments: the fifth one on the stack below SP, and the word
  // it replaced put back after the call.
  EXPECT_EQ(evaluate(s, QStringLiteral("five(1, 2, 3, 4, 5)")).toInt64(), 55);
  uint32_t after[2] = {};
  ASSERT_TRUE(s.target->readUint32s(sp - 8, 2, after));
  EXPECT_EQ(after[0], marks[0]);
  EXPECT_EQ(after[1], marks[1]);
  EXPECT_EQ(evaluate(s, QStringLiteral("five(-1, 0, 0, 0, 10)")).toInt64(), 49);
  // long long first, then int: r0:r1 and r2.
  EXPECT_EQ(uint64_t(evaluate(s, QStringLiteral("mixed(0x100000001, 2)")).toInt64()), 0x300000005ull);
  // Three ints and a long long: the long long goes on the stack, 8-byte
  // aligned, as the compiled callee expects it.
  EXPECT_EQ(evaluate(s, QStringLiteral("split(1, 2, 3, 0x200000004)")).toInt64(), 0x20000000All);
  // Narrow parameters take their declared size: 250 + 10 wraps to 4.
  EXPECT_EQ(evaluate(s, QStringLiteral("narrow(250, 10)")).toInt64(), 4);
  EXPECT_EQ(evaluate(s, QStringLiteral("deref(counter_pointer)")).toInt64(), 70);
  EXPECT_EQ(evaluate(s, QStringLiteral("deref(&counter)")).toInt64(), 70);
  // A void function gives the undefined value (and runs: sink grows).
  const int64_t sinkBefore = evaluate(s, QStringLiteral("sink")).toInt64();
  EXPECT_EQ(evaluate(s, QStringLiteral("nothing()")).kind(), int(ExpressionValue::Undefined));
  EXPECT_EQ(evaluate(s, QStringLiteral("sink")).toInt64(), sinkBefore + 1);
  // Floating-point arguments and results: in core registers, or in VFP
  // registers for a hard-float build.
  auto *evaluator = dynamic_cast<ARMDwarfExpressionEvaluator *>(s.debugger->dwarfEvaluator());
  ASSERT_TRUE(evaluator);
  EXPECT_EQ(evaluator->usesVFPCalls(), GetParam().fpu);
  EXPECT_DOUBLE_EQ(evaluate(s, QStringLiteral("scale(1.5, 2.25)")).toDouble(), 3.375);
  EXPECT_DOUBLE_EQ(evaluate(s, QStringLiteral("scale(2, 4)")).toDouble(), 8.0);
  if (!isMProfileVariant(GetParam())) {
    // A Thumb function among ARM code is entered in Thumb state.
    ARMElfSymbol *thumb = s.debugger->findSymbol(QStringLiteral("thumb_add"));
    ASSERT_TRUE(thumb);
    EXPECT_TRUE(thumb->isThumb());
    EXPECT_EQ(evaluate(s, QStringLiteral("thumb_add(1, 2)")).toInt64(), 1003);
  }

  // Argument errors are raised before the target is touched.
  EXPECT_EQ(failureOf(s, QStringLiteral("five(1, 2)")), QStringLiteral("not enough arguments"));
  EXPECT_EQ(failureOf(s, QStringLiteral("five(1, 2, 3, 4, 5, 6)")), QStringLiteral("too many arguments"));
  EXPECT_EQ(failureOf(s, QStringLiteral("takes_pair(shared_pair)")),
            QStringLiteral("only integer and pointer argument types are supported"));

  // The calls leave the registers as they were.
  EXPECT_EQ(s.target->registers()->readRegister(15), pc);
  EXPECT_EQ(s.debugger->armFrame(0)->reg(13), sp);
}

TEST_P(EvaluatorProgram, CallThatNeverReturnsPutsTheStackBack)
{
  Session s(GetParam(), "evaluated.c");
  ASSERT_TRUE(s.debugger);
  ASSERT_TRUE(s.runTo("stop: done"));
  const uint32_t sp = s.debugger->armFrame(0)->reg(13);
  const uint32_t marks[2] = {0x11223344u, 0x55667788u};
  s.target->writeUint32s(sp - 8, 2, marks);
  // spin() loops for ever: the call times out, and the word its fifth
  // argument replaced is put back all the same.
  EXPECT_EQ(failureOf(s, QStringLiteral("spin(1, 2, 3, 4, 5)")), QStringLiteral("execute function timed out"));
  uint32_t after[2] = {};
  ASSERT_TRUE(s.target->readUint32s(sp - 8, 2, after));
  EXPECT_EQ(after[0], marks[0]);
  EXPECT_EQ(after[1], marks[1]);
  EXPECT_EQ(s.debugger->armFrame(0)->reg(13), sp);
}

// The VFP registers of a hard-float Cortex-M4F program: the parameters of
// scale(1.5f, 2.25) arrive in s0 and d1.
TEST(ARMDwarfEvaluatorVFP, RegistersAndPieces)
{
  if (!toolchainPresent())
    GTEST_SKIP() << "arm-none-eabi-gcc not found";
  Session s(m4fO2, "evaluated.c");
  ASSERT_TRUE(s.debugger);
  ASSERT_TRUE(s.runTo("stop: vfp"));
  auto *evaluator = dynamic_cast<ARMDwarfExpressionEvaluator *>(s.debugger->dwarfEvaluator());
  ASSERT_TRUE(evaluator);
  EXPECT_DOUBLE_EQ(evaluate(s, QStringLiteral("x")).toDouble(), 1.5);
  EXPECT_DOUBLE_EQ(evaluate(s, QStringLiteral("y")).toDouble(), 2.25);

  evaluator->setFrame(s.debugger->frame(0));
  uint32_t single = 0;
  ASSERT_TRUE(evaluator->readSingle(0, single));
  EXPECT_EQ(single, 0x3FC00000u);  // 1.5f
  uint64_t d1 = 0;
  ASSERT_TRUE(evaluator->readDouble(1, d1));
  EXPECT_EQ(d1, 0x4002000000000000ull);  // 2.25
  // s2 and s3 are the halves of d1.
  unsigned char bytes[16] = {};
  evaluator->readRegister(66, 4, bytes);
  EXPECT_EQ(uint32_t(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24), 0u);
  evaluator->readRegister(67, 4, bytes);
  EXPECT_EQ(uint32_t(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24), 0x40020000u);
  // 16 bytes at 64: d0 then d1.
  evaluator->readRegister(64, 16, bytes);
  uint64_t low = 0, high = 0;
  std::memcpy(&low, bytes, 8);
  std::memcpy(&high, bytes + 8, 8);
  EXPECT_EQ(uint32_t(low), 0x3FC00000u);
  EXPECT_EQ(high, 0x4002000000000000ull);

  // Writing d2 and reading it back as s4 and s5; a composite of s5 and r0.
  const unsigned char written[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  evaluator->writeRegister(68, 8, written);
  uint32_t s4 = 0, s5 = 0;
  ASSERT_TRUE(evaluator->readSingle(4, s4));
  ASSERT_TRUE(evaluator->readSingle(5, s5));
  EXPECT_EQ(s4, 0x04030201u);
  EXPECT_EQ(s5, 0x08070605u);
  evaluator->readRegister(pieces(69, 0), 8, bytes);
  EXPECT_EQ(uint32_t(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24), 0x08070605u);
  const uint32_t r0 = s.debugger->armFrame(0)->reg(0);
  EXPECT_EQ(uint32_t(bytes[4] | bytes[5] << 8 | bytes[6] << 16 | uint32_t(bytes[7]) << 24), r0);
  // A composite write puts each piece in its register, r0 in the core too.
  const unsigned char pair[8] = {0x78, 0x56, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89};
  evaluator->writeRegister(pieces(70, 1), 8, pair);
  uint32_t s6 = 0;
  ASSERT_TRUE(evaluator->readSingle(6, s6));
  EXPECT_EQ(s6, 0x12345678u);
  EXPECT_EQ(s.debugger->armFrame(0)->reg(1), 0x89ABCDEFu);
  EXPECT_EQ(s.target->registers()->readRegister(1), 0x89ABCDEFu);
  // Typed register values of the location machine.
  EXPECT_EQ(evaluator->readTypedRegister(64, nullptr), 0x3FC00000u);
  // Without a selected frame the frame's registers read as 0; VFP ones
  // still come from the target.
  evaluator->setFrame(nullptr);
  EXPECT_EQ(evaluator->stackPointer(), 0u);
  EXPECT_EQ(evaluator->programCounter(), 0u);
  EXPECT_EQ(evaluator->readRegister(uint32_t(3)), 0u);
  EXPECT_EQ(evaluator->frameAddress(), 0u);
}

TEST(ARMDwarfEvaluatorMemory, KindsAndAccessibleAddresses)
{
  if (!toolchainPresent())
    GTEST_SKIP() << "arm-none-eabi-gcc not found";
  Session s(m3O0, "evaluated.c");
  ASSERT_TRUE(s.debugger);
  ASSERT_TRUE(s.runTo("stop: done"));
  auto *evaluator = dynamic_cast<ARMDwarfExpressionEvaluator *>(s.debugger->dwarfEvaluator());
  ASSERT_TRUE(evaluator);
  // Memory of kind 1 does not exist on ARM targets; kind 3 reads that the
  // target refuses are "Memory read failure".
  char buffer[4];
  try {
    evaluator->readSpace1(0, 4, buffer);
    ADD_FAILURE() << "a read of memory kind 1";
  } catch (const ParserException &) {
  }
  try {
    evaluator->readSpace3(0x60000000u, 4, buffer);
    ADD_FAILURE() << "a read of unmapped memory";
  } catch (const ParserException &e) {
    EXPECT_EQ(e.message(), QStringLiteral("Memory read failure"));
  }
  // Walking target data stops where the target's access ranges end.
  EXPECT_FALSE(evaluator->isValidNode(0x20000000u));
  s.target->accessibleRanges().addRange(0x20000000u, 0x2000FFFFu, false);
  EXPECT_TRUE(evaluator->isValidNode(0x20000000u));
  EXPECT_TRUE(evaluator->isValidNode(0x2000FFFCu));
  EXPECT_FALSE(evaluator->isValidNode(0x2000FFFDu));
  EXPECT_FALSE(evaluator->isValidNode(0x60000000u));
  EXPECT_FALSE(evaluator->isValidNode(0xFFFFFFFEu));
}

// The value gdb printed for "p ..." ("$1 = 55" or "$2 = 4 '\\004'"): the
// text after "= " up to the first blank.
QString gdbValue(const QString &answer)
{
  const int at = answer.indexOf(QLatin1String(" = "));
  if (at < 0)
    return QString();
  return answer.mid(at + 3).trimmed().section(QLatin1Char(' '), 0, 0);
}

// Our values beside gdb's on qemu: variables in VFP registers, the VFP
// registers themselves, and function calls.
TEST(ARMDwarfEvaluatorReference, ValuesEqualGdbOnQemu)
{
  if (!toolchainPresent())
    GTEST_SKIP() << "arm-none-eabi-gcc not found";
  if (!gdbReferencePresent())
    GTEST_SKIP() << "gdb-multiarch or qemu-system-arm not found";
  struct Board
  {
    Variant variant;
    const char *machine;
  };
  for (const Board &board : {Board{m4fO2, "mps2-an386"}, Board{m4fO0, "mps2-an386"}, Board{m3O2, "mps2-an385"}}) {
    SCOPED_TRACE(board.variant.name);
    Session s(board.variant, "evaluated.c");
    ASSERT_TRUE(s.debugger);
    const QString file = QStringLiteral("evaluated.c:");
    const QStringList stopsAt = {file + QString::number(markerLine("evaluated.c", "stop: vfp")),
                                 file + QString::number(markerLine("evaluated.c", "stop: done"))};
    const QStringList vfpCommands = {QStringLiteral("p x"), QStringLiteral("p y"), QStringLiteral("p/x $s0"),
                                     QStringLiteral("p/x $s2"), QStringLiteral("p/x $s3"),
                                     // Calls of scale() must not stop in it.
                                     QStringLiteral("delete 1")};
    const QStringList calls = {QStringLiteral("p five(1, 2, 3, 4, 5)"), QStringLiteral("p mixed(0x100000001, 2)"),
                               QStringLiteral("p split(1, 2, 3, 0x200000004)"), QStringLiteral("p narrow(250, 10)"),
                               QStringLiteral("p deref(&counter)"), QStringLiteral("p/x counter_pointer"),
                               QStringLiteral("p scale(1.5, 2.25)")};
    const auto stops = gdbStops(s.path, QLatin1String(board.machine), stopsAt, vfpCommands + calls);
    ASSERT_EQ(stops.size(), 2u);

    ASSERT_TRUE(s.runTo("stop: vfp"));
    auto *evaluator = dynamic_cast<ARMDwarfExpressionEvaluator *>(s.debugger->dwarfEvaluator());
    ASSERT_TRUE(evaluator);
    EXPECT_EQ(QString::number(evaluate(s, QStringLiteral("x")).toDouble()), gdbValue(stops[0].at(vfpCommands[0])));
    EXPECT_EQ(QString::number(evaluate(s, QStringLiteral("y")).toDouble()), gdbValue(stops[0].at(vfpCommands[1])));
    if (board.variant.fpu) {
      evaluator->setFrame(s.debugger->frame(0));
      for (int n : {0, 2, 3}) {
        uint32_t v = 0;
        ASSERT_TRUE(evaluator->readSingle(n, v));
        EXPECT_EQ(QStringLiteral("0x%1").arg(v, 0, 16), gdbValue(stops[0].at(vfpCommands[n == 0 ? 2 : n + 1])))
            << "s" << n;
      }
    }

    s.debugger->deleteBreakpoint(nullptr);
    s.debugger->setLineBreakpoint(QString(), sourcePath("evaluated.c"), markerLine("evaluated.c", "stop: done"), 0,
                                  false, 0, QStringLiteral("Stop"), QString());
    s.debugger->go();
    ASSERT_TRUE(s.waitForStop());
    for (const QString &command : calls) {
      const QString expression = command.section(QLatin1Char(' '), 1);
      const ExpressionValue value = evaluate(s, expression);
      const QString ours = command.startsWith(QLatin1String("p/x"))
                               ? QStringLiteral("0x%1").arg(uint64_t(value.toInt64()), 0, 16)
                           : value.kind() == ExpressionValue::Floating ? QString::number(value.toDouble())
                                                                       : QString::number(value.toInt64());
      EXPECT_EQ(ours, gdbValue(stops[1].at(command))) << command.toStdString();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, EvaluatorProgram, ::testing::Values(m3O0, m3O2, m4fO0, m4fO2, arm9O0, arm9O2),
                         [](const ::testing::TestParamInfo<Variant> &info) {
                           return QString::fromLatin1(info.param.name).remove(QLatin1Char('-')).toStdString();
                         });
}
