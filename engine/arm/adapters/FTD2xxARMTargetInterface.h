// FTD2xxARMTargetInterface: the base of the target interfaces of JTAG
// adapters built on the FTDI FT2232 chip.  One row of the adapter table
// (USB ids, a name for messages, the seventeen pin words and which options
// are offered) becomes editable pin properties; the base finds the device
// and hands the pin settings to the MPSSE driver.
#ifndef MORVALEN_FTD2XXARMTARGETINTERFACE_H
#define MORVALEN_FTD2XXARMTARGETINTERFACE_H

#include <array>

#include "FT2232Operations.h"
#include "FT2232SWOCapture.h"
#include "TarvikARMTargetInterface.h"
#include "UsbDeviceSelection.h"

class FTD2xxARMTargetInterface : public TarvikARMTargetInterface
{
public:
  enum Option { SRSTOpenDrain = 0x1, TRSTOpenDrain = 0x2, Channel = 0x4 };
  struct Row
  {
    const char *vendorId;
    const char *productIds;
    const char *adapterName;
    FT2232Pins pins;
    unsigned options;
  };
  FTD2xxARMTargetInterface(const char *className, const Row &row, TargetInterfaceHelperFunctions *helper,
                           ARMTargetInterfaceHelperFunctions *armHelper);
  ~FTD2xxARMTargetInterface() override;

  QString icon() override;
  void propertyValues(PropertyValueList &list) override;
  void fillAdapterConfiguration(ARMDConfig *config) override;
  bool hasConnectionChoice() override { return false; }
  QStringList connections() override;
  int prefersSWD(bool &out) override
  {
    out = false;
    return 1;
  }
  // Rewrites pin properties from the open-drain options before the driver
  // is set up; nothing in the base.
  virtual void adjustPinConfiguration() {}

  // ---- Properties -------------------------------------------------------------------
  uint16_t pin(int index) const; // 0 to 16, in the order of FT2232Pins
  void setPin(int index, uint16_t value);
  FT2232Pins pins() const;
  QString connectedSerialNumber() const;
  void setConnectToSerialNumber(const QString &serial);
  void setOption(const char *name, const QString &value);
  QString option(const char *name) const;
  QString usbVid() const;
  QStringList usbPids() const;
  // The devices of the vendor id and any of the product ids, in list order.
  UsbDeviceInfoList candidates() const;

  static const char *const pinNames[17];
  // The SWO capture of the connection, null without a UART-SWO port.
  FT2232SWOCapture *swoCapture() const { return swo.get(); }

  // Target scripts: "adiv5_fast_delay_cycles" sets the idle clocks after
  // each queued ADIv5 access; everything else as the hardware interface.
  void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;

protected:
  void openAdapter(bool open, bool identify) override;
  void closeAdapter() override;
  void flushAdapter() override { engine.operations.ARMD_flush(&engine); }
  ARMDebugInterface *createDebugInterface(int debugInterfaceType, int coreType) override;
  // The pin properties are shown (the generic adapter).
  bool showsPins = false;

private:
  QString adapterName;
  std::unique_ptr<FT2232SWOCapture> swo;
  unsigned options;
  std::vector<std::unique_ptr<PropertyClass>> ownClasses;
  std::unique_ptr<TargetInterfacePropertyValue> serialRequestValue, serialValue, vidValue, pidValue, adaptiveValue,
      channelValue, srstOpenDrainValue, trstOpenDrainValue, swoPortValue;
  std::array<std::unique_ptr<TargetInterfacePropertyValue>, 17> pinValues;
};

#endif
