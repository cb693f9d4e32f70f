// GenericFT2232TargetInterface: any FT2232 device, its USB ids and all seventeen pin words editable.
#ifndef MORVALEN_GENERICFT2232TARGETINTERFACE_H
#define MORVALEN_GENERICFT2232TARGETINTERFACE_H

#include "FTD2xxARMTargetInterface.h"

class GenericFT2232TargetInterface : public FTD2xxARMTargetInterface
{
public:
  GenericFT2232TargetInterface(TargetInterfaceHelperFunctions *helper, ARMTargetInterfaceHelperFunctions *armHelper);
  static const Row row;
};

#endif
