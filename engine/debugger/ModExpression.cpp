#include "ModExpression.h"

#include "ParserException.h"

ModExpression::ModExpression(Expression *left, Expression *right) : BinaryExpression(left, right) {}

ExpressionValue ModExpression::evaluate()
{
  ExpressionValue left = operandValue(m_left);
  ExpressionValue right = operandValue(m_right);
  try {
    return left.modulo(right);
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
}

QString ModExpression::text() const
{
  return operatorText("ModExpression");
}
