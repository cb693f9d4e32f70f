#include "LshiftExpression.h"

#include "ParserException.h"

LshiftExpression::LshiftExpression(Expression *left, Expression *right) : BinaryExpression(left, right) {}

ExpressionValue LshiftExpression::evaluate()
{
  ExpressionValue left = operandValue(m_left);
  ExpressionValue right = operandValue(m_right);
  try {
    return left.shiftLeft(right);
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
}

QString LshiftExpression::text() const
{
  return operatorText("LshiftExpression");
}
