/*
 * Checks how ExpressionValue builds, converts, combines, prints and parses values of its kinds:
 * undefined, boolean, signed, unsigned, floating, string and marker. Most tests hold a table of
 * cases and a loop that compares kind, size and either the raw payload or a reading of it. The
 * payload is a 64-bit store that arithmetic may leave wider than the value's size, so a payload
 * check and a toRawBits check can rightly give different numbers. Failures are tested through
 * messageOf, which turns a ParserException into its message. Markers are tested with
 * ConstantMarker, which stands for a fixed value and records the last register name it was given.
 */
#include "DebugMarkerType.h"
#include "ExpressionValue.h"
#include "ParserException.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using V = ExpressionValue;

// A marker whose value is a fixed number, to see markers resolved.
class ConstantMarker : public DebugMarkerType
{
public:
  explicit ConstantMarker(ExpressionValue v) : m_value(v) {}
  ExpressionValue value() override { return m_value; }
  // Keeps the name without parsing it, so that a test can see which text fromText handed to the
  // marker.
  void setRegister(const QString &name) override { lastRegister = name; }
  QString registerName() const override { return QStringLiteral("r3"); }
  QString lastRegister;

private:
  ExpressionValue m_value;
};

// Runs f and gives the message of the ParserException it throws. If f returns normally, the result
// is a marker text that matches no expected message, so a missing exception fails the comparison.
// An exception of another type is not caught here and goes on to the caller.
QString messageOf(const std::function<void()> &f)
{
  try {
    f();
  } catch (const ParserException &e) {
    return e.message();
  }
  return QStringLiteral("<no exception>");
}

TEST(ExpressionValueTest, ConstructorsSetKindSizeAndWidth)
{
  // Undefined values have size 2, while booleans have size 0. The third argument of the integer
  // factories is the width of a bit field, and 0 means that the value is no bit field.
  struct Case {
    V value;
    int kind, size, bitWidth;
  } cases[] = {
    {V::undefinedValue(), V::Undefined, 2, 0},
    {V(), V::Undefined, 2, 0},
    {V::fromBool(true), V::Boolean, 0, 0},
    {V::fromSigned(-3, 4, 0), V::Signed, 4, 0},
    {V::fromUnsigned(7, 2, 3), V::Unsigned, 2, 3},
    {V::fromDouble(4, 1.5), V::Floating, 4, 0},
    {V::fromString(QStringLiteral("ab"), 0), V::String, 0, 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.value.kind(), c.kind);
    EXPECT_EQ(c.value.size(), c.size);
    EXPECT_EQ(c.value.bitWidth(), c.bitWidth);
  }
}

TEST(ExpressionValueTest, IntegerConversionsFollowSizeAndBitWidth)
{
  struct Case {
    V value;
    int64_t asInt64;
    // For integers, the payload cut to the size. For floating values, the IEEE encoding of that
    // size: 1.0 gives 0x3F800000 in 4 bytes, and 0 in 2 bytes, for which no encoding is made. A
    // string gives 0 even when its text is "12", because conversion does not parse text.
    uint64_t rawBits;
    double asDouble;
  } cases[] = {
    {V::fromSigned(0xFF, 1), -1, 0xFF, -1.0},
    {V::fromUnsigned(0xFF, 1), -1, 0xFF, 255.0},
    {V::fromSigned(0x8000, 2), -32768, 0x8000, -32768.0},
    {V::fromSigned(0x1FFFFFFFFLL, 4), -1, 0xFFFFFFFF, -1.0},
    {V::fromSigned(-1, 8), -1, ~0ULL, -1.0},
    {V::fromSigned(0x123456789LL, 3), 0x123456789LL, 0x123456789ULL, double(0x123456789LL)},
    {V::fromSigned(5, 4, 3), -3, 5, -3.0},      // a 3-bit field holding 101
    {V::fromUnsigned(5, 4, 4), 5, 5, 5.0},
    {V::fromUnsigned(0x10, 4, 4), 0, 0x10, 16.0},  // raw bits ignore the width
    {V::fromBool(true), 1, 1, 1.0},
    {V::fromDouble(8, -2.75), -2, 0xC006000000000000ULL, -2.75},
    {V::fromDouble(4, 1.0), 1, 0x3F800000, 1.0},
    {V::fromDouble(2, 1.0), 1, 0, 1.0},
    {V::fromString(QStringLiteral("12"), 0), 0, 0, 0.0},
    {V(), 0, 0, 0.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.value.typeName().toStdString());
    EXPECT_EQ(c.value.toInt64(), c.asInt64);
    EXPECT_EQ(c.value.toRawBits(), c.rawBits);
    EXPECT_EQ(c.value.toDouble(), c.asDouble);
  }
}

TEST(ExpressionValueTest, FloatingToIntegerSaturatesOutOfRange)
{
  // A C++ cast of a double beyond the int64_t range is undefined behaviour, so the conversion has
  // to test the range before it casts. NaN compares false with every bound and needs its own
  // answer, which is 0.
  EXPECT_EQ(V::fromDouble(8, 1e300).toInt64(), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(V::fromDouble(8, -1e300).toInt64(), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(V::fromDouble(8, std::nan("")).toInt64(), 0);
}

TEST(ExpressionValueTest, SetKindReinterpretsFourByteFloats)
{
  V v = V::fromUnsigned(0x40490FDB, 4);  // pi as an IEEE single
  v.setKind(V::Floating);
  EXPECT_NEAR(v.toDouble(), 3.14159274, 1e-7);
  V w = V::fromUnsigned(0x400921FB54442D18ULL, 8);  // pi as a double: bits kept
  w.setKind(V::Floating);
  EXPECT_DOUBLE_EQ(w.toDouble(), 3.141592653589793);
  // Between the two integer kinds setKind changes how the payload is read, not the payload itself.
  V s = V::fromSigned(3, 4);
  s.setKind(V::Unsigned);
  EXPECT_EQ(s.toRawBits(), 3u);
}

TEST(ExpressionValueTest, ArithmeticKeepsTheLeftKindAndSize)
{
  // Results take the left operand's kind and size unless the usual conversions or a boolean
  // operand change them. With -1 < 0U at 4 bytes the signed side becomes 4294967295, so the answer
  // is false. With -1LL < 0U the 8-byte signed type holds both values, so the answer is true. In
  // the same way 10U / -1 is 10 / 4294967295, which is 0.
  struct Case {
    const char *name;
    // These are computed while the table is built, so an exception from one operation would end
    // the test before the first check.
    V result;
    int kind, size;
    // The stored 64 bits before any cut to the size, with negative results written as their two's
    // complement. Subtracting 1 from a 4-byte unsigned 0 thus expects 64 set bits, not 32.
    // INT64_MIN / -1 has no int64_t result and is undefined in C++, so it needs a path of its own:
    // the quotient wraps to INT64_MIN and the remainder is 0.
    uint64_t payload;
  } cases[] = {
    {"uchar 255 + 1", V::fromUnsigned(255, 1).add(V::fromSigned(1)), V::Unsigned, 1, 256},
    {"signed wrap", V::fromSigned(INT64_MAX, 8).add(V::fromSigned(1)), V::Signed, 8, 0x8000000000000000ULL},
    {"unsigned - 1", V::fromUnsigned(0, 4).subtract(V::fromSigned(1)), V::Unsigned, 4, ~0ULL},
    {"signed *", V::fromSigned(-6, 8).multiply(V::fromSigned(7)), V::Signed, 8, uint64_t(-42)},
    {"signed / truncates", V::fromSigned(-7, 8).divide(V::fromSigned(2)), V::Signed, 8, uint64_t(-3)},
    {"unsigned /", V::fromUnsigned(~0ULL, 8).divide(V::fromSigned(2)), V::Unsigned, 8, ~0ULL / 2},
    {"min / -1 wraps", V::fromSigned(INT64_MIN, 8).divide(V::fromSigned(-1)), V::Signed, 8,
     0x8000000000000000ULL},
    {"signed % keeps dividend sign", V::fromSigned(-7, 8).modulo(V::fromSigned(3)), V::Signed, 8, uint64_t(-1)},
    {"min % -1", V::fromSigned(INT64_MIN, 8).modulo(V::fromSigned(-1)), V::Signed, 8, 0},
    {"unsigned %", V::fromUnsigned(17, 4).modulo(V::fromSigned(5)), V::Unsigned, 4, 2},
    {"signed right sign-extended", V::fromSigned(1, 8).add(V::fromSigned(0xFF, 1)), V::Signed, 8, 0},
    {"unsigned right keeps its value", V::fromSigned(1, 8).add(V::fromUnsigned(0xFF, 1)), V::Signed, 8, 256},
    // C's usual arithmetic conversions: an unsigned operand at least as wide
    // as the signed one and as an int makes the operation unsigned; the
    // signed operand is converted modulo the unsigned type's size.
    {"-1LL < ~0ULL", V::fromSigned(-1, 8).less(V::fromUnsigned(~0ULL, 8)), V::Boolean, 0, 0},
    {"-1LL < 0ULL", V::fromSigned(-1, 8).less(V::fromUnsigned(0, 8)), V::Boolean, 0, 0},
    {"-1 < 0U", V::fromSigned(-1, 4).less(V::fromUnsigned(0, 4)), V::Boolean, 0, 0},
    {"-1 > 0xFFFFFFFFU", V::fromSigned(-1, 4).greater(V::fromUnsigned(0xFFFFFFFF, 4)), V::Boolean, 0, 0},
    {"-1 == 0xFFFFFFFFU", V::fromSigned(-1, 4).equal(V::fromUnsigned(0xFFFFFFFF, 4)), V::Boolean, 0, 1},
    {"-1LL < 0U: the wider signed type", V::fromSigned(-1, 8).less(V::fromUnsigned(0, 4)), V::Boolean, 0, 1},
    {"(short)-1 < (ushort)0: promoted to int", V::fromSigned(-1, 2).less(V::fromUnsigned(0, 2)), V::Boolean, 0, 1},
    {"-1 + 0ULL", V::fromSigned(-1, 4).add(V::fromUnsigned(0, 8)), V::Unsigned, 8, ~0ULL},
    {"0ULL + -1", V::fromUnsigned(0, 8).add(V::fromSigned(-1, 4)), V::Unsigned, 8, ~0ULL},
    {"-7LL / 2ULL", V::fromSigned(-7, 8).divide(V::fromUnsigned(2, 8)), V::Unsigned, 8, (0 - 7ULL) / 2},
    {"-7LL % 2ULL", V::fromSigned(-7, 8).modulo(V::fromUnsigned(2, 8)), V::Unsigned, 8, (0 - 7ULL) % 2},
    {"10U / -1", V::fromUnsigned(10, 4).divide(V::fromSigned(-1, 4)), V::Unsigned, 4, 0},
    {"-1 & 0xF0U", V::fromSigned(-1, 4).bitAnd(V::fromUnsigned(0xF0, 4)), V::Unsigned, 4, 0xF0},
    {"-2LL ^ 1ULL", V::fromSigned(-2, 8).bitXor(V::fromUnsigned(1, 8)), V::Unsigned, 8, ~0ULL},
    {"1 << 3ULL", V::fromSigned(1, 8).shiftLeft(V::fromUnsigned(3, 8)), V::Signed, 8, 8},
    // A boolean is the int 0 or 1, as wide as an integer on the other side;
    // beside another boolean (or alone) as wide as a constant, so that the
    // int takes the usual conversions beside a 64-bit operand later on.
    {"bool + bool", V::fromBool(true).add(V::fromBool(true)), V::Signed, 8, 2},
    {"bool - bool", V::fromBool(true).subtract(V::fromBool(true)), V::Signed, 8, 0},
    {"bool * int", V::fromBool(true).multiply(V::fromSigned(2)), V::Signed, 8, 2},
    {"bool * 256", V::fromBool(true).multiply(V::fromSigned(256)), V::Signed, 8, 256},
    {"true / 256", V::fromBool(true).divide(V::fromSigned(256)), V::Signed, 8, 0},
    {"int - bool", V::fromSigned(5, 2).subtract(V::fromBool(true)), V::Signed, 2, 4},
    {"shift by bool", V::fromSigned(1).shiftLeft(V::fromBool(true)), V::Signed, 8, 2},
    {"shift a bool", V::fromBool(true).shiftLeft(V::fromSigned(3)), V::Signed, 8, 8},
    {"~true", V::fromBool(true).bitNot(), V::Signed, 8, ~uint64_t(1)},
    {"bool and bool", V::fromBool(true).bitAnd(V::fromBool(true)), V::Boolean, 0, 1},
    {"bool && 256", V::fromBool(true).logicalAnd(V::fromSigned(256)), V::Boolean, 0, 1},
    {"bool || 256", V::fromBool(false).logicalOr(V::fromSigned(256)), V::Boolean, 0, 1},
    {"and", V::fromSigned(12).bitAnd(V::fromSigned(10)), V::Signed, 8, 8},
    {"or", V::fromUnsigned(12, 2).bitOr(V::fromSigned(3)), V::Unsigned, 2, 15},
    {"xor", V::fromSigned(12).bitXor(V::fromSigned(10)), V::Signed, 8, 6},
    {"bool and", V::fromBool(true).bitAnd(V::fromSigned(0x100)), V::Signed, 8, 0},
    {"logical and", V::fromSigned(5, 4).logicalAnd(V::fromSigned(3)), V::Signed, 4, 1},
    {"logical and zero", V::fromSigned(5, 4).logicalAnd(V::fromSigned(0)), V::Signed, 4, 0},
    {"logical or", V::fromUnsigned(0, 2).logicalOr(V::fromSigned(9)), V::Unsigned, 2, 1},
    {"logical or zero", V::fromSigned(0).logicalOr(V::fromSigned(0)), V::Signed, 8, 0},
    {"bool logical", V::fromBool(false).logicalOr(V::fromBool(true)), V::Boolean, 0, 1},
    {"1 && 0.5", V::fromSigned(1, 4).logicalAnd(V::fromDouble(8, 0.5)), V::Signed, 4, 1},
    {"0 || 0.5", V::fromUnsigned(0, 2).logicalOr(V::fromDouble(8, 0.5)), V::Unsigned, 2, 1},
    {"1 && 0.0", V::fromSigned(1, 4).logicalAnd(V::fromDouble(8, 0.0)), V::Signed, 4, 0},
  };
  // The logical operators are checked here too. On an integer left operand they give 0 or 1 in
  // that operand's kind and size, and on a boolean they give a Boolean. They test the right
  // operand against zero without converting it first: 1 && 0.5 is 1, where cutting 0.5 to an
  // integer would give 0, and true && 256 is true although the low byte of 256 is 0.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.result.kind(), c.kind);
    EXPECT_EQ(c.result.size(), c.size);
    EXPECT_EQ(c.result.payload(), c.payload);
    // An arithmetic result is no bit field, so its width must be 0.
    EXPECT_EQ(c.result.bitWidth(), 0);
  }
  // 255 + 1 in an unsigned char reads back as 0.
  V wrapped = V::fromUnsigned(255, 1).add(V::fromSigned(1));
  // The payload is 256, or 0x100, and toRawBits keeps the low byte. Hexadecimal text pads to two
  // digits for each byte of the size, hence 0x00.
  EXPECT_EQ(wrapped.toRawBits(), 0u);
  EXPECT_EQ(wrapped.toText(16), QStringLiteral("0x00"));
}

TEST(ExpressionValueTest, FloatingOperandsGiveFloatingResults)
{
  // One floating operand makes the result floating, whichever side it is on, but the size still
  // comes from the left. Code that reads the size of a Floating result can therefore meet the 4 of
  // an int.
  V sum = V::fromSigned(2, 4).add(V::fromDouble(8, 0.5));
  EXPECT_EQ(sum.kind(), V::Floating);
  EXPECT_EQ(sum.size(), 4);  // the left's size
  EXPECT_DOUBLE_EQ(sum.toDouble(), 2.5);
  EXPECT_DOUBLE_EQ(V::fromDouble(8, 1.5).multiply(V::fromSigned(4)).toDouble(), 6.0);
  EXPECT_DOUBLE_EQ(V::fromDouble(8, 1.0).divide(V::fromDouble(8, 4.0)).toDouble(), 0.25);
  // The unsigned left operand must be converted as unsigned. Taken as signed, the same bits would
  // give -1.0 instead of about 1.8e19.
  EXPECT_DOUBLE_EQ(V::fromUnsigned(~0ULL, 8).subtract(V::fromDouble(8, 0.0)).toDouble(), 18446744073709551615.0);
  // Beside a floating operand a string counts as 0 in an addition, so the sum is 1.25. Beside an
  // integer the same addition raises an exception, as the failure table shows.
  EXPECT_DOUBLE_EQ(V::fromString(QStringLiteral("x")).add(V::fromDouble(8, 1.25)).toDouble(), 1.25);
  EXPECT_DOUBLE_EQ(V::fromDouble(8, 2.0).negate().toDouble(), -2.0);
}

TEST(ExpressionValueTest, FailuresRaiseTheirMessages)
{
  // The divisor is tested for zero after it is cut to its size or field width: 256 in one byte and
  // 16 in a 4-bit field are both 0. Modulo turns a floating divisor into an integer first, so 7 %
  // 0.5 becomes 7 % 0. A floating left operand is refused by modulo and by the bitwise and logical
  // operators before the divisor matters.
  struct Case {
    const char *name;
    // Held as a function so that the exception is thrown inside messageOf. Computed directly in
    // the table, the first failing operation would leave the test at once.
    std::function<void()> operation;
    const char *message;
  } cases[] = {
    {"7 / 0", [] { V::fromSigned(7).divide(V::fromSigned(0)); }, "divide by zero"},
    {"7.0 / 0.0", [] { V::fromDouble(8, 7).divide(V::fromDouble(8, 0)); }, "divide by zero"},
    {"7 / (char)256", [] { V::fromSigned(7).divide(V::fromSigned(256, 1)); }, "divide by zero"},
    {"7 / false", [] { V::fromSigned(7).divide(V::fromBool(false)); }, "divide by zero"},
    {"true / false", [] { V::fromBool(true).divide(V::fromBool(false)); }, "divide by zero"},
    {"7 / 16 in a 4-bit field", [] { V::fromSigned(7).divide(V::fromSigned(16, 4, 4)); }, "divide by zero"},
    {"7 % 0", [] { V::fromSigned(7).modulo(V::fromSigned(0)); }, "divide by zero"},
    {"7u % 0", [] { V::fromUnsigned(7).modulo(V::fromSigned(0)); }, "divide by zero"},
    {"7 % 0.5", [] { V::fromSigned(7).modulo(V::fromDouble(8, 0.5)); }, "divide by zero"},
    {"7 / \"a\"", [] { V::fromSigned(7).divide(V::fromString(QStringLiteral("a"))); },
     "unsupported binary numeric operation"},
    {"\"a\" / 2", [] { V::fromString(QStringLiteral("a")).divide(V::fromSigned(2)); },
     "unsupported binary numeric operation"},
    {"\"a\" + 2", [] { V::fromString(QStringLiteral("a")).add(V::fromSigned(2)); },
     "unsupported binary numeric operation"},
    {"undefined * 2", [] { V().multiply(V::fromSigned(2)); }, "unsupported binary numeric operation"},
    {"1.5 % 2", [] { V::fromDouble(8, 1.5).modulo(V::fromSigned(2)); }, "unsupported binary numeric operation"},
    {"1.5 & 2", [] { V::fromDouble(8, 1.5).bitAnd(V::fromSigned(2)); }, "unsupported binary numeric operation"},
    {"1.5 && 2", [] { V::fromDouble(8, 1.5).logicalAnd(V::fromSigned(2)); }, "unsupported binary numeric operation"},
    {"shift by a double", [] { V::fromSigned(1).shiftLeft(V::fromDouble(8, 1)); }, "integer shift value expected"},
    {"shift by a string", [] { V::fromSigned(1).shiftRight(V::fromString(QStringLiteral("a"))); },
     "integer shift value expected"},
    {"shift a double", [] { V::fromDouble(8, 1).shiftRight(V::fromSigned(1)); }, "can only shift numeric values"},
    {"1.5 < 2.0", [] { V::fromDouble(8, 1.5).less(V::fromDouble(8, 2.0)); }, "unsupported comparison operation"},
    {"undefined == 1", [] { V().equal(V::fromSigned(1)); }, "unsupported comparison operation"},
    {"~1.5", [] { V::fromDouble(8, 1.5).bitNot(); }, "unsupported unary num operation"},
    {"-\"a\"", [] { V::fromString(QStringLiteral("a")).negate(); }, "unsupported unary num operation"},
    {"!undefined", [] { V().logicalNot(); }, "unsupported unary num operation"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(messageOf(c.operation), QString::fromLatin1(c.message));
  }
}

TEST(ExpressionValueTest, Shifts)
{
  // C++ leaves a 64-bit shift by 64 or more undefined, so such counts need explicit results: 0 for
  // a left shift or an unsigned right shift, and copies of the sign bit for a signed right shift.
  // Thus -8 >> 70 is all ones and 8 >> 70 is 0. A count of -1 read as unsigned is far above 63,
  // which makes 1 << -1 equal to 0.
  struct Case {
    V value, count;
    bool left;
    uint64_t payload;
  } cases[] = {
    {V::fromSigned(1), V::fromSigned(64), true, 0},
    {V::fromSigned(1), V::fromSigned(63), true, 0x8000000000000000ULL},
    {V::fromSigned(-8), V::fromSigned(1), false, uint64_t(-4)},
    {V::fromSigned(-8), V::fromSigned(70), false, ~0ULL},
    {V::fromSigned(8), V::fromSigned(70), false, 0},
    {V::fromUnsigned(~0ULL), V::fromSigned(60), false, 0xF},
    {V::fromUnsigned(~0ULL), V::fromSigned(64), false, 0},
    {V::fromSigned(1), V::fromSigned(-1), true, 0},  // the count is taken unsigned
    {V::fromSigned(0xF0, 1), V::fromSigned(4), false, 0xF},  // the payload, not the sign-extended byte
  };
  for (const Case &c : cases) {
    V r = c.left ? c.value.shiftLeft(c.count) : c.value.shiftRight(c.count);
    EXPECT_EQ(r.payload(), c.payload) << c.value.payload() << (c.left ? " << " : " >> ") << c.count.toInt64();
    // The count's kind has no influence on the result; the value being shifted decides it.
    EXPECT_EQ(r.kind(), c.value.kind());
  }
}

TEST(ExpressionValueTest, Comparisons)
{
  // An integer beside a double is compared as a double, on either side. Cutting 1.5 to 1 would
  // make 1 < 1.5 false. In the unsigned row the one-byte -1 is sign-extended and then read as
  // unsigned, which gives the largest 64-bit number, so 1 is less. Strings are ordered by their
  // text.
  struct Case {
    const char *name;
    V result;
    bool expected;
  } cases[] = {
    {"signed -1 < 0", V::fromSigned(-1).less(V::fromSigned(0)), true},
    {"unsigned ~0 < 0 is false", V::fromUnsigned(~0ULL).less(V::fromSigned(0)), false},
    {"unsigned 1 < (char)-1", V::fromUnsigned(1).less(V::fromSigned(-1, 1)), true},
    {"2 > 1.5 compares values", V::fromSigned(2).greater(V::fromDouble(8, 1.5)), true},
    {"1 < 1.5 compares values", V::fromSigned(1).less(V::fromDouble(8, 1.5)), true},
    {"2 < 1.5", V::fromSigned(2).less(V::fromDouble(8, 1.5)), false},
    {"1.5 >= 1", V::fromDouble(8, 1.5).greaterEqual(V::fromSigned(1)), true},
    {"1.0 == 1", V::fromDouble(8, 1.0).equal(V::fromSigned(1)), true},
    {"true == true", V::fromBool(true).equal(V::fromBool(true)), true},
    {"false < true", V::fromBool(false).less(V::fromBool(true)), true},
    {"strings", V::fromString(QStringLiteral("abc")).less(V::fromString(QStringLiteral("abd"))), true},
    {"strings equal", V::fromString(QStringLiteral("x")).equal(V::fromString(QStringLiteral("x"))), true},
    {"3 != 3", V::fromSigned(3).notEqual(V::fromSigned(3)), false},
    {"3 <= 3", V::fromSigned(3).lessEqual(V::fromSigned(3)), true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.result.kind(), V::Boolean);
    EXPECT_EQ(c.result.boolValue(), c.expected);
  }
}

TEST(ExpressionValueTest, UnaryOperations)
{
  EXPECT_EQ(V::fromSigned(0).logicalNot().kind(), V::Boolean);
  EXPECT_TRUE(V::fromSigned(0).logicalNot().boolValue());
  EXPECT_FALSE(V::fromUnsigned(4).logicalNot().boolValue());
  EXPECT_TRUE(V::fromDouble(8, 0.0).logicalNot().boolValue());
  EXPECT_FALSE(V::fromBool(true).logicalNot().boolValue());
  // The complement keeps the size of 2, and reading it back sign-extends: ~5 is -6.
  V notted = V::fromSigned(5, 2).bitNot();
  EXPECT_EQ(notted.size(), 2);
  EXPECT_EQ(notted.toInt64(), -6);
  // Negation turns a boolean into a signed integer but keeps its size of 0, unlike bitNot, which
  // gives size 8. With size 0 the reading is not narrowed, so -1 survives.
  V negBool = V::fromBool(true).negate();
  EXPECT_EQ(negBool.kind(), V::Signed);
  EXPECT_EQ(negBool.size(), 0);
  EXPECT_EQ(negBool.toInt64(), -1);
  // Negation stays unsigned and wraps, so minus 1 at 4 bytes reads as 0xFFFFFFFF.
  V negUnsigned = V::fromUnsigned(1, 4).negate();
  EXPECT_EQ(negUnsigned.kind(), V::Unsigned);
  EXPECT_EQ(negUnsigned.toRawBits(), 0xFFFFFFFFu);
}

TEST(ExpressionValueTest, TextForms)
{
  // Radix 2, 8 and 16 show the raw bits, padded to the field width if there is one and otherwise
  // to the size. A 10-bit field needs three hexadecimal digits, so 5 prints as 0x005. Octal puts a
  // 0 before the padded digits: one byte takes three, so 8 prints as 0010. Size 0 gives no
  // padding. Other radixes have neither prefix nor padding, as with 255 in base 3, which is 243 +
  // 9 + 3, or 100110.
  struct Case {
    V value;
    int radix;
    bool unsignedDecimal, asCharacter;
    const char *expected;
  } cases[] = {
    {V::fromSigned(-1, 4), 16, false, false, "0xffffffff"},
    {V::fromSigned(-1, 4), 10, false, false, "-1"},
    {V::fromSigned(-1, 4), 10, true, false, "4294967295"},
    {V::fromSigned(255, 1), 16, false, false, "0xff"},
    {V::fromSigned(5, 4, 3), 2, false, false, "0b101"},
    {V::fromSigned(5, 4, 10), 16, false, false, "0x005"},
    {V::fromSigned(5, 1), 2, false, false, "0b00000101"},
    {V::fromUnsigned(~0ULL, 8), 10, false, false, "18446744073709551615"},
    {V::fromUnsigned(0xFFFF, 2), 8, false, false, "0177777"},
    {V::fromUnsigned(8, 1), 8, false, false, "0010"},
    {V::fromSigned(-1, 4), 8, false, false, "037777777777"},
    {V::fromSigned(-1, 8), 8, false, false, "01777777777777777777777"},
    {V::fromUnsigned(1, 8), 8, false, false, "00000000000000000000001"},
    {V::fromSigned(-2, 2), 2, false, false, "0b1111111111111110"},
    {V::fromSigned(-1, 8, 12), 16, false, false, "0xfff"},
    {V::fromSigned(-1, 8, 12), 10, false, false, "-1"},
    {V::fromUnsigned(0x1FF, 1), 10, false, false, "255"},
    {V::fromSigned(-1, 1), 10, true, false, "255"},
    {V::fromSigned(-1, 8, 40), 2, false, false, "0b1111111111111111111111111111111111111111"},
    {V::fromUnsigned(255, 4), 3, false, false, "100110"},
    {V::fromUnsigned(0x1234, 3), 16, false, false, "0x001234"},
    {V::fromUnsigned(0x1234, 0), 16, false, false, "0x1234"},
    {V::fromUnsigned(35, 4), 36, false, false, "z"},
    {V::fromSigned(65), 10, false, true, "A"},
    {V::fromSigned(10), 10, false, true, "\\u000a"},
    {V::fromSigned(0x10041), 16, false, true, "A"},
    {V::fromBool(true), 16, false, false, "true"},
    {V::fromBool(false), 10, false, false, "false"},
    {V::fromString(QStringLiteral("hi")), 16, false, false, "hi"},
    {V(), 10, false, false, ""},
    {V::fromDouble(8, 1.5), 10, false, false, "1.5"},
    {V::fromDouble(8, std::nan("")), 10, false, false, "NaN"},
    {V::fromDouble(8, -INFINITY), 10, false, false, "Inf"},
    {V::fromDouble(4, 1.0), 16, false, false, "0x3f800000"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.value.toText(c.radix, c.unsignedDecimal, c.asCharacter), QString::fromLatin1(c.expected))
      << "radix " << c.radix << " payload " << c.value.payload();
  // 0.125 is exact in binary and lies midway between 0.12 and 0.13. The expected text is the one
  // with the even last digit, as printf rounds ties in the default rounding mode.
  EXPECT_EQ(V::fromDouble(8, 0.125).toText(10, false, false, "%.2f"), QStringLiteral("0.12"));
}

TEST(ExpressionValueTest, TypeNames)
{
  // The name follows from kind and size, and an integer size with no C type, such as 3, gives
  // "unknown". byteForChar affects the signed one-byte type; the unsigned one keeps its name even
  // when the flag is set.
  struct Case {
    V value;
    bool byteForChar;
    const char *expected;
  } cases[] = {
    {V::fromBool(true), false, "boolean"},
    {V::fromSigned(1, 1), false, "char"},
    {V::fromSigned(1, 1), true, "byte"},
    {V::fromSigned(1, 2), false, "short"},
    {V::fromSigned(1, 4), false, "int"},
    {V::fromSigned(1, 8), false, "long long"},
    {V::fromSigned(1, 3), false, "unknown"},
    {V::fromUnsigned(1, 1), true, "unsigned char"},
    {V::fromUnsigned(1, 8), false, "unsigned long long"},
    {V::fromString(QString()), false, "string"},
    {V::fromDouble(4, 1), false, "float"},
    {V::fromDouble(8, 1), false, "double"},
    {V(), false, "unknown"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.value.typeName(c.byteForChar), QString::fromLatin1(c.expected));
}

TEST(ExpressionValueTest, FromCharactersEscapesAndQuotes)
{
  const char bytes[] = {'a', '\n', '\x01', '\xe9', 'b', 0, 'c'};
  // The text ends at the zero byte, so the final c is missing. Control and non-ASCII bytes without
  // a short escape become three octal digits: 0xE9 is 233, or 351 in octal. The last flag adds the
  // quotes.
  EXPECT_EQ(V::fromCharacters(bytes, 7, true, true).text(), QStringLiteral("\"a\\n\\001\\351b\""));
  EXPECT_EQ(V::fromCharacters(bytes, 1, false, false).text(), QStringLiteral("a"));
  // The size is the length passed in, not the length of the text, which stops after five bytes
  // here.
  EXPECT_EQ(V::fromCharacters(bytes, 7, true, false).size(), 7);
  const char controls[] = {7, 8, 9, 10, 11, 12, 13};
  EXPECT_EQ(V::fromCharacters(controls, 7, true, false).text(), QStringLiteral("\\a\\b\\t\\n\\v\\f\\r"));
}

TEST(ExpressionValueTest, FromTextUsesTheTemplate)
{
  // The first argument supplies the kind, size and field width of the result, and its own value is
  // ignored: a false template with the text "true" gives true.
  EXPECT_TRUE(V::fromText(V::fromBool(false), QStringLiteral("true")).boolValue());
  EXPECT_FALSE(V::fromText(V::fromBool(true), QStringLiteral("false")).boolValue());
  EXPECT_TRUE(V::fromText(V::fromBool(false), QStringLiteral("3")).boolValue());
  V s = V::fromText(V::fromSigned(0, 2, 0), QStringLiteral("-0x10"));
  EXPECT_EQ(s.kind(), V::Signed);
  EXPECT_EQ(s.size(), 2);
  EXPECT_EQ(s.toInt64(), -16);
  V u = V::fromText(V::fromUnsigned(0, 4, 5), QStringLiteral("0b101"));
  EXPECT_EQ(u.kind(), V::Unsigned);
  EXPECT_EQ(u.bitWidth(), 5);
  EXPECT_EQ(u.toRawBits(), 5u);
  EXPECT_DOUBLE_EQ(V::fromText(V::fromDouble(8, 0), QStringLiteral("2.5e1")).toDouble(), 25.0);
  EXPECT_EQ(V::fromText(V::fromString(QString(), 3), QStringLiteral("xy")).text(), QStringLiteral("xy"));

  ConstantMarker marker(V::fromSigned(1));
  // With a marker as the template the text is not read as a number. It goes to the marker's
  // setRegister, and the result refers to the same marker, so the call changes an object that
  // other values may share.
  V m = V::fromText(V::fromVarInfo(&marker), QStringLiteral("r7"));
  EXPECT_EQ(m.varInfo(), &marker);
  EXPECT_EQ(marker.lastRegister, QStringLiteral("r7"));
}

// Text that is no number is no value: fromText gives the undefined value
// where it once gave 0.  Integers are read as glibc's strtoll/strtoull with
// base 0 read them when they take the whole text without a range error;
// floating text as strtod reads it.
TEST(ExpressionValueTest, FromTextRefusesTextThatIsNoNumber)
{
  // Some refusals are less obvious. "08" starts an octal number, so the 8 is left unread, and "0x"
  // is read as 0 with the x left over. 18446744073709551615 still fits in 64 bits and is accepted
  // for the signed template too, where it reads as -1; one more is a range error.
  const char *integers[] = {"0",     "7",    "-7",     "+12", "0x1f", "0X1F", "-0x10", "017",  "08",
                            "0x",    "",     "-",      "+",   "abc",  "12abc", "1e3",  "1.5",  " 5",
                            "5 ",    "0xg",  "--1",    "18446744073709551615", "18446744073709551616",
                            "99999999999999999999", "0777", "09"};
  for (const char *text : integers) {
    SCOPED_TRACE(text);
    // strtoull sets errno on a range error but does not clear it on success. Without this reset,
    // one overflowing text would make the later valid ones look out of range.
    errno = 0;
    char *end = nullptr;
    const unsigned long long reference = std::strtoull(text, &end, 0);
    // strtoull skips leading white space and takes a sign; a C constant
    // has neither space nor a second sign.
    const bool valid = *text && end && *end == 0 && errno != ERANGE && !std::isspace(static_cast<unsigned char>(*text));
    const V u = V::fromText(V::fromUnsigned(0, 8, 0), QString::fromLatin1(text));
    const V i = V::fromText(V::fromSigned(0, 8, 0), QString::fromLatin1(text));
    const V b = V::fromText(V::fromBool(false), QString::fromLatin1(text));
    EXPECT_EQ(u.kind(), valid ? V::Unsigned : V::Undefined);
    EXPECT_EQ(i.kind(), valid ? V::Signed : V::Undefined);
    EXPECT_EQ(b.kind(), valid ? V::Boolean : V::Undefined);
    if (valid) {
      EXPECT_EQ(u.toRawBits(), uint64_t(reference));
      EXPECT_EQ(i.toInt64(), int64_t(reference));
      EXPECT_EQ(b.boolValue(), reference != 0);
    }
  }
  // The C suffixes and binary constants (C23), which glibc does not read.
  const struct
  {
    // A suffix may hold one u and one l or ll, and the two l must stand together, so 10llu is
    // accepted while 10lul and 10uu are not. A binary prefix needs at least one digit, and no
    // digit above 1.
    const char *text;
    uint64_t value;
    bool valid;
  } constants[] = {{"10u", 10, true},   {"10UL", 10, true},  {"10llu", 10, true}, {"0x10LL", 16, true},
                   {"0b101", 5, true},  {"0B11", 3, true},   {"0b102", 0, false}, {"0b", 0, false},
                   {"10uu", 0, false},  {"10lul", 0, false}, {"10q", 0, false}};
  for (const auto &c : constants) {
    SCOPED_TRACE(c.text);
    const V u = V::fromText(V::fromUnsigned(0, 4, 0), QString::fromLatin1(c.text));
    EXPECT_EQ(u.kind(), c.valid ? V::Unsigned : V::Undefined);
    if (c.valid)
      EXPECT_EQ(u.toRawBits(), c.value);
  }
  EXPECT_EQ(V::fromText(V::fromBool(false), "true").kind(), V::Boolean);
  EXPECT_EQ(V::fromText(V::fromBool(false), "yes").kind(), V::Undefined);
  // Floating text: what strtod reads in the C locale, the whole text.
  const char *floats[] = {"2.5", "-1e-3", "1e400x", "1,5", "two", "", ".", "3.", "0x1p4", "12", "1e", " 1"};
  for (const char *text : floats) {
    SCOPED_TRACE(text);
    char *end = nullptr;
    const double reference = std::strtod(text, &end);
    // strtod skips leading blanks, so " 1" would pass the end check and has to be refused
    // separately. Unlike the integer check, this one does not look at errno.
    const bool valid = *text && end && *end == 0 && !std::isspace(static_cast<unsigned char>(*text));
    const V d = V::fromText(V::fromDouble(8, 0), QString::fromLatin1(text));
    EXPECT_EQ(d.kind(), valid ? V::Floating : V::Undefined);
    if (valid)
      EXPECT_DOUBLE_EQ(d.toDouble(), reference);
  }
}

TEST(ExpressionValueTest, MarkersAreSharedAndResolvedInOperations)
{
  // Declared before the values that refer to it, so that it is destroyed after them.
  ConstantMarker marker(V::fromSigned(40, 4));
  V a = V::fromVarInfo(&marker);
  {
    // The copies end with this block, and a must still find its marker afterwards.
    V copy = a;
    V assigned;
    assigned = copy;
    assigned = assigned;  // self-assignment keeps the holder
    EXPECT_EQ(assigned.varInfo(), &marker);
  }
  EXPECT_EQ(a.varInfo(), &marker);
  EXPECT_EQ(a.kind(), V::Marker);
  // A marker is replaced by its value on either side of an operation: 40 + 2 on the left here, 39
  // < 40 on the right below.
  EXPECT_EQ(a.add(V::fromSigned(2)).toInt64(), 42);
  EXPECT_TRUE(V::fromSigned(39).less(a).boolValue());
  EXPECT_EQ(a.negate().toInt64(), -40);
  EXPECT_EQ(a.toText(), QStringLiteral("0x00000000"));  // the marker's location text
  // equals does not resolve markers. It accepts two references to the same marker and refuses the
  // plain number 40, although the marker's value is just that.
  EXPECT_TRUE(a.equals(V::fromVarInfo(&marker)));
  EXPECT_FALSE(a.equals(V::fromSigned(40, 4)));
  V resolved = a;
  // Resolving changes the value in place: it takes the kind of the marker's value and drops its
  // reference. It is done on a copy, so a stays a marker.
  resolved.resolveMarker();
  EXPECT_EQ(resolved.kind(), V::Signed);
  EXPECT_EQ(resolved.varInfo(), nullptr);
}

TEST(ExpressionValueTest, Equality)
{
  // equals is stricter than the expression operator equal: kind and size must match as well, so an
  // int 1 differs from a long long 1 and from an unsigned 1.
  EXPECT_TRUE(V::fromSigned(1, 4).equals(V::fromSigned(1, 4)));
  EXPECT_FALSE(V::fromSigned(1, 4).equals(V::fromSigned(1, 8)));
  EXPECT_FALSE(V::fromSigned(1, 4).equals(V::fromUnsigned(1, 4)));
  EXPECT_TRUE(V::fromDouble(8, 0.5).equals(V::fromDouble(8, 0.5)));
  EXPECT_FALSE(V::fromDouble(8, 0.5).equals(V::fromDouble(4, 0.5)));
  EXPECT_TRUE(V().equals(V::undefinedValue()));
  // Strings are the exception: sizes 0 and 5 do not matter as long as the text is the same.
  EXPECT_TRUE(V::fromString(QStringLiteral("a"), 0).equals(V::fromString(QStringLiteral("a"), 5)));
}

}  // namespace
