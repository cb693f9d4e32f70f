// HolvardTargetInterface: the Holvard FT2232 adapter (not offered by the factory).
#ifndef MORVALEN_HOLVARDTARGETINTERFACE_H
#define MORVALEN_HOLVARDTARGETINTERFACE_H

#include "FTD2xxARMTargetInterface.h"

class HolvardTargetInterface : public FTD2xxARMTargetInterface
{
public:
  HolvardTargetInterface(TargetInterfaceHelperFunctions *helper, ARMTargetInterfaceHelperFunctions *armHelper);
  static const Row row;
};

#endif
