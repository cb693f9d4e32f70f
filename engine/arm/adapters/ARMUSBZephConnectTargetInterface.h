// ARMUSBZephConnectTargetInterface: the target interface of the ZephConnect
// adapters attached by USB.  It tells the hardware generations apart by
// their USB product id, installs the matching engine operations and checks
// what the adapter's firmware can do.
#ifndef MORVALEN_ARMUSBZEPHCONNECTTARGETINTERFACE_H
#define MORVALEN_ARMUSBZEPHCONNECTTARGETINTERFACE_H

#include "TarvikARMTargetInterface.h"
#include "UsbDeviceSelection.h"

class ARMUSBZephConnectTargetInterface : public TarvikARMTargetInterface
{
public:
  enum { vendorId = 0xE7A1 };
  ARMUSBZephConnectTargetInterface(TargetInterfaceHelperFunctions *helper, ARMTargetInterfaceHelperFunctions *armHelper);
  ~ARMUSBZephConnectTargetInterface() override;

  // The model text of a product id, empty for one that is not a ZephConnect.
  static QString modelOf(uint16_t productId);
  // The attached adapters of the six product ids, in listing order.
  static UsbDeviceInfoList attachedAdapters();

  // The connection text is the adapter's serial number (empty: any).
  void connect(const QString &connection, bool identify) override
  {
    requestedSerial = connection;
    TarvikARMTargetInterface::connect(connection, identify);
  }
  bool hasConnectionChoice() override { return true; }
  const char *connectionHelpText() override { return "The USB serial number of the ZephConnect to use."; }
  QStringList connections() override;
  bool isHardwarePresent() override { return !attachedAdapters().isEmpty(); }
  QString icon() override;
  void propertyValues(PropertyValueList &list) override;
  bool swoSupported() override { return true; }
  // The sampling query: nothing is asked of the debug interface while not
  // connected or while the adapter's status exchange fails.
  uint64_t counterValue() override;
  int prefersSWD(bool &out) override
  {
    out = false;
    return 1;
  }
  void fillAdapterConfiguration(ARMDConfig *config) override;
  uint32_t serialNumberValue() const;

  // The core a debug interface is made for: the project's, else for an
  // M-profile architecture alone (a program named without a project) the
  // first core of that architecture, since the debug interface identifies
  // the real core by its CPUID.
  static int coreForDebugInterface(int coreType, int architecture);
  // RTCK follows TCK (both levels) within ms milliseconds.
  bool rtckResponds(int ms);
  // The core needs RTCK (ARM7TDMI-S, ARM9E and ARM11 cores).
  bool coreNeedsRTCK();

  QString connectedSerialNumber() const;
  QString interfaceInformation() const;
  QString modelInformation() const;
  QString targetVoltage() const;
  QString adaptiveClocking() const;
  void setAdaptiveClocking(const QString &value);
  bool adaptiveClockingActive = false;
  QString requestedSerial;

protected:
  void openAdapter(bool open, bool identify) override;
  ARMDebugInterface *createDebugInterface(int debugInterfaceType, int coreType) override;
  void closeAdapter() override;

private:
  void openAncient(const UsbDeviceInfo &device, ARMDConfig &config);
  bool openCommandProtocol(const UsbDeviceInfo &device, ARMDConfig &config, char *information);
  void closeAndThrow(const QString &message);
  std::vector<std::unique_ptr<PropertyClass>> ownClasses;
  std::unique_ptr<TargetInterfacePropertyValue> serialValue, informationValue, modelValue, adaptiveValue, voltageValue;
};

#endif
