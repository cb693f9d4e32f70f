// The script context: evaluation, the global functions, arrays for hosts.
#include "ScriptTestSupport.h"

#include "ESNativeGlobal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class Context : public ScriptFixture
{
};

TEST_F(Context, GlobalFunctions)
{
  const ProgramCase cases[] = {
    {"eval(5)", "5"},
    {"eval(new String('2 * 3'))", "6"},
    {"eval('throw 1'); 'continued'", "continued"},
    {"typeof eval('throw 1')", "undefined"},
    {"eval('var e1 = 4'); e1", "4"},
    {"isNaN('abc')", "true"},
    {"isFinite('12')", "true"},
    {"isFinite(Infinity)", "false"},
    {"isNaN(undefined)", "true"},
    {"parseInt('0x1f')", "31"},
    {"parseInt('  -12.9e3')", "-12"},
    {"parseInt('12', 37)", "NaN"},
    {"parseInt('ff', 16) + parseInt('0xff', 16)", "510"},
    {"parseInt('')", "NaN"},
    {"parseInt({toString: function() { return '77'; }})", "77"},
    {"parseFloat('  -1.5e2xyz')", "-150"},
    {"parseFloat('Infinityx')", "Infinity"},
    {"parseFloat('.5')", "0.5"},
    {"parseFloat('e5')", "NaN"},
    {"parseFloat('1e')", "1"},
    {"NaN == NaN", "false"},
    {"undefined", "undefined"},
  };
  for (const ProgramCase &c : cases)
    EXPECT_EQ(run(QString::fromLatin1(c.source)), QString::fromLatin1(c.expected)) << c.source;
}

TEST_F(Context, EvaluationResults)
{
  const ProgramCase cases[] = {
    {"", "undefined"},
    {"var x = 5", "5"},
    {"var y", "undefined"},
    {"var z = 3; var z", "3"},
    {"for (var i = 0; i < 3; i++) i", "undefined"},
    {"1; 2; 3", "3"},
    {"{ 4; 5 }", "5"},
  };
  for (const ProgramCase &c : cases)
    EXPECT_EQ(run(QString::fromLatin1(c.source)), QString::fromLatin1(c.expected)) << c.source;
}

TEST_F(Context, GlobalsPersistAndRegistersAreRestoredAfterAnError)
{
  EXPECT_EQ(run(QStringLiteral("var kept = 11; function deep(n) { if (n == 0) null.x = 1; return deep(n - 1); }")),
            QStringLiteral("11"));
  ESObject *scope = context->scopeChain;
  int top = context->stackTop;
  ESEvalResult r = evaluate(QStringLiteral("deep(20)"));
  EXPECT_EQ(r.status, ESEvalException);
  EXPECT_EQ(context->stackTop, top);
  EXPECT_EQ(context->scopeChain, scope);
  EXPECT_EQ(context->thisObject, context->globalObject);
  EXPECT_EQ(context->callDepth, 0);
  EXPECT_EQ(run(QStringLiteral("kept + 1")), QStringLiteral("12"));
}

TEST_F(Context, LoadSearchesThePathAndPassesErrorsOn)
{
  QTemporaryDir first, second;
  auto write = [](const QString &path, const char *text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  };
  write(second.filePath(QStringLiteral("lib.js")), "var fromSecond = 2;");
  write(first.filePath(QStringLiteral("other.js")), "var fromFirst = 1;");
  write(second.filePath(QStringLiteral("other.js")), "var fromFirst = 99;");
  write(first.filePath(QStringLiteral("bad.js")), "var a = 1;\nthrow new RangeError('from file');\n");
  context->globalClass->addLoadPath(first.path());
  context->globalClass->addLoadPath(second.path());
  EXPECT_EQ(run(QStringLiteral("load('lib.js') + ':' + fromSecond")), QStringLiteral("true:2"));
  EXPECT_EQ(run(QStringLiteral("load('other.js'); fromFirst")), QStringLiteral("1"));
  EXPECT_EQ(run(QStringLiteral("load('no-such-file.js')")), QStringLiteral("false"));
  ESEvalResult r = evaluate(QStringLiteral("load('bad.js')"));
  ASSERT_EQ(r.status, ESEvalException);
  EXPECT_EQ(errorText(r.value), QStringLiteral("RangeError: from file"));
  EXPECT_EQ(propertyText(r.value, "lineNumber"), QStringLiteral("2"));
  EXPECT_EQ(propertyText(r.value, "fileName"), first.filePath(QStringLiteral("bad.js")));
  EXPECT_EQ(run(QStringLiteral("var r; try { load('bad.js'); } catch (e) { r = e.message; } r")),
            QStringLiteral("from file"));
}

TEST_F(Context, ArraysBetweenScriptAndHost)
{
  ESEvalResult r = evaluate(QStringLiteral("[1, -1, 70000, '5']"));
  ASSERT_EQ(r.status, ESEvalNormal);
  int count = 0;
  std::unique_ptr<int32_t[]> ints(context->toIntArray(r.value, count));
  ASSERT_EQ(count, 4);
  EXPECT_EQ(ints[1], -1);
  EXPECT_EQ(ints[3], 5);
  std::unique_ptr<uint16_t[]> shorts(context->toShortArray(r.value, count));
  EXPECT_EQ(shorts[2], 70000 & 0xffff);
  std::unique_ptr<uint8_t[]> bytes(context->toByteArray(r.value, count));
  EXPECT_EQ(bytes[1], 255);
  std::unique_ptr<uint32_t[]> uints(context->toUintArray(r.value, count));
  EXPECT_EQ(uints[1], 4294967295u);

  ESEvalResult empty = evaluate(QStringLiteral("[]"));
  EXPECT_EQ(context->toIntArray(empty.value, count), nullptr);
  EXPECT_EQ(count, 0);
  ESEvalResult plain = evaluate(QStringLiteral("({length: 2})"));
  try {
    context->toIntArray(plain.value, count);
    ADD_FAILURE() << "a plain object was accepted";
  } catch (const ESException &e) {
    EXPECT_EQ(errorText(e.value), QStringLiteral("Error: array argument expected"));
  }
  ESValue strings = context->stringArrayValue({QStringLiteral("a"), QStringLiteral("b")});
  context->putProperty(context->globalObject, internAtom(QStringLiteral("hostList")), strings);
  const uint8_t octets[] = {0, 255};
  context->putProperty(context->globalObject, internAtom(QStringLiteral("hostBytes")), context->byteArrayValue(octets, 2));
  EXPECT_EQ(run(QStringLiteral("hostBytes[1] + hostBytes.length")), QStringLiteral("257"));
  const uint32_t words[] = {7, 4000000000u};
  context->putProperty(context->globalObject, internAtom(QStringLiteral("hostWords")), context->uintArrayValue(words, 2));
  EXPECT_EQ(run(QStringLiteral("hostList.join('+') + hostList.length + ':' + hostWords.join()")),
            QStringLiteral("a+b2:7,4000000000"));
}

TEST_F(Context, ObjectFromValueAndWrapping)
{
  ESValue five = ESValue::fromNumber(5);
  ESObject *o = context->objectFromValue(1, &five);
  EXPECT_TRUE(context->isNumberObject(o));
  EXPECT_EQ(o->value.number, 5);
  EXPECT_EQ(context->objectFromValue(0, nullptr)->esClass, context->newPlainObject()->esClass);
  ESValue obj = ESValue::fromObject(o);
  EXPECT_EQ(context->objectFromValue(1, &obj), o);
  ESValue s = ESValue::fromAtom(internAtom(QStringLiteral("abc")));
  context->wrapPrimitive(s);
  ASSERT_TRUE(s.isObject());
  EXPECT_TRUE(context->isStringObject(s.object));
}
