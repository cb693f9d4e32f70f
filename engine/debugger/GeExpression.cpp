#include "GeExpression.h"

#include "ParserException.h"

GeExpression::GeExpression(Expression *left, Expression *right) : BinaryExpression(left, right) {}

ExpressionValue GeExpression::evaluate()
{
  ExpressionValue left = operandValue(m_left);
  ExpressionValue right = operandValue(m_right);
  try {
    return left.greaterEqual(right);
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
}

QString GeExpression::text() const
{
  return operatorText("GeExpression");
}
