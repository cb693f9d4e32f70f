#include "ARMNodeProperties.h"

#include "ARMCoreModel.h"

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
