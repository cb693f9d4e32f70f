#include "GtExpression.h"

#include "ParserException.h"

GtExpression::GtExpression(Expression *left, Expression *right) : BinaryExpression(left, right) {}

ExpressionValue GtExpression::evaluate()
{
  ExpressionValue left = m_left->evaluate();
  ExpressionValue right = m_right->evaluate();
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
