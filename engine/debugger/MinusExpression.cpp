#include "MinusExpression.h"

#include "ParserException.h"

MinusExpression::MinusExpression(Expression *left, Expression *right) : BinaryExpression(left, right) {}

ExpressionValue MinusExpression::evaluate()
{
  ExpressionValue left = operandValue(m_left);
  ExpressionValue right = operandValue(m_right);
  ExpressionValue moved;
  if (pointerArithmetic(left, right, true, moved))
    return moved;
  try {
    return left.subtract(right);
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
}

QString MinusExpression::text() const
{
  return operatorText("MinusExpression");
}
