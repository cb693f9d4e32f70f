#include "BitOrExpression.h"

#include "ParserException.h"

BitOrExpression::BitOrExpression(Expression *left, Expression *right) : BinaryExpression(left, right) {}

ExpressionValue BitOrExpression::evaluate()
{
  ExpressionValue left = m_left->evaluate();
  ExpressionValue right = m_right->evaluate();
  try {
    return left.bitOr(right);
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
}

QString BitOrExpression::text() const
{
  return operatorText("BitOrExpression");
}
