#include "ARMTargetInterfaceFactory.h"

#include "ARMSimulatorTargetInterface.h"
#include "ARMTargetInterfaceHelperFunctions.h"
#include "SerialLoaderTargetInterface.h"
#include "TargetInterfaceHelperFunctions.h"

#include <cstring>

ARMTargetInterfaceFactory::ARMTargetInterfaceFactory(TargetInterfaceHelperFunctions *helper)
  : TargetInterfaceFactory(helper)
{
  registerType("ARMSimulatorTargetInterface", "sim", "ARM Simulator", 1);
  registerType("SerialLoaderTargetInterface", "serial", "Serial Loader", 0);
}

TargetInterface *ARMTargetInterfaceFactory::create(const char *className)
{
  if (!className)
    return nullptr;
  TargetInterfaceHelperFunctions *helper = helperFunctions();
  if (std::strcmp(className, "ARMSimulatorTargetInterface") == 0)
    return new ARMSimulatorTargetInterface(helper, dynamic_cast<ARMTargetInterfaceHelperFunctions *>(helper));
  if (std::strcmp(className, "SerialLoaderTargetInterface") == 0)
    return new SerialLoaderTargetInterface(helper);
  return nullptr;
}
