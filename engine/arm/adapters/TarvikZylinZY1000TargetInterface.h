// TarvikZylinZY1000TargetInterface: the native engine on a Zylin ZY1000,
// reached over TCP by host name and port.
#ifndef MORVALEN_TARVIKZYLINZY1000TARGETINTERFACE_H
#define MORVALEN_TARVIKZYLINZY1000TARGETINTERFACE_H

#include "TarvikARMTargetInterface.h"

class TarvikZylinZY1000TargetInterface : public TarvikARMTargetInterface
{
public:
  TarvikZylinZY1000TargetInterface(TargetInterfaceHelperFunctions *helper, ARMTargetInterfaceHelperFunctions *armHelper);
  ~TarvikZylinZY1000TargetInterface() override;
  void propertyValues(PropertyValueList &list) override;
  // The ZY1000 drives JTAG only.
  bool usesJTAG() override { return true; }
  int prefersSWD(bool &out) override
  {
    out = false;
    return 1;
  }
  QString hostname() const;
  void setHostname(const QString &host);
  QString port() const;
  void setPort(const QString &port);
  // The port text read as a C number ("0x" hexadecimal, a leading 0
  // octal); empty: 7777; not a number: 0.
  static int portNumber(const QString &text);

  // A failing connection names the host and port it was made to.
  void connect(const QString &connection, bool identify) override;

protected:
  void openAdapter(bool open, bool identify) override;
  ARMDebugInterface *createDebugInterface(int debugInterfaceType, int coreType) override;

private:
  std::vector<std::unique_ptr<PropertyClass>> ownClasses;
  std::unique_ptr<TargetInterfacePropertyValue> hostValue, portValue;
};

#endif
