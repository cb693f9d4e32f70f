#include "ArrayType.h"

#include "Expression.h"

ArrayType::ArrayType(BaseType *element, Expression *count) : m_element(element), m_count(count) {}

ArrayType::~ArrayType()
{
  delete m_element;
  delete m_count;
}

QString ArrayType::text() const
{
  return (m_element ? m_element->text() : QString()) + QLatin1Char('[') +
         (m_count ? m_count->text() : QString()) + QLatin1Char(']');
}
