#include "GtExpression.h"

#include "ParserException.h"

GtExpression::GtExpression(Expression *left, Expression *right) : BinaryExpression(left, right) {}

ExpressionValue GtExpression::evaluate()
{
  ExpressionValue left = operandValue(m_left);
  ExpressionValue right = operandValue(m_right);
  try {
    return left.greater(right);
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
}

QString GtExpression::text() const
{
  return operatorText("GtExpression");
}
