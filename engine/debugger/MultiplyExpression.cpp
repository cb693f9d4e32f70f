#include "MultiplyExpression.h"

#include "ParserException.h"

MultiplyExpression::MultiplyExpression(Expression *left, Expression *right) : BinaryExpression(left, right) {}

ExpressionValue MultiplyExpression::evaluate()
{
  ExpressionValue left = operandValue(m_left);
  ExpressionValue right = operandValue(m_right);
  try {
    return left.multiply(right);
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
}

QString MultiplyExpression::text() const
{
  return operatorText("MultiplyExpression");
}
