#include "LtExpression.h"

#include "ParserException.h"

LtExpression::LtExpression(Expression *left, Expression *right) : BinaryExpression(left, right) {}

ExpressionValue LtExpression::evaluate()
{
  ExpressionValue left = operandValue(m_left);
  ExpressionValue right = operandValue(m_right);
  try {
    return left.less(right);
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
}

QString LtExpression::text() const
{
  return operatorText("LtExpression");
}
