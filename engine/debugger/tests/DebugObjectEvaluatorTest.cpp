#include "DebugObjectEvaluator.h"

#include "DebugScriptObjectClass.h"
#include "ESContext.h"
#include "ESConversions.h"
#include "EvaluationContext.h"
#include "ExpressionValue.h"
#include "FakeSymbolicDebugger.h"
#include "Frame.h"
#include "ParserException.h"
#include "VariableListBuilder.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class NeutralDebugger : public SymbolicDebuggerInterface
{
public:
  FAKE_DEBUGGER_NEUTRAL_OPERATIONS
  FAKE_DEBUGGER_NEUTRAL_MEMORY
  FAKE_DEBUGGER_NEUTRAL_LISTING
};

// Stopped in two frames; knows a structure, a number, an expression that
// fails and one that does not parse.
class StoppedDebugger : public NeutralDebugger
{
public:
  int frameCount() override { return running ? 0 : 2; }
  Frame *frame(int index) override { return index >= 0 && index < 2 ? &frames[index] : nullptr; }
  bool evaluateInto(const EvaluationContext &context, const QString &name, const QString &expression,
                    VariableListBuilder *builder) override
  {
    asked << QString("%1:%2:%3").arg(context.frame == &frames[1] ? 1 : 0).arg(name, expression);
    if (expression == "point") {
      void *h = builder->beginStruct(name, expression, ExpressionValue::fromString("<struct>"), "struct point", "", 8);
      builder->addValue("x", "point.x", ExpressionValue::fromSigned(-1, 4), "int", "");
      builder->addValue("y", "point.y", ExpressionValue::fromSigned(2, 4), "int", "");
      builder->endStruct(h);
      return true;
    }
    if (expression == "counter") {
      builder->addValue(name, expression, ExpressionValue::fromUnsigned(42, 4), "unsigned int", "");
      return true;
    }
    if (expression == "missing")
      throw ParserException("missing symbol not found");
    return false;
  }
  bool running = false;
  Frame frames[2];
  QStringList asked;
};

class DebugObjectEvaluatorTest : public testing::Test
{
protected:
  void SetUp() override
  {
    context.reset(ESContext::createGlobals());
    debug = std::make_unique<DebugScriptObjectClass>(&evaluator);
    context->defineDebugObject(debug.get());
  }
  QString run(const QString &source)
  {
    const ESEvalResult r = context->evaluate("test", source);
    return toString(context.get(), r.value);
  }

  StoppedDebugger stopped;
  SymbolicDebuggerInterface *current = &stopped;
  DebugObjectEvaluator evaluator{[this] { return current; }};
  std::unique_ptr<ESContext> context;
  std::unique_ptr<DebugScriptObjectClass> debug;
};
} // namespace

TEST_F(DebugObjectEvaluatorTest, ScriptsReadValuesOfTheInnermostFrame)
{
  const std::pair<const char *, const char *> cases[] = {
      {"Debug.evaluate('counter')", "42"},
      {"var p = Debug.evaluate('point'); p.x + ',' + p.y", "-1,2"},
      {"typeof Debug.evaluate('missing')", "undefined"},
      {"typeof Debug.evaluate('1 +* 2')", "undefined"},
  };
  for (const auto &[source, expected] : cases)
    EXPECT_EQ(run(source), expected) << source;
  EXPECT_EQ(stopped.asked, QStringList({"0:counter:counter", "0:point:point", "0:missing:missing", "0:1 +* 2:1 +* 2"}));
}

TEST_F(DebugObjectEvaluatorTest, NoValueWithoutAStoppedDebugger)
{
  std::vector<ESValue> values;
  EXPECT_TRUE(evaluator.hasDebugger());
  EXPECT_EQ(evaluator.frameCount(), 2);
  // Another frame than the innermost, and frames that do not exist.
  EXPECT_TRUE(evaluator.evaluate(1, "counter", context.get(), values));
  EXPECT_EQ(values.size(), 1u);
  EXPECT_EQ(stopped.asked.last(), "1:counter:counter");
  EXPECT_FALSE(evaluator.evaluate(2, "counter", context.get(), values));
  EXPECT_FALSE(evaluator.evaluate(-1, "counter", context.get(), values));
  EXPECT_FALSE(evaluator.evaluate(0, "counter", nullptr, values));
  EXPECT_EQ(values.size(), 1u);

  stopped.running = true;
  EXPECT_EQ(evaluator.frameCount(), 0);
  EXPECT_EQ(run("typeof Debug.evaluate('counter')"), "undefined");
  current = nullptr;
  EXPECT_FALSE(evaluator.hasDebugger());
  EXPECT_EQ(evaluator.frameCount(), 0);
  EXPECT_FALSE(evaluator.evaluate(0, "counter", context.get(), values));
  EXPECT_EQ(run("typeof Debug.evaluate('counter')"), "undefined");
  DebugObjectEvaluator none{nullptr};
  EXPECT_FALSE(none.hasDebugger());
  EXPECT_FALSE(none.evaluate(0, "counter", context.get(), values));
}
