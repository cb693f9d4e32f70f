#include "DivideExpression.h"

#include "ParserException.h"

DivideExpression::DivideExpression(Expression *left, Expression *right) : BinaryExpression(left, right) {}

ExpressionValue DivideExpression::evaluate()
{
  ExpressionValue left = operandValue(m_left);
  ExpressionValue right = operandValue(m_right);
  try {
    return left.divide(right);
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
}

QString DivideExpression::text() const
{
  return operatorText("DivideExpression");
}
