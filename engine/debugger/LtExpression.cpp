#include "LtExpression.h"

#include "ParserException.h"

LtExpression::LtExpression(Expression *left, Expression *right) : BinaryExpression(left, right) {}

ExpressionValue LtExpression::evaluate()
{
  ExpressionValue left = m_left->evaluate();
  ExpressionValue right = m_right->evaluate();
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
