#include "StructType.h"

StructType::StructType() = default;

StructType::~StructType()
{
  for (const Member &member : m_members)
    delete member.type;
}

QString StructType::text() const
{
  QString result;
  for (const Member &member : m_members) {
    result += member.type ? member.type->text() : QString();
    result += QLatin1Char(' ');
    result += member.name;
    if (member.bitSize != 0)
      result += QLatin1Char(':') + QString::number(member.bitSize);
    result += QLatin1Char(';');
  }
  return result;
}

void StructType::addMember(const QString &name, BaseType *type, int bitSize)
{
  m_members.append(Member{name, type, bitSize});
}
