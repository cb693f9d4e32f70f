// ARMWigglerTargetInterface: a Wiggler-type JTAG cable on a PC parallel
// port, reached through ppdev; the two leaves give the 14-pin and 20-pin
// header pin assignments.
#ifndef MORVALEN_ARMWIGGLERTARGETINTERFACE_H
#define MORVALEN_ARMWIGGLERTARGETINTERFACE_H

#include "TarvikARMTargetInterface.h"

class ARMWigglerTargetInterface : public TarvikARMTargetInterface
{
public:
  // variant: 1 the 14-pin header, 0 the 20-pin header.
  ARMWigglerTargetInterface(const char *className, TargetInterfaceHelperFunctions *helper,
                            ARMTargetInterfaceHelperFunctions *armHelper, int variant);
  ~ARMWigglerTargetInterface() override;
  QString icon() override;
  void propertyValues(PropertyValueList &list) override;
  void fillAdapterConfiguration(ARMDConfig *config) override;
  bool usesJTAG() override { return true; }
  int prefersSWD(bool &out) override
  {
    out = false;
    return 1;
  }
  QString portName() const;
  void setPortName(const QString &name);
  QString portAddress() const;
  void setPortSharing(bool on);
  void setInvertNSRST(bool on);
  const int variant;

protected:
  void openAdapter(bool open, bool identify) override;
  ARMDebugInterface *createDebugInterface(int debugInterfaceType, int coreType) override;
  void closeAdapter() override;

private:
  std::vector<std::unique_ptr<PropertyClass>> ownClasses;
  std::unique_ptr<TargetInterfacePropertyValue> portNameValue, portAddressValue, sharingValue, invertValue;
};

class ARM14PinWigglerTargetInterface : public ARMWigglerTargetInterface
{
public:
  ARM14PinWigglerTargetInterface(TargetInterfaceHelperFunctions *helper, ARMTargetInterfaceHelperFunctions *armHelper)
      : ARMWigglerTargetInterface("ARM14PinWigglerTargetInterface", helper, armHelper, 1)
  {
  }
};

class ARM20PinWigglerTargetInterface : public ARMWigglerTargetInterface
{
public:
  ARM20PinWigglerTargetInterface(TargetInterfaceHelperFunctions *helper, ARMTargetInterfaceHelperFunctions *armHelper)
      : ARMWigglerTargetInterface("ARM20PinWigglerTargetInterface", helper, armHelper, 0)
  {
  }
};

#endif
