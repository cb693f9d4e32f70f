#include "LogicalOrExpression.h"

#include "ParserException.h"

LogicalOrExpression::LogicalOrExpression(Expression *left, Expression *right) : BinaryExpression(left, right) {}

ExpressionValue LogicalOrExpression::evaluate()
{
  ExpressionValue left = m_left->evaluate();
  try {
    // The right operand is evaluated only when it decides the result; the
    // names in it are looked up all the same, so that an unknown one is an
    // error whatever the left operand's value.
    if (left.isTrue()) {
      m_right->checkNames();
      return left.logicalOr(ExpressionValue::fromBool(true));
    }
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
  ExpressionValue right = m_right->evaluate();
  try {
    return left.logicalOr(right);
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
}

QString LogicalOrExpression::text() const
{
  return operatorText("LogicalOrExpression");
}
