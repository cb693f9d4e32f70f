#include "SymbolicDebuggerInterface.h"

#include "BitAndExpression.h"
#include "DebugMarkerType.h"
#include "BreakpointRequestFailure.h"
#include "EqExpression.h"
#include "FakeSymbolicDebugger.h"
#include "GtExpression.h"
#include "IntegerConstantExpression.h"
#include "LogicalAndExpression.h"
#include "LogicalNotExpression.h"
#include "LogicalOrExpression.h"
#include "LtExpression.h"
#include "NeExpression.h"
#include "ParserException.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class Place : public DebugMarkerType
{
public:
  Place(uint32_t kind, uint64_t location, int32_t offset, uint32_t size)
  {
    setKind(kind);
    setLocation(location);
    setOffset(offset);
    setSize(size);
  }
  ExpressionValue value() override { return ExpressionValue::fromUnsigned(0, 4); }
  void setRegister(const QString &) override {}
  QString registerName() const override { return "r4"; }
};

// A variable of the program: evaluates to its marker.
class Variable : public Expression
{
public:
  explicit Variable(MarkerType *marker) : marker(marker) {}
  ExpressionValue evaluate() override { return ExpressionValue::fromVarInfo(marker); }
  QString text() const override { return "var"; }
  MarkerType *marker;
};

class Failing : public Expression
{
public:
  ExpressionValue evaluate() override { throw ParserException("unknown identifier"); }
  QString text() const override { return "bad"; }
};

class AnalysisDebugger : public SymbolicDebuggerInterface
{
public:
  FAKE_DEBUGGER_NEUTRAL_OPERATIONS
  FAKE_DEBUGGER_NEUTRAL_MEMORY
  FAKE_DEBUGGER_NEUTRAL_LISTING
};

Expression *constant(uint32_t v)
{
  return new IntegerConstantExpression(ExpressionValue::fromUnsigned(v, 4));
}

std::vector<AccessCondition> analyse(Expression *tree)
{
  std::unique_ptr<Expression> owned(tree);
  AnalysisDebugger d;
  std::vector<AccessCondition> list;
  d.collectAccessConditions(tree, list);
  return list;
}

QString refusal(Expression *tree)
{
  try {
    analyse(tree);
  } catch (const BreakpointRequestFailure &f) {
    return f.message();
  }
  return QString();
}
} // namespace

TEST(AccessConditions, TermsInOrder)
{
  Place counter(DebugMarkerType::Space0, 0x20000010, 4, 2);
  Place flags(DebugMarkerType::Space0, 0x20000040, 0, 4);
  Place reg(DebugMarkerType::Register, 4, 0, 4);

  // counter && flags || r4: three plain terms, left to right.
  auto list = analyse(new LogicalOrExpression(new LogicalAndExpression(new Variable(&counter), new Variable(&flags)),
                                              new Variable(&reg)));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].comparison, AccessCondition::Access);
  EXPECT_EQ(list[0].location, 0x20000014u);  // the offset into the object is added
  EXPECT_EQ(list[0].size, 2u);
  EXPECT_EQ(list[0].mask, 0xFFFFFFFFu);
  EXPECT_FALSE(list[0].isRegister);
  EXPECT_EQ(list[1].location, 0x20000040u);
  EXPECT_TRUE(list[2].isRegister);
  EXPECT_EQ(list[2].location, 4u);

  // (flags & 0xF0) == 0x30 and counter != 7.
  list = analyse(new LogicalAndExpression(
      new EqExpression(new BitAndExpression(new Variable(&flags), constant(0xF0)), constant(0x30)),
      new NeExpression(new Variable(&counter), constant(7))));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].comparison, AccessCondition::Equal);
  EXPECT_EQ(list[0].mask, 0xF0u);
  EXPECT_EQ(list[0].value, 0x30u);
  EXPECT_EQ(list[0].location, 0x20000040u);
  EXPECT_EQ(list[1].comparison, AccessCondition::NotEqual);
  EXPECT_EQ(list[1].value, 7u);

  list = analyse(new GtExpression(new Variable(&counter), constant(1)));
  EXPECT_EQ(list[0].comparison, AccessCondition::Greater);
  list = analyse(new LtExpression(new Variable(&counter), constant(1)));
  EXPECT_EQ(list[0].comparison, AccessCondition::Less);

  // ! over a plain variable: the negated range.
  list = analyse(new LogicalNotExpression(new Variable(&counter)));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].comparison, AccessCondition::NotAccess);

  // A plain number is an address of one byte.
  list = analyse(constant(0x40001000));
  EXPECT_EQ(list[0].location, 0x40001000u);
  EXPECT_EQ(list[0].size, 1u);

  AnalysisDebugger d;
  std::unique_ptr<Expression> single(new Variable(&flags));
  std::unique_ptr<AccessCondition> one(d.accessCondition(single.get()));
  EXPECT_EQ(one->location, 0x20000040u);
}

TEST(AccessConditions, Refusals)
{
  Place counter(DebugMarkerType::Space0, 0x20000010, 0, 4);
  Place other(DebugMarkerType::Space0, 0x20000020, 0, 4);
  Place constantPlace(DebugMarkerType::Constant, 5, 0, 4);
  EXPECT_EQ(refusal(new LogicalNotExpression(new EqExpression(new Variable(&counter), constant(1)))),
            "! only applicable to range expressions");
  EXPECT_EQ(refusal(new EqExpression(new Variable(&counter), new Variable(&other))), "Constant required for rhs");
  EXPECT_EQ(refusal(new EqExpression(new BitAndExpression(new Variable(&counter), new Variable(&other)), constant(1))),
            "Constant required for rhs of mask");
  EXPECT_EQ(refusal(new EqExpression(constant(3), constant(1))), "Symbol required for lhs");
  EXPECT_EQ(refusal(new Variable(&constantPlace)), "Expression has no address");
  EXPECT_EQ(refusal(new IntegerConstantExpression(ExpressionValue::fromString("text"))), "Expression has no address");
  // Evaluation errors pass through.
  EXPECT_THROW(analyse(new LogicalAndExpression(new Variable(&counter), new Failing)), ParserException);
}
