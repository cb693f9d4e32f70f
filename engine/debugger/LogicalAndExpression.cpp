#include "LogicalAndExpression.h"

#include "ParserException.h"

LogicalAndExpression::LogicalAndExpression(Expression *left, Expression *right) : BinaryExpression(left, right) {}

ExpressionValue LogicalAndExpression::evaluate()
{
  ExpressionValue left = m_left->evaluate();
  try {
    // The right operand is evaluated only when it decides the result.
    if (!left.isTrue())
      return left.logicalAnd(ExpressionValue::fromBool(false));
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
  ExpressionValue right = m_right->evaluate();
  try {
    return left.logicalAnd(right);
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
}

QString LogicalAndExpression::text() const
{
  return operatorText("LogicalAndExpression");
}
