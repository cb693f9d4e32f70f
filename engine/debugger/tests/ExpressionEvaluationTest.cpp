/*
 * Runs debugger expressions from text to value and checks the results, the bytes changed in the
 * target, and the message and position of failures. The EvaluationTest cases use a FakeTarget,
 * which is the parser and also holds the symbols, memory and registers that an expression reads
 * and writes. The SimpleEvaluationTest cases use a SimpleExpressionParser, which resolves no
 * names, so they cover literals, conversions and error reporting. A text is either parsed and its
 * tree then evaluated, or given to the parser's own evaluate call, which also refuses trailing
 * text. Where many texts share one check, a table of cases drives a loop.
 */
#include "Expression.h"
#include "FakeTarget.h"
#include "ParserException.h"
#include "SimpleExpressionParser.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Parsing and evaluation share one try block, so a message from either stage comes back in the
// same way. The results in angle brackets keep a null tree apart from an expression that ran to
// its end, and a table may expect "<no exception>" as an outcome.
QString failureOf(ExpressionParser &parser, const char *text)
{
  try {
    std::unique_ptr<Expression> tree(parser.parse(QString::fromLatin1(text)));
    if (!tree)
      return QStringLiteral("<no tree>");
    tree->evaluate();
  } catch (const ParserException &e) {
    return e.message();
  }
  return QStringLiteral("<no exception>");
}

ExpressionValue evaluate(ExpressionParser &parser, const char *text)
{
  // The unique_ptr frees the tree on return and also when evaluate throws. The parser gives no
  // tree for an empty text and there is no check for that here, so callers must pass a text that
  // holds an expression. A ParserException goes on to the caller.
  std::unique_ptr<Expression> tree(parser.parse(QString::fromLatin1(text)));
  return tree->evaluate();
}

// A target with an int, a short, an unsigned char, an array, a structure
// with bit fields, a 16-bit variable in space 2 and register r1.
class EvaluationTest : public ::testing::Test
{
protected:
  // GoogleTest builds a new fixture and runs this before each test, so what one test writes is not
  // seen by the next. The numbers expected in the tables follow from the values set here; changing
  // one means reworking the rows that use it.
  void SetUp() override
  {
    target.addVariable(QStringLiteral("i"), DebugMarkerType::Space0, 0x1000, 4);
    target.poke(0, 0x1000, uint32_t(-5), 4);
    target.addVariable(QStringLiteral("s"), DebugMarkerType::Space0, 0x1004, 2);
    // 0x7FFF is the largest value of a signed 16-bit variable, so s + 1 tells a 4-byte sum, 32768,
    // from one that wraps to -32768.
    target.poke(0, 0x1004, 0x7FFF, 2);
    // The last argument makes the variable unsigned. The byte 0xC8 then reads as 200, where a
    // signed byte would read as -56.
    target.addVariable(QStringLiteral("uc"), DebugMarkerType::Space0, 0x1006, 1, false);
    target.poke(0, 0x1006, 200, 1);
    FakeVariable *array = target.addVariable(QStringLiteral("arr"), DebugMarkerType::Space0, 0x1100, 16);
    array->shape = FakeVariable::Array;
    array->elementSize = 4;
    // The elements lie 4 bytes apart and hold 10, 20, 30 and 40, so arr[2] is the 30 at 0x1108.
    for (int k = 0; k < 4; ++k)
      target.poke(0, 0x1100 + 4 * k, 10 * (k + 1), 4);
    target.addVariable(QStringLiteral("k"), DebugMarkerType::Space0, 0x1010, 4);
    target.poke(0, 0x1010, 2, 4);
    // struct { unsigned a : 4; int b : 12; unsigned c : 16; } flags;  (MSB-first bit offsets)
    FakeVariable *flags = target.addVariable(QStringLiteral("flags"), DebugMarkerType::Space0, 0x1200, 4);
    flags->shape = FakeVariable::Struct;
    // Adds a bit field to flags. The structure's member map takes a plain pointer, and the
    // fixture's fields vector owns the object. Each field is given address 0 and 4 bytes, as all
    // of them lie in the one word at the start of the structure.
    auto field = [&](const char *name, int bitOffset, int bitSize, bool isSigned) {
      auto *m = new FakeVariable(&target, DebugMarkerType::Space0, 0, 4, isSigned);
      m->setBitOffset(bitOffset);
      m->setBitSize(bitSize);
      fields.emplace_back(m);
      flags->members.insert(QString::fromLatin1(name), m);
    };
    // Offsets count from the top bit of the 32-bit word, so a field's lowest bit is 32 - offset -
    // size. For b that is 32 - 16 - 12 = 4, which puts it in bits 4 to 15; a takes bits 0 to 3 and
    // c the upper half.
    field("a", 28, 4, false);
    field("b", 16, 12, true);
    field("c", 0, 16, false);
    target.poke(0, 0x1200, 0xBEEF0FF5u, 4);  // a = 5, b = 0x0FF (255), c = 0xBEEF
    // Space 0 has nothing stored at address 0x10, so an access that used the wrong space would not
    // find 0x1234 (4660).
    target.addVariable(QStringLiteral("far"), DebugMarkerType::Space2, 0x10, 2, false);
    target.poke(2, 0x10, 0x1234, 2);
    target.setRegisterValue(1, 0xCAFE);
    // This variable is there to be called. The expected results fit 1000 for each argument plus
    // the sum of the arguments: f(1, 2, 3) is 3000 + 6, and f(i, -1) is 2000 - 5 - 1 = 1994.
    target.addVariable(QStringLiteral("f"), DebugMarkerType::Space0, 0x2000, 4);
    // struct { int : 20; int d : 12; } neg;  d = -3
    FakeVariable *neg = target.addVariable(QStringLiteral("neg"), DebugMarkerType::Space0, 0x1300, 4);
    neg->shape = FakeVariable::Struct;
    auto *d = new FakeVariable(&target, DebugMarkerType::Space0, 0, 4, true);
    // Offset 20 and 12 bits put d in bits 0 to 11, which hold 0xFFD. Sign-extended from 12 bits
    // this is 0xFFD - 0x1000 = -3.
    d->setBitOffset(20);
    d->setBitSize(12);
    fields.emplace_back(d);
    neg->members.insert(QStringLiteral("d"), d);
    target.poke(0, 0x1300, 0xFFFFFFFDu, 4);
  }

  FakeTarget target;
  // Owns the bit fields made in SetUp. Members are destroyed in reverse order of declaration, so
  // these go first, while the target they were built with still exists; keep this vector declared
  // after target.
  std::vector<std::unique_ptr<FakeVariable>> fields;
};

TEST_F(EvaluationTest, VariablesResolveInOperations)
{
  // Values in decimal: signed ones as numbers, unsigned ones as their bits.
  struct Case {
    const char *text;
    // Some values worked out: 200 << 24 is 0xC8000000, which as a signed 32-bit number is
    // 3355443200 - 4294967296 = -939524096. &arr[1] is 0x1100 + 4 = 4356, and (char)300 keeps the
    // low byte, 300 - 256 = 44. Division truncates toward zero, so -5 / 2 is -2, while -5 >> 1
    // rounds down to -3.
    const char *value;
  } cases[] = {
    {"i", "-5"},
    {"i + 10", "5"},
    {"s + 1", "32768"},   // a short is promoted to int, as C and gdb do
    {"uc * 2", "400"},    // so is an unsigned char
    {"-uc", "-200"},
    {"~uc", "-201"},
    {"uc << 24", "-939524096"},  // an int's 32 bits
    {"2 * uc", "400"},    // an unsigned char keeps its value on the right
    {"-1 < uc", "true"},
    {"arr[2]", "30"},
    {"arr[k]", "30"},
    {"arr[k + 1] - arr[0]", "30"},
    {"*arr", "10"},
    {"flags.a", "5"},
    {"flags.b", "255"},
    {"flags.c", "48879"},
    {"flags.a + flags.c", "48884"},
    {"far", "4660"},
    {"@r1", "51966"},
    {"sizeof i", "4"},
    {"sizeof(short)", "2"},
    {"sizeof(arr)", "16"},
    {"&arr[1]", "4356"},
    {"(char)300", "44"},
    {"(unsigned char)-1", "255"},
    {"f(1, 2, 3)", "3006"},
    {"f(i - 1)", "994"},
    {"f(i -1)", "994"},
    {"f(i, -1)", "1994"},
    // A negative variable on the left of an operation is the number it
    // holds, not its bits read as a larger number.
    {"i < 0", "true"},
    {"i == -5", "true"},
    {"i >= -5 && i <= -5", "true"},
    {"i / 2", "-2"},
    {"i % 3", "-2"},
    {"i >> 1", "-3"},
    {"i < uc", "true"},
    {"i < 1.5", "true"},
    {"-i", "5"},
    {"neg.d", "-3"},
    {"neg.d + 0", "-3"},
    {"neg.d < 0", "true"},
    {"neg.d * 2", "-6"},
    {"uc + 100 > 255", "true"},  // an unsigned char grows as in C
  };
  for (const Case &c : cases) {
    ExpressionValue v = evaluate(target, c.text);
    // A bare name such as i evaluates to a marker, a reference to a place in the target, and its
    // value has to be read before it can be printed.
    v.resolveMarker();
    EXPECT_EQ(v.toText(10), QString::fromLatin1(c.value)) << c.text;
  }
  ExpressionValue promoted = evaluate(target, "s + 1");
  // The payload alone would also fit a 2-byte result read as unsigned, so the size is checked too.
  EXPECT_EQ(promoted.payload(), 0x8000u);
  EXPECT_EQ(promoted.size(), 4);
}

// An operand that && or || does not evaluate must still name only known
// symbols, as C requires of it; it is not evaluated otherwise.
TEST_F(EvaluationTest, UnknownNamesInSkippedOperandsAreErrors)
{
  struct Case {
    const char *text;
    const char *failure;  // "" when it evaluates
    // Positions count characters from 0. In "0 && nosuch" the name starts at 5, and in "0 &&
    // @nosuch" the 5 is the @ sign. For a call on a constant it is the opening parenthesis, 6 in
    // "0 && 2(i)".
    int position;         // where the failure points
  } cases[] = {
    {"0 && nosuch", "nosuch symbol not found", 5},
    {"1 || nosuch", "nosuch symbol not found", 5},
    {"(i > 0) && nosuch + 1", "nosuch symbol not found", 11},
    {"0 && f(1, nosuch)", "nosuch symbol not found", 10},
    {"0 && arr[nosuch]", "nosuch symbol not found", 9},
    {"0 && -(char)nosuch", "nosuch symbol not found", 12},
    {"0 && sizeof nosuch", "nosuch symbol not found", 12},
    {"0 && &nosuch", "nosuch symbol not found", 6},
    {"0 && @nosuch", "unknown register", 5},
    {"0 && ns::nosuch", "ns::nosuch symbol not found", 5},
    {"0 && nosuch.m", "nosuch symbol not found", 5},
    {"(1 || nosuch) + 1", "nosuch symbol not found", 6},
    {"0 && (1 || nosuch)", "nosuch symbol not found", 11},
    // Known names are looked up and nothing is evaluated: no division, no
    // read, no call, no assignment.
    {"0 && i / 0", "", 0},
    {"1 || arr[k] % 0", "", 0},
    {"0 && f(i)", "", 0},
    {"0 && (i = 7)", "", 0},
    // A constant is no function, called or not.
    {"1 || 1.5(0)", "called object is not a function", 8},
    {"0 && 2(i)", "called object is not a function", 6},
    {"0 && @r1", "", 0},
    // A member is known only from its structure's type.
    {"0 && flags.nosuch", "", 0},
  };
  for (const Case &c : cases) {
    // Adds the expression to each failure reported in this round of the loop, as the checks below
    // do not print it themselves.
    SCOPED_TRACE(c.text);
    try {
      ExpressionValue v = evaluate(target, c.text);
      // Reached only when nothing was thrown, so a row that expects a failure text fails here and
      // shows the value it got instead.
      EXPECT_STREQ(c.failure, "") << "evaluated to " << v.toText(10).toStdString();
    } catch (const ParserException &e) {
      EXPECT_EQ(e.message().toStdString(), c.failure);
      EXPECT_EQ(e.position(), c.position);
    }
  }
  // Nothing of a skipped operand ran: i still holds -5.
  ExpressionValue i = evaluate(target, "i");
  // The row with (i = 7) is the one that would change this value if the skipped side were run.
  i.resolveMarker();
  EXPECT_EQ(i.toInt64(), -5);
}

TEST_F(EvaluationTest, AssignmentsWriteTheTarget)
{
  // The steps build on each other and their order matters: i goes 42, 50, 51, 50, so arr[3] = i *
  // 2 stores 100, and arr[1] then copies that 100. Most steps check the value of the expression
  // and then the bytes in the target, since either could be right without the other.
  EXPECT_EQ(evaluate(target, "i = 42").toInt64(), 42);
  EXPECT_EQ(target.peek(0, 0x1000, 4), 42u);
  EXPECT_EQ(evaluate(target, "i += 8").toInt64(), 50);
  EXPECT_EQ(evaluate(target, "i++").toInt64(), 51);  // the new value, as for ++i
  EXPECT_EQ(evaluate(target, "--i").toInt64(), 50);
  EXPECT_EQ(evaluate(target, "arr[3] = i * 2").toInt64(), 100);
  EXPECT_EQ(target.peek(0, 0x110C, 4), 100u);
  EXPECT_EQ(evaluate(target, "arr[1] = arr[3]").toInt64(), 100);  // a marker on the right is read
  // Twelve one bits are -1 for the signed field b, and the word goes from 0xBEEF0FF5 to
  // 0xBEEFFFF5.
  EXPECT_EQ(evaluate(target, "flags.b = -1").toInt64(), -1);
  EXPECT_EQ(target.peek(0, 0x1200, 4), 0xBEEFFFF5u);  // only the 12 bits of b changed
  // The result is the value as stored, not the one assigned: 0x3F cut to the 4 bits of a is 0xF.
  EXPECT_EQ(evaluate(target, "flags.a = 0x3F").toRawBits(), 0xFu);
  EXPECT_EQ(target.peek(0, 0x1200, 4), 0xBEEFFFFFu);
  EXPECT_EQ(evaluate(target, "@r1 = 7").toInt64(), 7);
  EXPECT_EQ(target.registerValue(1), 7u);
  // Five hex digits do not fit the 2-byte variable, so the top one is dropped from the memory and
  // from the result.
  EXPECT_EQ(evaluate(target, "far = 0xFFFF1").toRawBits(), 0xFFF1u);
  EXPECT_EQ(target.peek(2, 0x10, 2), 0xFFF1u);
  EXPECT_EQ(target.peek(0, 0x10, 2), 0u);  // another space is untouched
}

TEST_F(EvaluationTest, EvaluationFailures)
{
  struct Case {
    const char *text;
    // The texts parse, and the failure comes from evaluating them. Without parentheses sizeof
    // takes all of i + 1 as its operand, which is a computed value and no variable, hence the
    // constant message. i[0] fails because i is a plain int, neither array nor pointer.
    const char *message;
  } cases[] = {
    {"nothere + 1", "nothere symbol not found"},
    {"1 = 2", "bad expression type"},
    {"5[1]", "bad expression type"},
    {"5.x", "bad expression type"},
    {"arr[1.5]", "bad index type"},
    {"arr[\"a\"]", "bad index type"},
    {"&5", "cannot take address of a constant"},
    {"sizeof 5", "cannot determine sizeof of a constant"},
    {"sizeof i + 1", "cannot determine sizeof of a constant"},
    {"(1 + 2)(3)", "called object is not a function"},
    {"i / 0", "divide by zero"},
    {"flags.zz", "no member zz"},
    {"i[0]", "cannot dereference"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(failureOf(target, c.text), QString::fromLatin1(c.message)) << c.text;
  // A failed assignment leaves the tree and the target as they were.
  EXPECT_EQ(target.peek(0, 0x1000, 4), uint32_t(-5));
}

TEST(SimpleEvaluationTest, SymbolOperationsFail)
{
  // This parser has no symbols, registers or types behind it, so each row that needs one fails
  // with its own message. The rows expecting "<no exception>" show that pure arithmetic still
  // works and that a skipped division by zero is not carried out.
  SimpleExpressionParser parser;
  struct Case {
    const char *text;
    // A leading :: is not part of the name in the message, while inner ones are kept: ::g reports
    // g, but a::b reports a::b.
    const char *message;
  } cases[] = {
    {"x", "x symbol not found"},
    {"a::b", "a::b symbol not found"},
    {"::g", "g symbol not found"},
    {"@r0", "unknown register"},
    {"1 = 2", "bad expression type"},
    {"x = 2", "x symbol not found"},
    {"(int)1", "cannot cast"},
    {"sizeof(int)", "sizeof(typename) not implemented"},
    {"addressof(\"a.c\", 3)", "addressof not implemented"},
    {"5[1]", "bad expression type"},
    {"&5", "cannot take address of a constant"},
    {"1 / 0", "divide by zero"},
    {"\"a\" / 2", "unsupported binary numeric operation"},
    {"1.5 < 2.0", "unsupported comparison operation"},
    {"1 << 0x2u", "<no exception>"},
    // Names are looked up where && and || skip the evaluation, too.
    {"0 && x", "x symbol not found"},
    {"1 || @r0", "unknown register"},
    {"0 && 1 / 0", "<no exception>"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(failureOf(parser, c.text), QString::fromLatin1(c.message)) << c.text;
}

TEST(SimpleEvaluationTest, ValuesOfLiteralExpressions)
{
  SimpleExpressionParser parser;
  struct Case {
    const char *text;
    // One of the ExpressionValue kinds, or -1 for a text that must throw. It is an int so that it
    // can hold the -1 as well.
    int kind;
    // Integers print with 16 digits whatever their size in the text. Mixed operands turn unsigned
    // as in C: in -7 % 3ULL the -7 becomes 2^64 - 7, which 3 divides evenly, so the result is 0
    // where signed arithmetic would give -1. A shift keeps the kind of its left side, so -8 >> 1u
    // stays signed and is -4.
    const char *hex;  // the value in radix 16
  } cases[] = {
    {"0x20000000 + 0x400", ExpressionValue::Signed, "0x0000000020000400"},
    // A literal of 2^63 and above, or with a U suffix, is unsigned.
    {"0xFFFFFFFFFFFFFFFF", ExpressionValue::Unsigned, "0xffffffffffffffff"},
    {"0x7FFFFFFFFFFFFFFF", ExpressionValue::Signed, "0x7fffffffffffffff"},
    {"1u", ExpressionValue::Unsigned, "0x0000000000000001"},
    {"0xFFFFFFFFFFFFFFFF / 2", ExpressionValue::Unsigned, "0x7fffffffffffffff"},
    {"0x8000000000000000 > 0", ExpressionValue::Boolean, "true"},
    {"-1 < 0U", ExpressionValue::Boolean, "false"},
    {"-1 < 0", ExpressionValue::Boolean, "true"},
    {"18446744073709551615ULL / 3ULL", ExpressionValue::Unsigned, "0x5555555555555555"},
    {"1 - 2ull", ExpressionValue::Unsigned, "0xffffffffffffffff"},
    {"-8 >> 1u", ExpressionValue::Signed, "0xfffffffffffffffc"},
    {"0xFFFFFFFFFFFFFFFFu >> 60", ExpressionValue::Unsigned, "0x000000000000000f"},
    {"-7 % 3ULL", ExpressionValue::Unsigned, "0x0000000000000000"},
    {"(0 - 1ULL) & -1", ExpressionValue::Unsigned, "0xffffffffffffffff"},
    // The spellings of C: either order and case of the suffixes, 0X and 0B.
    {"1lu + 1uLL + 1LLU + 1Ul + 1llu", ExpressionValue::Unsigned, "0x0000000000000005"},
    {"0B11 + 0X10 + 0b1", ExpressionValue::Signed, "0x0000000000000014"},
    {"0b1u", ExpressionValue::Unsigned, "0x0000000000000001"},
    {"10L + 10ll + 10LL", ExpressionValue::Signed, "0x000000000000001e"},
    {"1 << 31", ExpressionValue::Signed, "0x0000000080000000"},
    {"-1 >> 4", ExpressionValue::Signed, "0xffffffffffffffff"},
    {"0b1010 | 0x5", ExpressionValue::Signed, "0x000000000000000f"},
    {"010 * 2", ExpressionValue::Signed, "0x0000000000000010"},
    {"1 < 1.5", ExpressionValue::Boolean, "true"},
    {"2 < 1.5", ExpressionValue::Boolean, "false"},
    {"3 == 3 && 2", ExpressionValue::Boolean, "true"},
    {"!0", ExpressionValue::Boolean, "true"},
    // A floating operand of && and || is true when it is not 0.0.
    {"(1 < 2) && 0.5", ExpressionValue::Boolean, "true"},
    {"(1 < 2) && 0.0", ExpressionValue::Boolean, "false"},
    {"(1 > 2) || 0.25", ExpressionValue::Boolean, "true"},
    {"(1 < 2) == 1.0", ExpressionValue::Boolean, "true"},
    {"(1 < 2) < 0.5", ExpressionValue::Boolean, "false"},
    {"\"ab\"", ExpressionValue::String, "ab"},
    {"\"ab\" == \"ab\"", ExpressionValue::Boolean, "true"},
    {"1 ? 2 : 3", -1, ""},
  };
  for (const Case &c : cases) {
    // Such a row has no value to compare, so it must skip the checks below.
    if (c.kind < 0) {
      EXPECT_THROW(parser.evaluate(QString::fromLatin1(c.text)), ParserException);
      continue;
    }
    ExpressionValue v = parser.evaluate(QString::fromLatin1(c.text));
    EXPECT_EQ(v.kind(), c.kind) << c.text;
    EXPECT_EQ(v.toText(16), QString::fromLatin1(c.hex)) << c.text;
  }
  EXPECT_DOUBLE_EQ(parser.evaluate(QStringLiteral("1.5 * 4")).toDouble(), 6.0);
  // An empty text is no error for evaluate; it gives an undefined value instead of throwing.
  EXPECT_EQ(parser.evaluate(QString()).kind(), ExpressionValue::Undefined);
}

// A boolean is the int 0 or 1 wherever C takes one, and && and || test the
// whole value of each side and evaluate the right side only when needed.
TEST(SimpleEvaluationTest, BooleansAreZeroOrOneAsInC)
{
  SimpleExpressionParser parser;
  struct Case {
    const char *text;
    // The value 256 has a zero low byte and 0x100000000 has zero low 32 bits, so a test of only
    // part of the operand would take them for false. In arithmetic a comparison counts as 1:
    // ~(1<2) is -2 and (1<2) ^ 3 is 2.
    long long value;
  } cases[] = {
    {"(1<2) && 256", 1},        {"(2<1) || 256", 1},      {"256 && (1<2)", 1},     {"(1<2) == 2", 0},
    {"(1<2) < 2", 1},           {"(1<2) / 256", 0},       {"(1<2) % 256", 1},      {"(1<2) + (1<2)", 2},
    {"(1<2) - 2", -1},          {"(1<2) * 300", 300},     {"1 << (2>1)", 2},       {"(2>1) << 3", 8},
    {"256 >> (2>1)", 128},      {"~(1<2)", -2},           {"(1<2) ^ 3", 2},        {"(1<2) & 0x100", 0},
    {"(1<2) | 0x100", 0x101},   {"(1<2) & (2<3)", 1},     {"(1<2) != 0x100", 1},   {"0x100 == (1<2)", 0},
    {"0 && (1/0)", 0},          {"1 || (1%0)", 1},        {"(2<1) && (1/0)", 0},   {"(1<2) || (1%0)", 1},
    {"0x100000000 && 1", 1},    {"1 && 0x100000000", 1},  {"0 || 0x100000000", 1}, {"(1 && 0) || (1/1)", 1},
    // A comparison's int takes the usual conversions beside a 64-bit
    // operand (values from gcc).
    {"((1<2)+(1<2)) + 4294967296", 4294967298LL},       {"((1<2)-(2<3)) - 4294967296", -4294967296LL},
    {"((1<2)|(1<2)) * 4294967296", 4294967296LL},       {"((1<2)+(1<2)) * 2147483648", 4294967296LL},
    {"4294967296 - ((1<2)+(1<2))", 4294967294LL},       {"(((1<2)+(1<2)) << 31) > 0", 1},
  };
  for (const Case &c : cases) {
    long long value = 0;
    try {
      ExpressionValue v = parser.evaluate(QString::fromLatin1(c.text));
      // The rows mix results of boolean and integer kind. Booleans are mapped to 0 or 1 first so
      // that one column can hold both.
      value = v.kind() == ExpressionValue::Boolean ? (v.boolValue() ? 1 : 0) : v.toInt64();
    } catch (const ParserException &e) {
      // Records the failure and goes on, so one throwing row does not hide the results of the rows
      // after it.
      ADD_FAILURE() << c.text << ": " << e.detailedText().toStdString();
      continue;
    }
    EXPECT_EQ(value, c.value) << c.text;
  }
  // The right side still counts when it decides the result.
  EXPECT_THROW(parser.evaluate(QStringLiteral("1 && (1/0)")), ParserException);
  EXPECT_THROW(parser.evaluate(QStringLiteral("0 || (1%0)")), ParserException);
  // The two comparisons count as 1 and 0, which makes this a division by zero.
  EXPECT_THROW(parser.evaluate(QStringLiteral("(1<2) / (2<1)")), ParserException);
  // Starts as false, so the check below passes only if the call sets the flag.
  bool ok = false;
  EXPECT_TRUE(parser.evaluateCondition(QStringLiteral("(1<2) && 256"), &ok));
  EXPECT_TRUE(ok);
}

TEST(SimpleEvaluationTest, EvaluationErrorsCarryTheText)
{
  SimpleExpressionParser parser;
  try {
    parser.evaluate(QStringLiteral("4 / (2 - 2)"));
    // FAIL() returns from the test function, so if this text evaluated, the blocks below would not
    // run.
    FAIL();
  } catch (const ParserException &e) {
    EXPECT_EQ(e.message(), QStringLiteral("divide by zero"));
    EXPECT_EQ(e.expression(), QStringLiteral("4 / (2 - 2)"));
    // Position 2 is the division sign: the error belongs to the operator that failed, not to the
    // (2 - 2) that produced the zero.
    EXPECT_EQ(e.detailedText(), QStringLiteral("divide by zero at position 2 in '4 / (2 - 2)'"));
  }
  try {
    parser.evaluate(QStringLiteral("0x1000 0x20"));
    FAIL();
  } catch (const ParserException &e) {
    EXPECT_EQ(e.message(), QStringLiteral("unexpected text after expression"));
    // The first number and the space take positions 0 to 6, so 7 is the start of the second
    // number. A plain parse call accepts such a text and stops after the first expression.
    EXPECT_EQ(e.position(), 7);
  }
  try {
    parser.evaluate(QStringLiteral("(1 +"));
    FAIL();
  } catch (const HException &e) {  // the engine's failures are HExceptions too
    EXPECT_STREQ(e.text(), "expression expected");
  }
}

TEST(SimpleEvaluationTest, EvaluationErrorsPointAtTheFailingNode)
{
  SimpleExpressionParser parser;
  struct Case {
    const char *text;
    const char *message;
    // A failing binary operation is reported at its operator, so the / in "1 + 2 / 0" gives 6,
    // even though the whole sum starts at 0. An unknown name or register is reported at its first
    // character, and an index at its opening bracket.
    int position;
  } cases[] = {
    {"1 + 2 / 0", "divide by zero", 6},
    {"(1 + 2) % (3 - 3) + 4", "divide by zero", 8},
    {"10 + count", "count symbol not found", 5},
    {"1 << 2.0", "integer shift value expected", 2},
    {"-\"s\"", "unsupported unary num operation", 0},
    {"3 + ~1.5", "unsupported unary num operation", 4},
    {"&7", "cannot take address of a constant", 0},
    {"2 * sizeof 7", "cannot determine sizeof of a constant", 4},
    {"5[2]", "bad expression type", 1},
    {"1 + 5 = 2", "bad expression type", 6},
    {"@r0 + 1", "unknown register", 0},
  };
  for (const Case &c : cases) {
    try {
      parser.evaluate(QString::fromLatin1(c.text));
      ADD_FAILURE() << c.text;
    } catch (const ParserException &e) {
      EXPECT_EQ(e.message(), QString::fromLatin1(c.message)) << c.text;
      EXPECT_EQ(e.position(), c.position) << c.text;
      // The exception carries the whole text given to evaluate, not just the failing part, which
      // is what gives the position its meaning.
      EXPECT_EQ(e.expression(), QString::fromLatin1(c.text));
    }
  }
}

TEST_F(EvaluationTest, TargetFailuresPointAtTheFailingNode)
{
  struct Case {
    const char *text;
    // Member access points at the dot, which is character 9 in "i + flags.zz". Indexing points at
    // the bracket, whether the indexed value or the index is at fault.
    int position;
  } cases[] = {{"i + flags.zz", 9}, {"1 + i[0]", 5}, {"arr[1.5] + 1", 3}};
  for (const Case &c : cases) {
    try {
      evaluate(target, c.text);
      ADD_FAILURE() << c.text;
    } catch (const ParserException &e) {
      EXPECT_EQ(e.position(), c.position) << c.text;
    }
  }
}

TEST(SimpleEvaluationTest, OkFlagFamilies)
{
  // The instance is one shared object, so later calls return the same pointer. It also runs every
  // row below, including those that fail, and must give right answers after an error.
  SimpleExpressionParser &parser = *SimpleExpressionParser::instance();
  EXPECT_EQ(&parser, SimpleExpressionParser::instance());
  struct Case {
    const char *text;
    // Only a comparison or other boolean result passes as a boolean; a number such as 0 or -1 is
    // refused.
    bool booleanOk, boolean;
    bool signedOk;
    int64_t signedValue;
    // The integer calls refuse a boolean result, and a negative number comes back as its 64-bit
    // pattern: -2.5 is cut to -2, which is ~0ULL - 1.
    bool integerOk;
    uint64_t integer;
    // A condition takes numbers as well as booleans, but no strings. It tests the value before any
    // cut to a whole number, so 0.25 is true although its integer is 0.
    bool conditionOk, condition;
  } cases[] = {
    {"0x100 + 4", false, false, true, 0x104, true, 0x104, true, true},
    {"-1", false, false, true, -1, true, ~0ULL, true, true},
    {"0", false, false, true, 0, true, 0, true, false},
    {"2 > 1", true, true, false, 0, false, 0, true, true},
    {"2 < 1", true, false, false, 0, false, 0, true, false},
    // A floating result is a whole number, not the bits of the double.
    {"1.9", false, false, true, 1, true, 1, true, true},
    {"1.5 * 1024", false, false, true, 1536, true, 1536, true, true},
    {"-2.5", false, false, true, -2, true, ~0ULL - 1, true, true},
    {"0.25", false, false, true, 0, true, 0, true, true},
    {"\"text\"", false, false, false, 0, false, 0, false, false},
    {"", false, false, false, 0, false, 0, false, false},
    {"1 +", false, false, false, 0, false, 0, false, false},
    {"FOO == 1", false, false, false, 0, false, 0, false, false},
    {"1 / 0", false, false, false, 0, false, 0, false, false},
    {"12 34", false, false, false, 0, false, 0, false, false},
    {"'x'", false, false, false, 0, false, 0, false, false},
  };
  for (const Case &c : cases) {
    QString text = QString::fromLatin1(c.text);
    // The flag starts as the opposite of what is expected, here and before each call below, so a
    // call that leaves it alone fails the check. These calls do not throw: on failure they clear
    // the flag and return false or 0.
    bool ok = !c.booleanOk;
    EXPECT_EQ(parser.evaluateBoolean(text, &ok), c.boolean) << c.text;
    EXPECT_EQ(ok, c.booleanOk) << c.text;
    ok = !c.signedOk;
    EXPECT_EQ(parser.evaluateSigned(text, &ok), c.signedValue) << c.text;
    EXPECT_EQ(ok, c.signedOk) << c.text;
    ok = !c.signedOk;
    // Shares its expected columns with evaluateSigned, so the two must agree on every row.
    EXPECT_EQ(parser.evaluateSignedInteger(text, &ok), c.signedValue) << c.text;
    EXPECT_EQ(ok, c.signedOk) << c.text;
    ok = !c.integerOk;
    EXPECT_EQ(parser.evaluateInteger(text, &ok), c.integer) << c.text;
    EXPECT_EQ(ok, c.integerOk) << c.text;
    ok = !c.conditionOk;
    EXPECT_EQ(parser.evaluateCondition(text, &ok), c.condition) << c.text;
    EXPECT_EQ(ok, c.conditionOk) << c.text;
  }
  // The ok flag may be left out.
  EXPECT_EQ(parser.evaluateInteger(QStringLiteral("7")), 7u);
}

}  // namespace
