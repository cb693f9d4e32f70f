// ARMAdapterTargetInterfaceFactory: every kind of connection an ARM project
// can choose (the simulator, the serial loader and the debug adapters), in
// the order the user sees them, made by class name.
#ifndef MORVALEN_ARMADAPTERTARGETINTERFACEFACTORY_H
#define MORVALEN_ARMADAPTERTARGETINTERFACEFACTORY_H

#include "TargetInterfaceFactory.h"

class ARMAdapterTargetInterfaceFactory : public TargetInterfaceFactory
{
public:
  explicit ARMAdapterTargetInterfaceFactory(TargetInterfaceHelperFunctions *helper);
  TargetInterface *create(const char *className) override;
};

#endif
