#include "NegateExpression.h"

#include "ParserException.h"

NegateExpression::NegateExpression(Expression *operand) : UnaryExpression(operand) {}

ExpressionValue NegateExpression::evaluate()
{
  ExpressionValue value = operandValue(m_operand);
  try {
    return value.negate();
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
}

QString NegateExpression::text() const
{
  return operatorText("NegateExpression");
}
