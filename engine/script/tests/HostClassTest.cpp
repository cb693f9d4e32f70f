// Binding a host class: method descriptors, argument padding, results.
#include "ScriptTestSupport.h"

#include "ESNativeArray.h"
#include "ESNativeBoolean.h"
#include "ESNativeDate.h"
#include "ESNativeFunction.h"
#include "ESNativeGlobal.h"
#include "ESNativeMath.h"
#include "ESNativeNumber.h"
#include "ESNativeObject.h"
#include "ESNativeString.h"
#include "ESNativeTypeError.h"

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
    c->defineConstructor(ESMethodInfo("Broken", "Probe.Broken", 0, 1, 11), c->newPlainObject(), this);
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

  ESObject *construct(ESContext *c, ESObject *function, int argc, ESValue *args) override
  {
    if (function->methodIndex == 11)
      return nullptr;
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
  // Host bindings are ordinary properties: enumerated, writable, deletable.
  const ProgramCase cases[] = {
    {"var n = 0; for (var k in Probe) if (k == 'count' || k == 'join' || k == 'silent' || k == 'unknown') n++; n", "4"},
    {"var n = 0; for (var k in Probe.count) if (k == 'length' || k == 'help') n++; n", "2"},
    {"Probe.join.length = 9; Probe.join.length", "9"},
    {"delete Probe.silent; typeof Probe.silent", "undefined"},
    {"var n = 0; for (var k in Widget) if (k == 'length' || k == 'prototype') n++; n", "2"},
  };
  for (const ProgramCase &c : cases)
    EXPECT_EQ(run(QString::fromLatin1(c.source)), QString::fromLatin1(c.expected)) << c.source;
  // setProperty accepts flags but makes ordinary properties.
  ESObject *o = context->newPlainObject();
  ESAtom *name = internAtom(QStringLiteral("flagged"));
  context->setProperty(o, ES_READONLY | ES_DONTENUM | ES_DONTDELETE, name, ESValue::fromNumber(1));
  context->defineProperty(o, ES_READONLY, name, ESValue::fromNumber(2));
  ASSERT_NE(o->ownProperty(name), nullptr);
  EXPECT_EQ(o->ownProperty(name)->flags, 0u);
  EXPECT_EQ(o->ownProperty(name)->value.number, 2);
}

TEST_F(HostClass, NewReachesOnlyConstructors)
{
  EXPECT_EQ(run(QStringLiteral("new Probe.count()")),
            QStringLiteral("error: TypeError: new must be given a constructor object"));
  EXPECT_EQ(run(QStringLiteral("new Widget(7).made")), QStringLiteral("7"));
  EXPECT_EQ(run(QStringLiteral("new Widget().made")), QStringLiteral("-1"));
  EXPECT_EQ(run(QStringLiteral("Widget.prototype.constructor == Widget")), QStringLiteral("true"));
  // A construct operation that makes no object is reported with the full name.
  EXPECT_EQ(run(QStringLiteral("new Broken()")), QStringLiteral("error: Error: Probe.Broken failed to generate an object"));
  EXPECT_EQ(run(QStringLiteral("var r; try { new Broken(1); } catch (e) { r = e.message; } r")),
            QStringLiteral("Probe.Broken failed to generate an object"));
}

TEST_F(HostClass, FallbacksOfTheBuiltInClassOperations)
{
  // A method index that a built-in class does not know, called or constructed.
  ESClass *classes[] = {context->objectClass, context->functionClass, context->arrayClass, context->stringClass,
                        context->numberClass, context->booleanClass, context->mathClass, context->dateClass,
                        context->errorClass, context->typeErrorClass, context->globalClass};
  for (ESClass *cls : classes) {
    ESObject *f = context->addMethod(context->newPlainObject(), ESMethodInfo("odd", "Test.odd", 0, 0, 77),
                                     context->functionPrototype, cls);
    ESValue args[1];
    try {
      cls->call(context.get(), f, context->globalObject, 1, args);
      ADD_FAILURE() << cls->className << " answered an unknown method";
    } catch (const ESException &e) {
      EXPECT_EQ(errorText(e.value), QStringLiteral("Error: bad signature in builtin call")) << cls->className;
    }
    try {
      cls->construct(context.get(), f, 0, args);
      ADD_FAILURE() << cls->className << " constructed through an unknown method";
    } catch (const ESException &e) {
      EXPECT_EQ(errorText(e.value), QStringLiteral("Error: bad signature in builtin construct")) << cls->className;
    }
  }
  // Host code calling something that is not a function.
  ESValue none;
  try {
    context->callValue(context->newPlainObject(), context->globalObject, 0, &none);
    ADD_FAILURE() << "a plain object was called";
  } catch (const ESException &e) {
    EXPECT_EQ(errorText(e.value), QStringLiteral("TypeError: can only call function objects"));
  }
  EXPECT_EQ(context->stackTop, 0);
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
