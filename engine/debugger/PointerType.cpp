#include "PointerType.h"

PointerType::PointerType(BaseType *target) : m_target(target) {}

PointerType::~PointerType()
{
  delete m_target;
}

QString PointerType::text() const
{
  return (m_target ? m_target->text() : QString()) + QLatin1Char('*');
}
