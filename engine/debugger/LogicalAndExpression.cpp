#include "LogicalAndExpression.h"

#include "ParserException.h"

LogicalAndExpression::LogicalAndExpression(Expression *left, Expression *right) : BinaryExpression(left, right) {}

ExpressionValue LogicalAndExpression::evaluate()
{
  ExpressionValue left = m_left->evaluate();
  try {
    // The right operand is evaluated only when it decides the result; the
    // names in it are looked up all the same, so that an unknown one is an
    // error whatever the left operand's value.
    if (!left.isTrue()) {
      m_right->checkNames();
      return left.logicalAnd(ExpressionValue::fromBool(false));
    }
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
  ExpressionValue right = m_right->evaluate();
  try {
    return left.logicalAnd(right);
  } catch (ParserException &e) {
    locate(e);
    throw;
  }
}

QString LogicalAndExpression::text() const
{
  return operatorText("LogicalAndExpression");
}
