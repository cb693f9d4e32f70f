#include "LshiftExpression.h"

#include "ParserException.h"

LshiftExpression::LshiftExpression(Expression *left, Expression *right) : BinaryExpression(left, right) {}

ExpressionValue LshiftExpression::evaluate()
{
  ExpressionValue left = m_left->evaluate();
  ExpressionValue right = m_right->evaluate();
  try {
    return left.shiftLeft(right);
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
}

QString LshiftExpression::text() const
{
  return operatorText("LshiftExpression");
}
