#include "BitXorExpression.h"

#include "ParserException.h"

BitXorExpression::BitXorExpression(Expression *left, Expression *right) : BinaryExpression(left, right) {}

ExpressionValue BitXorExpression::evaluate()
{
  ExpressionValue left = m_left->evaluate();
  ExpressionValue right = m_right->evaluate();
  try {
    return left.bitXor(right);
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
}

QString BitXorExpression::text() const
{
  return operatorText("BitXorExpression");
}
