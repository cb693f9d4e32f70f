#include "NeExpression.h"

#include "ParserException.h"

NeExpression::NeExpression(Expression *left, Expression *right) : BinaryExpression(left, right) {}

ExpressionValue NeExpression::evaluate()
{
  ExpressionValue left = m_left->evaluate();
  ExpressionValue right = m_right->evaluate();
  try {
    return left.notEqual(right);
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
}

QString NeExpression::text() const
{
  return operatorText("NeExpression");
}
