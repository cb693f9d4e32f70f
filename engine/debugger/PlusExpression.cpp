#include "PlusExpression.h"

#include "ParserException.h"

PlusExpression::PlusExpression(Expression *left, Expression *right) : BinaryExpression(left, right) {}

ExpressionValue PlusExpression::evaluate()
{
  ExpressionValue left = operandValue(m_left);
  ExpressionValue right = operandValue(m_right);
  ExpressionValue moved;
  if (pointerArithmetic(left, right, false, moved))
    return moved;
  try {
    return left.add(right);
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
}

QString PlusExpression::text() const
{
  return operatorText("PlusExpression");
}
