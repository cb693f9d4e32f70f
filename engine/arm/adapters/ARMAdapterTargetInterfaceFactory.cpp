#include "ARMAdapterTargetInterfaceFactory.h"

#include <cstring>

#include "ARMNetworkZephConnectTargetInterface.h"
#include "ARMTargetInterfaceHelperFunctions.h"
#include "ARMUSBZephConnectTargetInterface.h"
#include "TargetInterfaceHelperFunctions.h"

ARMAdapterTargetInterfaceFactory::ARMAdapterTargetInterfaceFactory(TargetInterfaceHelperFunctions *helper)
    : ARMTargetInterfaceFactory(helper)
{
  registerType(QStringLiteral("ARMUSBZephConnectTargetInterface"), QStringLiteral("usb"),
               QStringLiteral("USB ZephConnect for ARM"), 0);
  registerType(QStringLiteral("ARMNetworkZephConnectTargetInterface"), QStringLiteral("network"),
               QStringLiteral("Network ZephConnect for ARM"), 0);
}

TargetInterface *ARMAdapterTargetInterfaceFactory::create(const char *className)
{
  if (!className)
    return nullptr;
  TargetInterfaceHelperFunctions *helper = helperFunctions();
  auto *arm = dynamic_cast<ARMTargetInterfaceHelperFunctions *>(helper);
  if (std::strcmp(className, "ARMUSBZephConnectTargetInterface") == 0)
    return new ARMUSBZephConnectTargetInterface(helper, arm);
  if (std::strcmp(className, "ARMNetworkZephConnectTargetInterface") == 0)
    return new ARMNetworkZephConnectTargetInterface(helper, arm);
  return ARMTargetInterfaceFactory::create(className);
}
