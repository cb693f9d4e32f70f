// OlimexARMUSBTargetInterface: the Olimex ARM-USB-OCD and ARM-USB-TINY,
// one class made with the leaf's product ids and name; nTRST follows the
// open-drain option.
#ifndef MORVALEN_OLIMEXARMUSBTARGETINTERFACE_H
#define MORVALEN_OLIMEXARMUSBTARGETINTERFACE_H

#include "FTD2xxARMTargetInterface.h"

class OlimexARMUSBTargetInterface : public FTD2xxARMTargetInterface
{
public:
  // productIds "0x0003;0x002B" with "Olimex ARM-USB-OCD", "0x0004;0x002A"
  // with "Olimex ARM-USB-TINY".
  OlimexARMUSBTargetInterface(TargetInterfaceHelperFunctions *helper, ARMTargetInterfaceHelperFunctions *armHelper,
                              const char *productIds, const char *displayName);
  void adjustPinConfiguration() override;
  static Row rowFor(const char *productIds, const char *displayName);
};

#endif
