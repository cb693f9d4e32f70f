// TarvikARMTargetInterface: the hardware target interface of every debug
// adapter driven through the native JTAG/SWD engine.  It embeds the
// engine's record (a leaf's open fills its table), builds the engine's
// configuration, creates the core's debug interface over the engine (ARM7/
// ARM9, ARM11, Cortex-A/R, Cortex-M), and
// serves the JTAG operations of the target interface with the engine's.
#ifndef MORVALEN_TARVIKARMTARGETINTERFACE_H
#define MORVALEN_TARVIKARMTARGETINTERFACE_H

#include <memory>
#include <vector>

#include "ARMDState.h"
#include "ARMHardwareTargetInterface.h"

class PropertyClass;
class TargetInterfacePropertyValue;

class TarvikARMTargetInterface : public ARMHardwareTargetInterface
{
public:
  TarvikARMTargetInterface(const char *name, TargetInterfaceHelperFunctions *helper,
                           ARMTargetInterfaceHelperFunctions *armHelper);
  ~TarvikARMTargetInterface() override;
  QString implementation() override { return QStringLiteral("morvalen_hardware"); }
  void propertyValues(PropertyValueList &list) override;
  bool fastMemoryAccesses();
  virtual bool swoSupported() { return false; }
  void connect(const QString &connection, bool identify) override;
  void disconnect() override;

  // ---- The JTAG operations on the engine ------------------------------------------
  bool hasJTAG() override { return true; }
  void packScanChain(unsigned value, int from, int to) override;
  unsigned unpackScanChain(int from, int to) override;
  void fillScanChain(bool bit, int from, int to) override;
  void scanIR(int bits, int count) override;
  void scanDR(int bits, int count) override;
  void setTMS(bool level) override;
  void setTDI(bool level) override;
  int getTDO() override;
  void clockTCK() override;
  // The kind of device the connection debugs, by its debug logic.
  int selectedDeviceType() override
  {
    switch (debugInterfaceType) {
    case 0: case 1: return ARM7;
    case 2: case 7: return ARM9;
    case 3: return XSCALE;
    case 4: return XSCALE2;
    case 6: return ARM11;
    default: return ADIv5;
    }
  }

  virtual bool usesJTAG() { return wireType != QLatin1String("SWD"); }
  virtual void fillAdapterConfiguration(ARMDConfig *config);
  void setMaximumJTAGFrequency(uint32_t frequency) override;
  // Throws the message, with ": " and the engine's reason when it has one.
  [[noreturn]] void throwOpenError(const QString &message);

  ARMDState engine;
  uint8_t scanBuffer[1024] = {};
  uint8_t captureBuffer[1024] = {};
  // The adapter settings, as the property values hold them.
  int jtagDivider();
  void setJTAGDivider(int divider); // 0 counts as 1
  void setFastMemoryAccesses(bool on);
  int memoryAccessTimeout();
  QString interfaceVersion() const;
  bool adapterOpen = false;
  int debugInterfaceType = 5;
  // The XScale debug handler file; empty for the targets directory's.
  QString xscaleHandlerPath;

protected:
  ARMDebugInterface *createDebugInterface(int debugInterfaceType, int coreType) override;
  // The XScale debug handler: $(TargetsDir)/XScale/Release/XScaleDebugHandler.bin.
  static QString xscaleHandlerFile();
  void adapterSelectDevice(int a, int b, int c, int d) override;
  uint32_t adapterIdcode() override;
  void adapterDebugInterfaceChanged(int type) override;
  void closeAdapter() override;

private:
  std::vector<std::unique_ptr<PropertyClass>> classes;
  std::unique_ptr<TargetInterfacePropertyValue> jtagDividerValue, fastMemoryValue, timeoutValue, versionValue,
      swoSpeedValue, traceBufferValue, currentSwoSpeedValue, currentTraceBufferValue;
};

#endif
