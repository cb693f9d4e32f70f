#include "BitNotExpression.h"

#include "ParserException.h"

BitNotExpression::BitNotExpression(Expression *operand) : UnaryExpression(operand) {}

ExpressionValue BitNotExpression::evaluate()
{
  ExpressionValue value = m_operand->evaluate();
  try {
    return value.bitNot();
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
}

QString BitNotExpression::text() const
{
  return operatorText("BitNotExpression");
}
