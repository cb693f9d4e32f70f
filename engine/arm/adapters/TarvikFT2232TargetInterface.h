// TarvikFT2232TargetInterface: the maker's own FT2232 adapter (not offered by the factory).
#ifndef MORVALEN_TARVIKFT2232TARGETINTERFACE_H
#define MORVALEN_TARVIKFT2232TARGETINTERFACE_H

#include "FTD2xxARMTargetInterface.h"

class TarvikFT2232TargetInterface : public FTD2xxARMTargetInterface
{
public:
  TarvikFT2232TargetInterface(TargetInterfaceHelperFunctions *helper, ARMTargetInterfaceHelperFunctions *armHelper);
  static const Row row;
};

#endif
