// XverveSignalyzerHTargetInterface: the Xverve Signalyzer H; its reset pins follow the open-drain options.
#ifndef MORVALEN_XVERVESIGNALYZERHTARGETINTERFACE_H
#define MORVALEN_XVERVESIGNALYZERHTARGETINTERFACE_H

#include "FTD2xxARMTargetInterface.h"

class XverveSignalyzerHTargetInterface : public FTD2xxARMTargetInterface
{
public:
  XverveSignalyzerHTargetInterface(TargetInterfaceHelperFunctions *helper, ARMTargetInterfaceHelperFunctions *armHelper);
  static const Row row;
  void adjustPinConfiguration() override;
};

#endif
