// Preprocessor macros in debug expressions of programs built with -g3, read
// from the program's macro information at the stop's source position, and
// structure members named with the debugger's reserved text left out of
// the member listing.  Where gdb-multiarch and qemu-system-arm are
// installed, the macro values are compared with gdb's "print" of the same
// expressions on the same program.
#include "ListingTestSupport.h"

#include "ARMDwarfExpressionEvaluator.h"
#include "EvaluationContext.h"
#include "ExpressionValue.h"
#include "HException.h"
#include "VariableListBuilder.h"

using namespace listing;

namespace
{
const QStringList &g3()
{
  static const QStringList flags = {QStringLiteral("-g3")};
  return flags;
}

bool evaluateAt(Session &s, const QString &text, ExpressionValue &value)
{
  EvaluationContext context;
  context.frame = s.debugger->frame(0);
  try {
    return s.debugger->evaluate(context, text, value);
  } catch (const HException &) {
    return false;
  }
}

int64_t valueOf(Session &s, const QString &text)
{
  ExpressionValue value;
  EXPECT_TRUE(evaluateAt(s, text, value)) << text.toStdString();
  return value.toInt64();
}

// The expressions, and their values at the stop as the source gives them:
// level is 11 there, so SCALED_LEVEL is 34; the marked line has not run.
struct MacroCase
{
  const char *expression;
  int64_t value;
};
const MacroCase macroCases[] = {
    {"BUFFER_SIZE", 48},
    {"SCALED_LEVEL", 34},
    {"buffer[BUFFER_SIZE - 1]", 34},
    {"sizeof(buffer) / BUFFER_SIZE", 1},
    {"LEVEL_ALIAS * 2", 22},
    {"EMPTY_MACRO level", 11},
    {"device.data + BUFFER_SIZE", 54},
};

// The names of the members listed under the top-level structure.
class MemberNames : public VariableListBuilder
{
public:
  QStringList names;
  void addValue(const QString &name, const QString &, const ExpressionValue &, const QString &,
                const QString &) override
  {
    if (depth == 1)
      names << name;
  }
  void *beginStruct(const QString &name, const QString &, const ExpressionValue &, const QString &, const QString &,
                    uint32_t) override
  {
    if (depth++ == 1)
      names << name;
    return this;
  }
  void endStruct(void *) override { --depth; }
  void *beginArray(const QString &name, const QString &expression, const ExpressionValue &value,
                   const QString &type, const QString &location, uint32_t size) override
  {
    return beginStruct(name, expression, value, type, location, size);
  }
  void endArray(void *) override { --depth; }

private:
  int depth = 0;
};

class EvaluatorMacros : public ::testing::TestWithParam<Variant>
{
protected:
  void SetUp() override
  {
    if (!toolchainPresent())
      GTEST_SKIP() << "arm-none-eabi-gcc not found";
  }
};
}

TEST_P(EvaluatorMacros, ObjectLikeMacrosExpandInExpressions)
{
  Session s(GetParam(), "macros.c", g3());
  ASSERT_TRUE(s.debugger);
  ASSERT_TRUE(s.runTo("stop: macros"));
  for (const MacroCase &c : macroCases)
    EXPECT_EQ(valueOf(s, QLatin1String(c.expression)), c.value) << c.expression;
  // Identifiers that name no macro are still the program's variables.
  EXPECT_EQ(valueOf(s, QStringLiteral("level")), 11);

  // A source position in the program's file finds the same macros without
  // a frame.
  EvaluationContext atLine;
  atLine.sourceFile = sourcePath("macros.c");
  atLine.line = markerLine("macros.c", "stop: macros");
  ExpressionValue value;
  ASSERT_TRUE(s.debugger->evaluate(atLine, QStringLiteral("BUFFER_SIZE + 2"), value));
  EXPECT_EQ(value.toInt64(), 50);
}

TEST_P(EvaluatorMacros, WithoutMacroInformationAMacroNameIsUnknown)
{
  Session s(GetParam(), "macros.c");
  ASSERT_TRUE(s.debugger);
  ASSERT_TRUE(s.runTo("stop: macros"));
  ExpressionValue value;
  EXPECT_FALSE(evaluateAt(s, QStringLiteral("BUFFER_SIZE"), value));
  EXPECT_EQ(valueOf(s, QStringLiteral("level")), 11);
}

TEST_P(EvaluatorMacros, ReservedMembersAreLeftOutOfTheListing)
{
  Session s(GetParam(), "macros.c");
  ASSERT_TRUE(s.debugger);
  ASSERT_TRUE(s.runTo("stop: macros"));
  MemberNames listed;
  EvaluationContext context;
  context.frame = s.debugger->frame(0);
  ASSERT_TRUE(s.debugger->evaluateInto(context, QStringLiteral("device"), QStringLiteral("device"), &listed));
  // "reserved" is matched in the lower-cased name.
  EXPECT_EQ(listed.names, QStringList({"control", "status", "data"}));
  // The member itself can still be read by name.
  EXPECT_EQ(valueOf(s, QStringLiteral("device.reserved_0")), 2);
  EXPECT_EQ(valueOf(s, QStringLiteral("device.RESERVED1[1]")), 5);

  auto *evaluator = dynamic_cast<ARMDwarfExpressionEvaluator *>(s.debugger->dwarfEvaluator());
  ASSERT_TRUE(evaluator);
  EXPECT_TRUE(evaluator->isReservedMember(QStringLiteral("Reserved2")));
  EXPECT_FALSE(evaluator->isReservedMember(QStringLiteral("reserve")));
}

INSTANTIATE_TEST_SUITE_P(Variants, EvaluatorMacros, ::testing::Values(m3O0, m3O2),
                         [](const ::testing::TestParamInfo<Variant> &info) {
                           std::string name = info.param.name;
                           for (char &c : name)
                             if (c == '-')
                               c = '_';
                           return name;
                         });

// gdb expands the same macros at the same stop of the program on qemu.
TEST(EvaluatorMacrosReference, MacroValuesEqualGdbOnQemu)
{
  if (!toolchainPresent())
    GTEST_SKIP() << "arm-none-eabi-gcc not found";
  if (!gdbReferencePresent())
    GTEST_SKIP() << "gdb-multiarch or qemu-system-arm not found";
  Session s(m3O0, "macros.c", g3());
  ASSERT_TRUE(s.debugger);
  QStringList commands;
  for (const MacroCase &c : macroCases)
    commands << QStringLiteral("p ") + QLatin1String(c.expression);
  const QString stop = QStringLiteral("macros.c:") + QString::number(markerLine("macros.c", "stop: macros"));
  const auto stops = gdbStops(s.path, QStringLiteral("mps2-an385"), {stop}, commands);
  ASSERT_EQ(stops.size(), 1u);
  ASSERT_TRUE(s.runTo("stop: macros"));
  for (const QString &command : commands) {
    const QString answer = stops[0].count(command) ? stops[0].at(command) : QString();
    const int at = answer.indexOf(QStringLiteral(" = "));
    ASSERT_GE(at, 0) << command.toStdString() << ": " << answer.toStdString();
    const QString gdb = answer.mid(at + 3).trimmed().section(QLatin1Char(' '), 0, 0);
    EXPECT_EQ(QString::number(valueOf(s, command.mid(2))), gdb) << command.toStdString();
  }
}
