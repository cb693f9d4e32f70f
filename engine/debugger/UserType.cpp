#include "UserType.h"

UserType::UserType(const QString &name) : m_name(name) {}

QString UserType::text() const
{
  return m_name;
}
