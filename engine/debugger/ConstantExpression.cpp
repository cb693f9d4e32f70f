#include "ConstantExpression.h"

ConstantExpression::ConstantExpression(const ExpressionValue &value) : m_value(value) {}

ExpressionValue ConstantExpression::evaluate()
{
  return m_value;
}

QString ConstantExpression::text() const
{
  return QStringLiteral("0x") + QString::number(m_value.toRawBits(), 16);
}

Expression *ConstantExpression::duplicate() const
{
  return new ConstantExpression(m_value);
}
