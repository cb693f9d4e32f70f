#include "BitOrExpression.h"

#include "ParserException.h"

BitOrExpression::BitOrExpression(Expression *left, Expression *right) : BinaryExpression(left, right) {}

ExpressionValue BitOrExpression::evaluate()
{
  ExpressionValue left = operandValue(m_left);
  ExpressionValue right = operandValue(m_right);
  try {
    return left.bitOr(right);
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
}

QString BitOrExpression::text() const
{
  return operatorText("BitOrExpression");
}
