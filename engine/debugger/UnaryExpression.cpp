#include "UnaryExpression.h"

UnaryExpression::UnaryExpression(Expression *operand) : m_operand(operand) {}

UnaryExpression::~UnaryExpression()
{
  delete m_operand;
}

void UnaryExpression::bindIdentifier(const char *name, uint32_t value)
{
  if (m_operand)
    m_operand->bindIdentifier(name, value);
}

QString UnaryExpression::operatorText(const char *name) const
{
  return QLatin1String(name) + QLatin1Char('(') + m_operand->text() + QLatin1Char(')');
}

void UnaryExpression::checkNames()
{
  if (m_operand)
    m_operand->checkNames();
}
