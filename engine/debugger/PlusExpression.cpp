#include "PlusExpression.h"

#include "ParserException.h"

PlusExpression::PlusExpression(Expression *left, Expression *right) : BinaryExpression(left, right) {}

ExpressionValue PlusExpression::evaluate()
{
  ExpressionValue left = m_left->evaluate();
  ExpressionValue right = m_right->evaluate();
  try {
    return left.add(right);
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
}

QString PlusExpression::text() const
{
  return operatorText("PlusExpression");
}
