// ARMNetworkZephConnectTargetInterface: a ZephConnect reached through a
// network server by host and port, speaking the command protocol.
#ifndef MORVALEN_ARMNETWORKZEPHCONNECTTARGETINTERFACE_H
#define MORVALEN_ARMNETWORKZEPHCONNECTTARGETINTERFACE_H

#include "TarvikARMTargetInterface.h"

class ARMNetworkZephConnectTargetInterface : public TarvikARMTargetInterface
{
public:
  ARMNetworkZephConnectTargetInterface(TargetInterfaceHelperFunctions *helper, ARMTargetInterfaceHelperFunctions *armHelper);
  ~ARMNetworkZephConnectTargetInterface() override;
  QString icon() override;
  void propertyValues(PropertyValueList &list) override;
  QString host() const;
  int port() const;
  void setHost(const QString &host);
  void setPort(int port);
  int prefersSWD(bool &out) override
  {
    out = false;
    return 1;
  }

  // A failing connection names the host and port it was made to.
  void connect(const QString &connection, bool identify) override;

protected:
  void openAdapter(bool open, bool identify) override;
  void closeAdapter() override;
  ARMDebugInterface *createDebugInterface(int debugInterfaceType, int coreType) override;

private:
  std::vector<std::unique_ptr<PropertyClass>> ownClasses;
  std::unique_ptr<TargetInterfacePropertyValue> hostValue, portValue;
};

#endif
