#include "BitNotExpression.h"

#include "ParserException.h"

BitNotExpression::BitNotExpression(Expression *operand) : UnaryExpression(operand) {}

ExpressionValue BitNotExpression::evaluate()
{
  ExpressionValue value = operandValue(m_operand);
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
