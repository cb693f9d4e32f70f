#include "RegisterType.h"

RegisterType::RegisterType(int size) : m_size(size) {}

QString RegisterType::text() const
{
  QString result = QString::number(m_size);
  for (const Field &field : m_fields)
    result += QStringLiteral(" %1 %2 %3").arg(field.name).arg(field.bitOffset).arg(field.bitSize);
  return result;
}

void RegisterType::addField(const QString &name, int bitOffset, int bitSize)
{
  m_fields.append(Field{name, bitOffset, bitSize});
}
