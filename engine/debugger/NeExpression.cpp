#include "NeExpression.h"

#include "ParserException.h"

NeExpression::NeExpression(Expression *left, Expression *right) : BinaryExpression(left, right) {}

ExpressionValue NeExpression::evaluate()
{
  ExpressionValue left = operandValue(m_left);
  ExpressionValue right = operandValue(m_right);
  try {
    return left.notEqual(right);
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
}

QString NeExpression::text() const
{
  return operatorText("NeExpression");
}
