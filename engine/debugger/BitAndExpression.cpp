#include "BitAndExpression.h"

#include "ParserException.h"

BitAndExpression::BitAndExpression(Expression *left, Expression *right) : BinaryExpression(left, right) {}

ExpressionValue BitAndExpression::evaluate()
{
  ExpressionValue left = m_left->evaluate();
  ExpressionValue right = m_right->evaluate();
  try {
    return left.bitAnd(right);
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
}

QString BitAndExpression::text() const
{
  return operatorText("BitAndExpression");
}
