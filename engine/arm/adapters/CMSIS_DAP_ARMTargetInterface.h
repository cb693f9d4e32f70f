// CMSIS_DAP_ARMTargetInterface: the target interface of any probe speaking
// the CMSIS-DAP command set over USB HID.  It finds the probe by its ids,
// product text and serial number, opens it through the CMSIS-DAP engine
// operations and reports what the probe answered.
#ifndef MORVALEN_CMSIS_DAP_ARMTARGETINTERFACE_H
#define MORVALEN_CMSIS_DAP_ARMTARGETINTERFACE_H

#include "TarvikARMTargetInterface.h"
#include "UsbDeviceSelection.h"

class CMSIS_DAP_ARMTargetInterface : public TarvikARMTargetInterface
{
public:
  CMSIS_DAP_ARMTargetInterface(TargetInterfaceHelperFunctions *helper, ARMTargetInterfaceHelperFunctions *armHelper);
  ~CMSIS_DAP_ARMTargetInterface() override;

  QString implementation() override { return QStringLiteral("cmsis-dap"); }
  bool hasConnectionChoice() override { return false; }
  QStringList connections() override { return QStringList(); }
  QString icon() override;
  void propertyValues(PropertyValueList &list) override;
  int prefersSWD(bool &out) override
  {
    out = false;
    return 1;
  }

  // The devices step 3 of the open keeps: the listing narrowed by the ids
  // (hexadecimal texts, empty for any) and, unless both ids are given, by
  // "CMSIS-DAP" in the product text.
  static UsbDeviceInfoList matchingDevices(const QString &vid, const QString &pid);

  QString connectToSerialNumber() const;
  void setConnectToSerialNumber(const QString &serial);
  QString connectedSerialNumber() const;
  QString usbVid() const;
  void setUsbVid(const QString &vid);
  QString usbPid() const;
  void setUsbPid(const QString &pid);
  int speed() const;
  void setSpeed(int hz);
  QString firmwareVersion() const;

  // Target scripts: "adiv5_fast_delay_cycles" sets the idle clocks after
  // each queued ADIv5 access; everything else as the hardware interface.
  void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;

protected:
  void openAdapter(bool open, bool identify) override;
  void closeAdapter() override;
  // The Cortex-M debug interface; a program named without a project gives
  // the core of its M-profile architecture.
  ARMDebugInterface *createDebugInterface(int debugInterfaceType, int coreType) override;

private:
  std::vector<std::unique_ptr<PropertyClass>> ownClasses;
  std::unique_ptr<TargetInterfacePropertyValue> serialRequestValue, serialValue, vidValue, pidValue, speedValue,
      firmwareValue;
};

#endif
