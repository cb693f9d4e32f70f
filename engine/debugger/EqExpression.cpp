#include "EqExpression.h"

#include "ParserException.h"

EqExpression::EqExpression(Expression *left, Expression *right) : BinaryExpression(left, right) {}

ExpressionValue EqExpression::evaluate()
{
  ExpressionValue left = m_left->evaluate();
  ExpressionValue right = m_right->evaluate();
  try {
    return left.equal(right);
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
}

QString EqExpression::text() const
{
  return operatorText("EqExpression");
}
