#pragma once

#include "LoaderTargetInterface.h"

class PropertyClass;
class TargetInterfacePropertyValue;

// The loader target over a serial port, with the port settings as interface
// properties: "port", "baudrate", "bits" and "timeout" (the link's time-out
// in milliseconds).  Parity none, one stop bit, no flow control.
class SerialLoaderTargetInterface : public LoaderTargetInterface
{
public:
  explicit SerialLoaderTargetInterface(TargetInterfaceHelperFunctions *helper);
  ~SerialLoaderTargetInterface() override;

  HDataLink *createLink() override;
  int linkTimeout() override;
  std::string linkName() override;
  void propertyValues(PropertyValueList &list) override;

  TargetInterfacePropertyValue *portValue() const { return port; }
  TargetInterfacePropertyValue *baudRateValue() const { return baudRate; }
  TargetInterfacePropertyValue *byteSizeValue() const { return byteSize; }
  TargetInterfacePropertyValue *timeoutValue() const { return timeoutSetting; }

private:
  PropertyClass *portClass;
  PropertyClass *baudRateClass;
  PropertyClass *byteSizeClass;
  PropertyClass *timeoutClass;
  TargetInterfacePropertyValue *port;
  TargetInterfacePropertyValue *baudRate;
  TargetInterfacePropertyValue *byteSize;
  TargetInterfacePropertyValue *timeoutSetting;
};
