#include "LogicalNotExpression.h"

#include "ParserException.h"

LogicalNotExpression::LogicalNotExpression(Expression *operand) : UnaryExpression(operand) {}

ExpressionValue LogicalNotExpression::evaluate()
{
  ExpressionValue value = m_operand->evaluate();
  try {
    return value.logicalNot();
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
}

QString LogicalNotExpression::text() const
{
  return operatorText("LogicalNotExpression");
}
