#include "EqExpression.h"

#include "ParserException.h"

EqExpression::EqExpression(Expression *left, Expression *right) : BinaryExpression(left, right) {}

ExpressionValue EqExpression::evaluate()
{
  ExpressionValue left = operandValue(m_left);
  ExpressionValue right = operandValue(m_right);
  try {
    return left.equal(right);
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
}

QString EqExpression::text() const
{
  return operatorText("EqExpression");
}
