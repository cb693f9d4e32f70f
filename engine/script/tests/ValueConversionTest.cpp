// Values, atoms and the conversions.
#include "ScriptTestSupport.h"

#include <cmath>
#include <limits>

namespace {
const double notNumber = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();
}

class Conversions : public ScriptFixture
{
};

TEST_F(Conversions, ToNumberOfTexts)
{
  struct Case
  {
    const char *text;
    double expected;
  } cases[] = {
    {"", notNumber}, {"  ", notNumber}, {" 12 ", 12}, {"0x1F", 31}, {"0X1f", 31}, {"0x", notNumber}, {"0xFFFFFFFF", 4294967295.0},
    {"0x100000000", notNumber}, {"-0x10", notNumber}, {"0xG", notNumber}, {"1e3", 1000}, {"-2.5", -2.5}, {"abc", notNumber},
    {"12abc", notNumber}, {".5", 0.5}, {"Infinity", infinity}, {" -Infinity ", -infinity}, {"1e1000", infinity},
    {"-1e1000", -infinity},
  };
  for (const Case &c : cases) {
    double got = stringToNumber(QString::fromLatin1(c.text));
    if (std::isnan(c.expected))
      EXPECT_TRUE(std::isnan(got)) << c.text << " gave " << got;
    else
      EXPECT_EQ(got, c.expected) << c.text;
  }
  ESValue v = esNull;
  toNumber(context.get(), v);
  EXPECT_EQ(v.tag, ES_NUMBER);
  EXPECT_EQ(v.number, 0);
  EXPECT_TRUE(std::isnan(numberValue(context.get(), esUndefined)));
}

TEST_F(Conversions, ToBoolean)
{
  EXPECT_FALSE(toBoolean(esNaN));
  EXPECT_FALSE(toBoolean(ESValue::fromNumber(0)));
  EXPECT_FALSE(toBoolean(ESValue::fromNumber(-0.0)));
  EXPECT_TRUE(toBoolean(ESValue::fromAtom(internAtom(QStringLiteral("0")))));
  EXPECT_FALSE(toBoolean(ESValue::fromAtom(internAtom(QString()))));
  EXPECT_FALSE(toBoolean(esNull));
  EXPECT_FALSE(toBoolean(esUndefined));
  EXPECT_TRUE(toBoolean(ESValue::fromObject(context->globalObject)));
  ESValue bad;
  bad.tag = 6;
  EXPECT_THROW(toBoolean(bad), ESFatalError);
}

TEST_F(Conversions, NumberTexts)
{
  struct Case
  {
    double value;
    int radix;
    const char *expected;
  } cases[] = {
    {0.5, 10, "0.5"}, {1e-7, 10, "1e-7"}, {-0.0, 10, "0"}, {255, 16, "ff"}, {-255, 16, "-ff"},
    {3.5, 16, "3.8"}, {0.1, 10, "0.1"}, {1.0 / 3, 10, "0.3333333333333333"}, {1234567.5, 10, "1234567.5"},
    {notNumber, 10, "NaN"}, {infinity, 10, "Infinity"}, {-infinity, 10, "-Infinity"}, {123456789012.0, 10, "123456789012"},
    {255, 2, "11111111"}, {35, 36, "z"}, {1e300, 10, "1e+300"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(numberToString(c.value, c.radix), QString::fromLatin1(c.expected)) << c.value << " radix " << c.radix;
}

TEST_F(Conversions, IntegerConversions)
{
  struct Case
  {
    double value;
    int32_t int32;
    uint32_t uint32;
  } cases[] = {
    {4294967295.0, -1, 4294967295u}, {-1, -1, 4294967295u}, {2147483648.0, INT32_MIN, 2147483648u},
    {-3000000000.0, 1294967296, 1294967296u}, {1e100, 0, 0}, {notNumber, 0, 0}, {infinity, 0, 0}, {-2.7, -2, 4294967294u},
    {65601, 65601, 65601u},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(toInt32(context.get(), ESValue::fromNumber(c.value)), c.int32) << c.value;
    EXPECT_EQ(toUint32(context.get(), ESValue::fromNumber(c.value)), c.uint32) << c.value;
  }
  EXPECT_EQ(toUint16(context.get(), ESValue::fromNumber(65601)), 65);
  EXPECT_EQ(toUint8(context.get(), ESValue::fromNumber(257)), 1);
  EXPECT_EQ(toInteger(context.get(), ESValue::fromNumber(-2.7)), -2);
  EXPECT_EQ(toInteger(context.get(), esNaN), 0);
}

TEST_F(Conversions, AtomsAndKeys)
{
  ESAtom *seven = internAtom(QStringLiteral("7"));
  EXPECT_EQ(toAtom(context.get(), ESValue::fromNumber(7)), seven);
  EXPECT_EQ(toAtom(context.get(), ESValue::fromNumber(14.0 / 2)), seven);
  EXPECT_EQ(indexAtom(7), seven);
  EXPECT_EQ(toAtom(context.get(), ESValue::fromNumber(100))->text, QStringLiteral("100"));
  EXPECT_EQ(toAtom(context.get(), ESValue::fromNumber(2.5))->text, QStringLiteral("2.5"));
  EXPECT_EQ(signedIndexAtom(-5)->text, QStringLiteral("-5"));
  EXPECT_EQ(indexAtom(123456), internAtom(QStringLiteral("123456")));
  ESAtom *a = internAtom(QStringLiteral("some name"));
  EXPECT_EQ(atomByNumber(a->number), a);
  EXPECT_EQ(internAtom(QStringLiteral("some name")), a);
}

TEST_F(Conversions, StrictEquality)
{
  ESValue atom = ESValue::fromAtom(internAtom(QStringLiteral("same")));
  ESValue string = ESValue::fromText(QString(60, QLatin1Char('s')));
  ESValue longAtom = ESValue::fromAtom(internAtom(QString(60, QLatin1Char('s'))));
  EXPECT_TRUE(strictEquals(context.get(), string, longAtom));
  EXPECT_FALSE(strictEquals(context.get(), atom, longAtom));
  EXPECT_FALSE(strictEquals(context.get(), esNaN, esNaN));
  EXPECT_FALSE(strictEquals(context.get(), esNull, esUndefined));
  EXPECT_TRUE(strictEquals(context.get(), ESValue::fromNumber(0), ESValue::fromNumber(-0.0)));
}

TEST_F(Conversions, ToPrimitiveOrderAndFallThrough)
{
  EXPECT_EQ(run(QStringLiteral("var o = {valueOf: function() { return undefined; }, toString: function() { return 'text'; }}; o * 1")),
            QStringLiteral("NaN"));
  EXPECT_EQ(run(QStringLiteral("var o = {valueOf: function() { return 5; }, toString: function() { return 'text'; }}; o + 1")),
            QStringLiteral("6"));
  EXPECT_EQ(run(QStringLiteral("var o = {valueOf: function() { return 5; }, toString: function() { return 'text'; }}; String(o)")),
            QStringLiteral("text"));
  EXPECT_EQ(run(QStringLiteral("var o = {valueOf: function() { return {}; }, toString: function() { return {}; }}; o + 1")),
            QStringLiteral("error: TypeError: type error: no default value"));
  EXPECT_EQ(run(QStringLiteral("this + ''")), QStringLiteral("[object global]"));
  EXPECT_EQ(run(QStringLiteral("var u; u.x = 1")), QStringLiteral("error: TypeError: can't convert undefined to an object"));
  EXPECT_EQ(run(QStringLiteral("var n = null; n.x")), QStringLiteral("error: TypeError: can't convert null to an object"));
}

TEST_F(Conversions, LongStringsAreNotInternedButCompareByText)
{
  // Building a long text keeps only the final string alive.
  int before = atomCount();
  EXPECT_EQ(run(QStringLiteral("var s = ''; for (var i = 0; i < 2000; i++) s += 'x'; s.length")), QStringLiteral("2000"));
  EXPECT_LT(atomCount() - before, 200);
  EXPECT_EQ(run(QStringLiteral("var a = ''; var b = ''; for (var i = 0; i < 100; i++) { a += 'y'; b += 'y'; } a == b")),
            QStringLiteral("true"));
  EXPECT_EQ(run(QStringLiteral("var o = {}; var k = ''; for (var i = 0; i < 60; i++) k += 'k'; o[k] = 3; o[k]")),
            QStringLiteral("3"));
}

TEST_F(Conversions, ImpossibleTagsAreEngineFailures)
{
  ESValue odd;
  odd.tag = ES_NOHINT;
  auto fatal = [&](auto operation) -> QString {
    try {
      ESValue v = odd;
      operation(v);
    } catch (const ESFatalError &e) {
      return e.message;
    }
    return QStringLiteral("(no failure)");
  };
  EXPECT_EQ(fatal([&](ESValue &v) { toBoolean(v); }), QStringLiteral("bad type in toBoolean"));
  EXPECT_EQ(fatal([&](ESValue &v) { toNumber(context.get(), v); }), QStringLiteral("bad type in toNumber"));
  EXPECT_EQ(fatal([&](ESValue &v) { toString(context.get(), v); }), QStringLiteral("unknown type in toString"));
  EXPECT_EQ(fatal([&](ESValue &v) { toObject(context.get(), v); }), QStringLiteral("unknown type in toObject"));
  // Strict equality of two such values is a script error.
  try {
    strictEquals(context.get(), odd, odd);
    ADD_FAILURE() << "no error";
  } catch (const ESException &e) {
    EXPECT_EQ(errorText(e.value), QStringLiteral("TypeError: ??"));
  }
}
