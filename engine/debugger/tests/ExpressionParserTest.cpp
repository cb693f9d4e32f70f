/*
 * Checks what the parser makes of a text before anything is evaluated: the shape of the tree, the
 * message and position of syntax errors, and the bounds on nesting, length and type names. Trees
 * are compared through their text form, which shows the grouping and the kind of each operation. A
 * FakeTarget supplies the type names where casts matter, and a SimpleExpressionParser serves where
 * they do not. The last test covers binding names to values and copying trees.
 */
#include "BaseType.h"
#include "CastExpression.h"
#include "Expression.h"
#include "FakeTarget.h"
#include "ParserException.h"
#include "SimpleExpressionParser.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

QString treeText(ExpressionParser &parser, const char *text)
{
  std::unique_ptr<Expression> tree(parser.parse(QString::fromLatin1(text)));
  return tree ? tree->text() : QStringLiteral("<none>");
}

TEST(ExpressionParserTest, TreesFollowPrecedenceAndAssociativity)
{
  FakeTarget parser;
  // These names decide whether a parenthesis is a cast: (u32)x is one, while (nothere)(1) is read
  // as a call. They must be spelled as the parser puts them together, with a space between closing
  // angle brackets and after a comma, so (Map<int,char>)v is found as "Map<int, char>".
  parser.typeNames = {QStringLiteral("u32"), QStringLiteral("struct point"), QStringLiteral("std::vector<int>"),
                      QStringLiteral("Foo<Bar<int> >"), QStringLiteral("Map<int, char>"),
                      QStringLiteral("ns::Node *")};
  struct Case {
    const char *text;
    // Some forms are rewritten while parsing: x += 1 and ++x both become an assignment of x + 1,
    // *p becomes p[0], and a unary plus leaves no node. In "sizeof x + 1" the operand is the whole
    // sum, but in "sizeof(x) * 2" it is x alone. Text after a complete expression is left unread,
    // so "1 2" gives just 0x1.
    const char *tree;
  } cases[] = {
    {"1 + 2", "(0x1PlusExpression0x2)"},
    {"1 + 2 * 3", "(0x1PlusExpression(0x2MultiplyExpression0x3))"},
    {"1 - 2 - 3", "((0x1MinusExpression0x2)MinusExpression0x3)"},
    {"1 << 2 < 3 == 4 & 5 ^ 6 | 7 && 8 || 9",
     "((((((((0x1LshiftExpression0x2)LtExpression0x3)EqExpression0x4)BitAndExpression0x5)BitXorExpression0x6)"
     "BitOrExpression0x7)LogicalAndExpression0x8)LogicalOrExpression0x9)"},
    {"a = b = c", "((a=b)=c)"},
    {"x += 1", "(x=(xPlusExpression0x1))"},
    {"x <<= 2", "(x=(xLshiftExpression0x2))"},
    {"x |= 2", "(x=(xBitOrExpression0x2))"},
    {"++x", "(x=(xPlusExpression0x1))"},
    {"x--", "(x=(xMinusExpression0x1))"},
    {"-~!x", "NegateExpression(BitNotExpression(LogicalNotExpression(x)))"},
    {"+5", "0x5"},
    {"*p", "p[0x0]"},
    {"&a[2]", "&a[0x2]"},
    {"s.a->b", "((s.a).b)"},
    {"a::b::c", "Identifier(a::b::c)"},
    {"::g", "Identifier(g)"},
    {"s.n::m", "(s.Identifier(n::m))"},
    {"@r0 + 1", "(Identifier(r0)PlusExpression0x1)"},
    {"f(a, b)", "f(ab)"},
    {"f(a b)", "f(ab)"},
    {"f(a-b)", "f((aMinusExpressionb))"},
    {"f()", "f()"},
    {"(u32)x + 1", "(((u32)x)PlusExpression0x1)"},
    {"(unsigned)x", "((unsigned int)x)"},
    {"(unsigned long long)x", "((unsigned long long)x)"},
    {"(long)x", "((long)x)"},
    {"(long int)x", "((int)x)"},
    {"(const volatile char *)p", "((char*)p)"},
    {"(signed short[4])p", "((short[0x4])p)"},
    {"(struct point *)p", "((struct point*)p)"},
    {"(std::vector<int>)v", "((std::vector<int>)v)"},
    {"(Foo<Bar<int>>)v", "((Foo<Bar<int> >)v)"},
    {"(Foo<Bar<int> >)v", "((Foo<Bar<int> >)v)"},
    {"(Map<int,char>)v", "((Map<int, char>)v)"},
    {"(nothere)(1)", "nothere(0x1)"},
    {"(struct { int a; char b : 3; u32 c; })x", "((int a;char b:3;u32 c;)x)"},
    {"(struct {})x", "(()x)"},
    {"(register 32 EN 0 1 MODE 1 2;) r", "((32 EN 0 1 MODE 1 2)r)"},
    {"(register 8 \"A B\" 7 1;) r", "((8 \"A B\" 7 1)r)"},
    {"(x)", "x"},
    {"(x + 1)", "(xPlusExpression0x1)"},
    {"sizeof x + 1", "sizeof (xPlusExpression0x1)"},
    {"sizeof(int)", "sizeof(int)"},
    {"sizeof(u32 *)", "sizeof(u32*)"},
    {"sizeof(x) * 2", "(sizeof xMultiplyExpression0x2)"},
    {"addressof(\"main.c\", 12)", "addressof(\"main.c\", 12)"},
    {"0x10 + 0b11 + 010", "((0x10PlusExpression0x3)PlusExpression0x8)"},
    {"1.5", "0x3ff8000000000000"},
    {"\"ab\"", "0x0"},
    {"1 2", "0x1"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(treeText(parser, c.text), QString::fromLatin1(c.tree)) << c.text;
}

TEST(ExpressionParserTest, SyntaxErrorsNameTheMessageTextAndPosition)
{
  FakeTarget parser;
  parser.typeNames = {QStringLiteral("u32")};
  struct Case {
    const char *text;
    // A compound assignment or ++ uses its target twice, so it needs a copy of it, and a sum or a
    // call cannot be copied. Integers must fit 64 bits: 18446744073709551616 is 2^64, one too
    // many. A leading 0 means octal, so 019 and 08 are refused.
    const char *message;
    // The position is the start of the offending token. When the text ends too early it is the
    // length of the text, 3 for "1 +".
    int position;
  } cases[] = {
    {"a ? b : c", "operator not supported", 2},
    {"a, b", "operator not supported", 1},
    {"a >>> 1", "operator not supported", 2},
    {"a >>>= 1", "operator not supported", 2},
    {"1 +", "expression expected", 3},
    {")", "expression expected", 0},
    {"(1", "')' expected", 2},
    {"a[1", "expected ']'", 3},
    {"a.", "identifier expected", 2},
    {"a.1", "identifier expected", 2},
    {"a::", "identifier expected after '::'", 3},
    {"f(1", "expression expected", 3},
    {"(u32", "')' expected", 4},
    {"(u32[2)x", "']' expected", 6},
    {"(struct nothere)x", "struct type not found", 8},
    {"(struct 5)x", "'{' expected", 8},
    {"(struct { 5 })x", "struct parse error", 10},
    {"(struct { int a })x", "';' expected", 16},
    {"(struct { int a : b; })x", "integer must follow ':'", 18},
    {"(register x)r", "size expected", 10},
    {"(register 8 5;)r", "fieldname expected", 12},
    {"(register 8 A x 1;)r", "bitoffset expected", 14},
    {"(register 8 A 1 x;)r", "bitsize expected", 16},
    {"sizeof(int", "')' expected", 10},
    {"addressof \"x\"", "'(' expected", 10},
    {"addressof(12)", "string expected", 10},
    {"addressof(\"f\" 1)", "',' expected", 14},
    {"addressof(\"f\", x)", "int expected", 15},
    {"addressof(\"f\", 1", "')' expected", 16},
    {"(a + 1) += 2", "cannot duplicate expression", 8},
    {"f(x)++", "cannot duplicate expression", 4},
    {"++(a*b)", "cannot duplicate expression", 7},
    {"1 + 'c'", "unrecognised token: 'c'", 4},
    {"f(1)'", "unrecognised token: '", 4},
    {"f(1, 2)'", "unrecognised token: '", 7},
    {"1 + 99999999999999999999", "bad integer constant", 4},
    {"18446744073709551616", "bad integer constant", 0},
    {"0x10000000000000000", "bad integer constant", 0},
    {"2 * 019", "bad integer constant", 4},
    {"08", "bad integer constant", 0},
    {"1 + 0x", "bad integer constant", 4},
    {"0b", "bad integer constant", 0},
    {"0xU", "bad integer constant", 0},
  };
  for (const Case &c : cases) {
    try {
      std::unique_ptr<Expression> tree(parser.parse(QString::fromLatin1(c.text)));
      // Parsing may also return no tree, so the pointer is tested before its text is printed.
      ADD_FAILURE() << c.text << " parsed as " << (tree ? tree->text().toStdString() : "nothing");
    } catch (const ParserException &e) {
      EXPECT_EQ(e.message(), QString::fromLatin1(c.message)) << c.text;
      EXPECT_EQ(e.position(), c.position) << c.text;
      // Here parse is called directly, so the text and position must already be in the exception
      // when it leaves the parser.
      EXPECT_EQ(e.expression(), QString::fromLatin1(c.text));
      EXPECT_TRUE(e.detailedText().contains(QString::fromLatin1(c.text)));
    }
  }
}

TEST(ExpressionParserTest, StructTagsOfAnyLength)
{
  FakeTarget parser;
  // The tag is looked up with "struct " before it, which adds 7 characters: the three neighbouring
  // lengths make names of 1022, 1023 and 1024.
  for (int length : {1, 1015, 1016, 1017, 5000}) {
    QString tag(length, QLatin1Char('t'));
    parser.typeNames = {QStringLiteral("struct ") + tag};
    std::unique_ptr<Expression> tree(parser.parse(QStringLiteral("(struct ") + tag + QStringLiteral(" *)p")));
    auto *cast = dynamic_cast<CastExpression *>(tree.get());
    // The cast gives null if the top node is no CastExpression. ASSERT_NE then leaves the test
    // before the pointer is used.
    ASSERT_NE(cast, nullptr) << length;
    EXPECT_EQ(cast->type()->text(), QStringLiteral("struct ") + tag + QLatin1Char('*'));
    // A tag that names no type is refused whatever its length.
    parser.typeNames.clear();
    // With the list empty the same tag is unknown, so this shows that the lookup above decided the
    // result and not the form of the text.
    EXPECT_THROW(parser.parse(QStringLiteral("(struct ") + tag + QStringLiteral(")p")), ParserException);
  }
}

TEST(ExpressionParserTest, EmptyTextGivesNoTreeAndEndPositionIsReported)
{
  SimpleExpressionParser parser;
  // A value the parser would not report, so that the 0 below is known to have been written by the
  // call.
  int end = -1;
  EXPECT_EQ(parser.parse(QString(), &end), nullptr);
  EXPECT_EQ(end, 0);
  EXPECT_EQ(parser.parse(QStringLiteral(""), &end), nullptr);
  std::unique_ptr<Expression> tree(parser.parse(QStringLiteral("1 2 3"), &end));
  ASSERT_TRUE(tree);
  EXPECT_EQ(end, 3);  // just after the look-ahead token "2"
  EXPECT_FALSE(parser.atEnd());
  // The parser is used again after stopping early, and atEnd now speaks of this latest parse. The
  // reset frees the tree of the previous one.
  tree.reset(parser.parse(QStringLiteral("4"), &end));
  EXPECT_TRUE(parser.atEnd());
}

TEST(ExpressionParserTest, NestingAndLengthAreBounded)
{
  SimpleExpressionParser parser;
  QString deep = QString(5000, QLatin1Char('(')) + QStringLiteral("1") + QString(5000, QLatin1Char(')'));
  QString negations = QString(5000, QLatin1Char('-')) + QStringLiteral("1");
  QString tilde = QString(100000, QLatin1Char('~')) + QStringLiteral("1");
  QString longSum = QStringLiteral("1");
  // A sum groups to the left, so each +1 puts the tree so far one level deeper. The result is a
  // deep tree although the text has no parentheses.
  for (int i = 0; i < 20000; ++i)
    longSum += QStringLiteral("+1");
  // Type suffixes, struct members and register fields count as nodes too:
  // a type nested 100000 deep would overflow the stack when freed.
  QString pointers = QStringLiteral("(int") + QString(100000, QLatin1Char('*')) + QStringLiteral(")x");
  QString arrays = QStringLiteral("(int") + QStringLiteral("[1]").repeated(20000) + QStringLiteral(")x");
  QString members = QStringLiteral("(struct {") + QStringLiteral("int a; ").repeated(20000) + QStringLiteral("})x");
  QString fields = QStringLiteral("(register 8 ") + QStringLiteral("A 1 1 ").repeated(20000) + QStringLiteral(";)x");
  for (const QString &text : {deep, negations, tilde, longSum, pointers, arrays, members, fields}) {
    try {
      std::unique_ptr<Expression> tree(parser.parse(text));
      ADD_FAILURE() << "parsed " << text.left(20).toStdString();
    } catch (const ParserException &e) {
      // Either bound may stop a text first, and the test does not fix which one. What counts is a
      // ParserException in place of a stack overflow.
      EXPECT_TRUE(e.message() == QStringLiteral("expression nested too deeply") ||
                  e.message() == QStringLiteral("expression too long"))
        << e.message().toStdString();
    }
  }
  // Ordinary nesting and length stay well inside the bounds.
  QString fine = QString(50, QLatin1Char('(')) + QStringLiteral("2") + QString(50, QLatin1Char(')'));
  for (int i = 0; i < 2000; ++i)
    fine += QStringLiteral("+1");
  // The text is 2 in 50 pairs of parentheses followed by 2000 additions, hence 2 + 2000. It has to
  // be parsed, evaluated, printed and freed without reaching a bound.
  EXPECT_EQ(parser.evaluate(fine).toInt64(), 2002);
  std::unique_ptr<Expression> tree(parser.parse(fine));
  // These parentheses come from the nested sums, since the text form drops the ones that only
  // group.
  EXPECT_TRUE(tree->text().startsWith(QStringLiteral("((((")));
}

TEST(ExpressionParserTest, LongTypeNamesAreLookedForUpToABound)
{
  FakeTarget parser;
  // A long template name the symbol source knows is found token by token.
  QString name = QStringLiteral("T<int");
  // The finished name has 124 tokens: T, < and int, then 60 pairs of a comma and int, and the
  // closing >. Lowering MaxTypeNameTokens too far would make this cast fail.
  for (int i = 0; i < 60; ++i)
    name += QStringLiteral(", int");
  name += QLatin1Char('>');
  parser.typeNames = {name};
  std::unique_ptr<Expression> tree(parser.parse(QLatin1Char('(') + name + QStringLiteral(")v")));
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->text(), QStringLiteral("((") + name + QStringLiteral(")v)"));
  // A parenthesis holding thousands of identifiers is read as an
  // expression without offering ever longer names: a ')' is missing.
  QString words = QLatin1Char('(') + QStringLiteral("a ").repeated(20000) + QLatin1Char(')');
  // The successful parse above has already counted its queries, so the count starts again for the
  // failing one.
  parser.typeNameQueries = 0;
  try {
    // When parse throws, reset is never reached and the tree keeps its earlier value.
    tree.reset(parser.parse(words));
    ADD_FAILURE() << "parsed";
  } catch (const ParserException &e) {
    EXPECT_EQ(e.message(), QStringLiteral("')' expected"));
    EXPECT_EQ(e.position(), 3);
  }
  // The names offered stop at the bound.
  EXPECT_LE(parser.typeNameQueries, ExpressionParser::MaxTypeNameTokens + 2);
}

TEST(ExpressionParserTest, TreesDuplicateAndBind)
{
  FakeTarget parser;
  std::unique_ptr<Expression> tree(parser.parse(QStringLiteral("base + base * 2 + sizeof base")));
  // Binding reaches every use of the name, also inside the product and the operand of sizeof, and
  // the text then shows the value in its place.
  tree->bindIdentifier("base", 0x20000000);
  EXPECT_EQ(tree->text(),
            QStringLiteral("((0x20000000PlusExpression(0x20000000MultiplyExpression0x2))PlusExpressionsizeof 0x20000000)"));
  std::unique_ptr<Expression> bound(parser.parse(QStringLiteral("base")));
  // A name that does not match leaves the identifier as it was.
  bound->bindIdentifier("other", 5);
  EXPECT_EQ(bound->text(), QStringLiteral("base"));
  bound->bindIdentifier("base", 0x20000000);
  ExpressionValue v = bound->evaluate();
  EXPECT_EQ(v.kind(), ExpressionValue::Unsigned);
  // A bound value acts like a 4-byte unsigned number, unlike a plain literal of the same size,
  // which is signed.
  EXPECT_EQ(v.size(), 4);
  EXPECT_EQ(v.toRawBits(), 0x20000000u);
  // A duplicate is not bound and keeps the structure.
  std::unique_ptr<Expression> copy(bound->duplicate());
  EXPECT_EQ(copy->text(), QStringLiteral("base"));
  std::unique_ptr<Expression> member(parser.parse(QStringLiteral("a.b[3].c")));
  std::unique_ptr<Expression> memberCopy(member->duplicate());
  // Member access and indexing can be copied, with the nodes below them, which is what x += 1
  // needs from its left side.
  EXPECT_EQ(memberCopy->text(), member->text());
  std::unique_ptr<Expression> sum(parser.parse(QStringLiteral("1 + 2")));
  // This is the same refusal that makes "(a + 1) += 2" a syntax error.
  EXPECT_THROW(sum->duplicate(), ParserException);
  std::unique_ptr<Expression> call(parser.parse(QStringLiteral("f(x)")));
  call->bindIdentifier("x", 1);  // calls do not pass bindings on
  EXPECT_EQ(call->text(), QStringLiteral("f(x)"));
}

}  // namespace
