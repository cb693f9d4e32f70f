// ARMAdapterTargetInterfaceFactory: the ARM kinds of connection together
// with the debug-adapter kinds, made by class name.
#ifndef MORVALEN_ARMADAPTERTARGETINTERFACEFACTORY_H
#define MORVALEN_ARMADAPTERTARGETINTERFACEFACTORY_H

#include "ARMTargetInterfaceFactory.h"

class ARMAdapterTargetInterfaceFactory : public ARMTargetInterfaceFactory
{
public:
  explicit ARMAdapterTargetInterfaceFactory(TargetInterfaceHelperFunctions *helper);
  TargetInterface *create(const char *className) override;
};

#endif
