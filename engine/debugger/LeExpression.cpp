#include "LeExpression.h"

#include "ParserException.h"

LeExpression::LeExpression(Expression *left, Expression *right) : BinaryExpression(left, right) {}

ExpressionValue LeExpression::evaluate()
{
  ExpressionValue left = operandValue(m_left);
  ExpressionValue right = operandValue(m_right);
  try {
    return left.lessEqual(right);
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
}

QString LeExpression::text() const
{
  return operatorText("LeExpression");
}
