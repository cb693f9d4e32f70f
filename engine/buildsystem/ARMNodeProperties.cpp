#include "ARMNodeProperties.h"

#include "ARMCoreModel.h"
#include "TextHelpers.h"

int ARMNodeProperties::coreType() const
{
  return ARMCoreModel::coreFromName(value(QStringLiteral("arm_core_type")));
}

int ARMNodeProperties::architecture() const
{
  int core = coreType();
  if (core != 0)
    return ARMCoreModel::coreArchitecture(core);
  return ARMCoreModel::architectureFromName(value(QStringLiteral("arm_architecture")));
}

QStringList ARMNodeProperties::listValue(const QString &name) const
{
  QStringList items;
  for (const QString &item : value(name).split(QLatin1Char(';'), Qt::SkipEmptyParts))
    items << expand(item);
  return items;
}

QStringList ARMNodeProperties::escapedListValue(const QString &name) const
{
  QStringList items;
  for (const QString &item : splitEscapedList(value(name), false))
    items << expand(item);
  return items;
}
