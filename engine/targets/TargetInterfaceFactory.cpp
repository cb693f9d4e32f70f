#include "TargetInterfaceFactory.h"

TargetInterfaceFactory::TargetInterfaceFactory(TargetInterfaceHelperFunctions *helper) : helper(helper) {}

TargetInterfaceFactory::~TargetInterfaceFactory() = default;

void TargetInterfaceFactory::furtherEntry() {}

const TargetInterfaceFactory::Type *TargetInterfaceFactory::findType(const QString &typeName) const
{
  for (const Type &type : table)
    if (type.typeName == typeName)
      return &type;
  return nullptr;
}

bool TargetInterfaceFactory::hasType(const QString &typeName) const
{
  return findType(typeName) != nullptr;
}

QString TargetInterfaceFactory::typeNameForShortName(const QString &shortName) const
{
  for (const Type &type : table)
    if (type.shortName == shortName)
      return type.typeName;
  return QString();
}

void TargetInterfaceFactory::registerType(const QString &typeName, const QString &shortName, const QString &menuText,
                                          int further)
{
  table.append(Type{typeName, shortName, menuText, further});
}
