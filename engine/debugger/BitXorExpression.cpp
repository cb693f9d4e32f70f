#include "BitXorExpression.h"

#include "ParserException.h"

BitXorExpression::BitXorExpression(Expression *left, Expression *right) : BinaryExpression(left, right) {}

ExpressionValue BitXorExpression::evaluate()
{
  ExpressionValue left = operandValue(m_left);
  ExpressionValue right = operandValue(m_right);
  try {
    return left.bitXor(right);
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
}

QString BitXorExpression::text() const
{
  return operatorText("BitXorExpression");
}
