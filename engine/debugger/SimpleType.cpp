#include "SimpleType.h"

SimpleType::SimpleType(int kind, bool isUnsigned) : m_kind(kind), m_unsigned(isUnsigned) {}

QString SimpleType::text() const
{
  static const char *const names[] = {"char", "short", "int", "long", "long long"};
  QString result = m_unsigned ? QStringLiteral("unsigned ") : QString();
  result += QLatin1String(m_kind >= Char && m_kind <= LongLong ? names[m_kind] : "int");
  return result;
}
