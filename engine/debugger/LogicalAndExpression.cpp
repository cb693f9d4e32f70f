#include "LogicalAndExpression.h"

#include "ParserException.h"

LogicalAndExpression::LogicalAndExpression(Expression *left, Expression *right) : BinaryExpression(left, right) {}

ExpressionValue LogicalAndExpression::evaluate()
{
  ExpressionValue left = m_left->evaluate();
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
