#include "RshiftExpression.h"

#include "ParserException.h"

RshiftExpression::RshiftExpression(Expression *left, Expression *right) : BinaryExpression(left, right) {}

ExpressionValue RshiftExpression::evaluate()
{
  ExpressionValue left = m_left->evaluate();
  ExpressionValue right = m_right->evaluate();
  try {
    return left.shiftRight(right);
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
}

QString RshiftExpression::text() const
{
  return operatorText("RshiftExpression");
}
