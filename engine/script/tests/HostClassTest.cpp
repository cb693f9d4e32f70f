// Binding a host class: method descriptors, argument padding, results.
#include "ScriptTestSupport.h"

#include "ESNativeObject.h"

namespace {

// A host class as the IDE writes them: one object in the global object with
// native methods dispatched on their index.
class ProbeClass : public ESClass
{
public:
  ProbeClass() : ESClass("Probe") {}

  ESObject *initialise(ESContext *c) override
  {
    ESObject *object = ESClass::initialise(c);
    c->addMethod(object, ESMethodInfo("count", "Probe.prototype.count", 3, 0, 1, "<b>count(a, b, c)</b> argument count"),
                 c->functionPrototype, this);
    c->addMethod(object, ESMethodInfo("join", "Probe.prototype.join", 2, 0, 2), c->functionPrototype, this);
    c->addMethod(object, ESMethodInfo("silent", "Probe.prototype.silent", 1, 0, 3), c->functionPrototype, this);
    c->addMethod(object, ESMethodInfo("unknown", "Probe.prototype.unknown", 0, 0, 99), c->functionPrototype, this);
    constructor = c->defineConstructor(ESMethodInfo("Widget", "Widget", 1, 1, 10), c->newPlainObject(), this);
    return object;
  }

  void call(ESContext *c, ESObject *function, ESObject *, int argc, ESValue *args) override
  {
    lastArgc = argc;
    switch (function->methodIndex) {
    case 1:
      args[0] = ESValue::fromNumber(argc);
      return;
    case 2: {
      QString text;
      for (int i = 0; i < argc; i++)
        text += toString(c, args[i]) + QLatin1Char('|');
      args[0] = ESValue::fromText(text);
      return;
    }
    case 3:
      // Writes nothing: the first argument stays as the result.
      return;
    default:
      ESClass::call(c, function, nullptr, argc, args);
      return;
    }
  }

  ESObject *construct(ESContext *c, ESObject *, int argc, ESValue *args) override
  {
    ESObject *o = c->newPlainObject();
    c->putProperty(o, internAtom(QStringLiteral("made")), argc > 0 ? args[0] : ESValue::fromNumber(-1));
    return o;
  }

  int lastArgc = -1;
  ESObject *constructor = nullptr;
};

class HostClass : public ScriptFixture
{
protected:
  void SetUp() override
  {
    ScriptFixture::SetUp();
    probe.initialise(context.get());
  }
  ProbeClass probe;
};

} // namespace

TEST_F(HostClass, ArgumentsArePaddedToTheLength)
{
  struct Case
  {
    const char *source;
    const char *expected;
    int argc;
  } cases[] = {
    {"Probe.count()", "3", 3},
    {"Probe.count(1)", "3", 3},
    {"Probe.count(1, 2, 3, 4, 5)", "5", 5},
    {"Probe.join('a')", "a|undefined|", 2},
    {"Probe.join('a', 'b', 'c')", "a|b|c|", 3},
    {"Probe.silent(42)", "42", 1},
    {"Probe.silent()", "undefined", 1},
    {"Probe.unknown(1)", "undefined", 1},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(run(QString::fromLatin1(c.source)), QString::fromLatin1(c.expected)) << c.source;
    EXPECT_EQ(probe.lastArgc, c.argc) << c.source;
  }
}

TEST_F(HostClass, MethodFunctionsCarryLengthHelpAndFullName)
{
  EXPECT_EQ(run(QStringLiteral("Probe.count.length")), QStringLiteral("3"));
  EXPECT_EQ(run(QStringLiteral("Probe.count.help")), QStringLiteral("<b>count(a, b, c)</b> argument count"));
  EXPECT_EQ(run(QStringLiteral("typeof Probe.join.help")), QStringLiteral("undefined"));
  EXPECT_EQ(run(QStringLiteral("typeof Probe.count")), QStringLiteral("function"));
  ESValue f = property(property(ESValue::fromObject(context->globalObject), "Probe"), "count");
  ASSERT_TRUE(f.isObject());
  EXPECT_EQ(toString(context.get(), f.object->value), QStringLiteral("Probe.prototype.count"));
  EXPECT_EQ(f.object->constructRecord, nullptr);
}

TEST_F(HostClass, NewReachesOnlyConstructors)
{
  EXPECT_EQ(run(QStringLiteral("new Probe.count()")),
            QStringLiteral("error: TypeError: new must be given a constructor object"));
  EXPECT_EQ(run(QStringLiteral("new Widget(7).made")), QStringLiteral("7"));
  EXPECT_EQ(run(QStringLiteral("new Widget().made")), QStringLiteral("-1"));
  EXPECT_EQ(run(QStringLiteral("Widget.prototype.constructor == Widget")), QStringLiteral("true"));
}

TEST_F(HostClass, HostMethodsCalledFromHostCode)
{
  ESValue f = property(property(ESValue::fromObject(context->globalObject), "Probe"), "join");
  ESValue args[2] = {ESValue::fromNumber(1), ESValue::fromAtom(internAtom(QStringLiteral("z")))};
  ESValue before = context->accumulator;
  ESValue r = context->callValue(f.object, context->globalObject, 2, args);
  EXPECT_EQ(toString(context.get(), r), QStringLiteral("1|z|"));
  EXPECT_EQ(context->stackTop, 0);
  EXPECT_TRUE(strictEquals(context.get(), before, context->accumulator));

  // A script function that fails leaves the stack and accumulator as they were.
  ESEvalResult thrower = evaluate(QStringLiteral("(function(x) { throw x + 1; })"));
  ASSERT_TRUE(thrower.value.isObject());
  context->accumulator = ESValue::fromNumber(77);
  try {
    context->callValue(thrower.value.object, context->globalObject, 1, args);
    ADD_FAILURE() << "no exception";
  } catch (const ESException &e) {
    EXPECT_EQ(toString(context.get(), e.value), QStringLiteral("2"));
  }
  EXPECT_EQ(context->stackTop, 0);
  EXPECT_EQ(context->accumulator.number, 77);
}
