// AmontecJTAGkeyTargetInterface: the Amontec JTAGkey; its reset pins follow the open-drain options.
#ifndef MORVALEN_AMONTECJTAGKEYTARGETINTERFACE_H
#define MORVALEN_AMONTECJTAGKEYTARGETINTERFACE_H

#include "FTD2xxARMTargetInterface.h"

class AmontecJTAGkeyTargetInterface : public FTD2xxARMTargetInterface
{
public:
  AmontecJTAGkeyTargetInterface(TargetInterfaceHelperFunctions *helper, ARMTargetInterfaceHelperFunctions *armHelper);
  static const Row row;
  void adjustPinConfiguration() override;
};

#endif
