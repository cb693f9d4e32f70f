#include "LogicalOrExpression.h"

#include "ParserException.h"

LogicalOrExpression::LogicalOrExpression(Expression *left, Expression *right) : BinaryExpression(left, right) {}

ExpressionValue LogicalOrExpression::evaluate()
{
  ExpressionValue left = m_left->evaluate();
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
