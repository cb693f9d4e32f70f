// TarvikDruvanTraxelTargetInterface: the native engine on the Traxel USB
// probe.  The factory does not offer it.
#ifndef MORVALEN_TARVIKDRUVANTRAXELTARGETINTERFACE_H
#define MORVALEN_TARVIKDRUVANTRAXELTARGETINTERFACE_H

#include "TarvikARMTargetInterface.h"

class TarvikDruvanTraxelTargetInterface : public TarvikARMTargetInterface
{
public:
  enum { vendorId = 0xE7B2, productId = 0x0101 };
  TarvikDruvanTraxelTargetInterface(TargetInterfaceHelperFunctions *helper, ARMTargetInterfaceHelperFunctions *armHelper);
  ~TarvikDruvanTraxelTargetInterface() override;
  bool usesJTAG() override { return true; }
  int prefersSWD(bool &out) override
  {
    out = false;
    return 1;
  }

protected:
  void openAdapter(bool open, bool identify) override;
  ARMDebugInterface *createDebugInterface(int debugInterfaceType, int coreType) override;
};

#endif
