#include "BinaryExpression.h"

BinaryExpression::BinaryExpression(Expression *left, Expression *right) : m_left(left), m_right(right) {}

BinaryExpression::~BinaryExpression()
{
  delete m_left;
  delete m_right;
}

void BinaryExpression::bindIdentifier(const char *name, uint32_t value)
{
  if (m_left)
    m_left->bindIdentifier(name, value);
  if (m_right)
    m_right->bindIdentifier(name, value);
}

QString BinaryExpression::operatorText(const char *name) const
{
  return QLatin1Char('(') + m_left->text() + QLatin1String(name) + m_right->text() + QLatin1Char(')');
}

void BinaryExpression::checkNames()
{
  if (m_left)
    m_left->checkNames();
  if (m_right)
    m_right->checkNames();
}
