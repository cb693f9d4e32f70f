#include "BitAndExpression.h"

#include "ParserException.h"

BitAndExpression::BitAndExpression(Expression *left, Expression *right) : BinaryExpression(left, right) {}

ExpressionValue BitAndExpression::evaluate()
{
  ExpressionValue left = operandValue(m_left);
  ExpressionValue right = operandValue(m_right);
  try {
    return left.bitAnd(right);
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
}

QString BitAndExpression::text() const
{
  return operatorText("BitAndExpression");
}
