#include "LeExpression.h"

#include "ParserException.h"

LeExpression::LeExpression(Expression *left, Expression *right) : BinaryExpression(left, right) {}

ExpressionValue LeExpression::evaluate()
{
  ExpressionValue left = m_left->evaluate();
  ExpressionValue right = m_right->evaluate();
  try {
    return left.lessEqual(right);
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
}

QString LeExpression::text() const
{
  return operatorText("LeExpression");
}
