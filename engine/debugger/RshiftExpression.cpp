#include "RshiftExpression.h"

#include "ParserException.h"

RshiftExpression::RshiftExpression(Expression *left, Expression *right) : BinaryExpression(left, right) {}

ExpressionValue RshiftExpression::evaluate()
{
  ExpressionValue left = operandValue(m_left);
  ExpressionValue right = operandValue(m_right);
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
