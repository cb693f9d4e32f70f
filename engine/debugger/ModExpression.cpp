#include "ModExpression.h"

#include "ParserException.h"

ModExpression::ModExpression(Expression *left, Expression *right) : BinaryExpression(left, right) {}

ExpressionValue ModExpression::evaluate()
{
  ExpressionValue left = m_left->evaluate();
  ExpressionValue right = m_right->evaluate();
  try {
    return left.modulo(right);
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
}

QString ModExpression::text() const
{
  return operatorText("ModExpression");
}
