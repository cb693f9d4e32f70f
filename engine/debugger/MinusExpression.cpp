#include "MinusExpression.h"

#include "ParserException.h"

MinusExpression::MinusExpression(Expression *left, Expression *right) : BinaryExpression(left, right) {}

ExpressionValue MinusExpression::evaluate()
{
  ExpressionValue left = m_left->evaluate();
  ExpressionValue right = m_right->evaluate();
  try {
    return left.subtract(right);
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
}

QString MinusExpression::text() const
{
  return operatorText("MinusExpression");
}
