#include "ARMNetworkZephConnectTargetInterface.h"

#include "ARMTargetInterfaceHelperFunctions.h"
#include "ARMUSBZephConnectTargetInterface.h"
#include "HDataLink.h"
#include "HException.h"
#include "PropertyClass.h"
#include "PropertyValueList.h"
#include "TargetInterfacePropertyValue.h"
#include "ZephConnectCommandProtocol.h"

ARMNetworkZephConnectTargetInterface::ARMNetworkZephConnectTargetInterface(TargetInterfaceHelperFunctions *h,
                                                                           ARMTargetInterfaceHelperFunctions *a)
    : TarvikARMTargetInterface("ARMNetworkZephConnectTargetInterface", h, a)
{
  wireType = QStringLiteral("JTAG");
  const QString page, group = QStringLiteral("Interface");
  ownClasses.emplace_back(new PropertyClass(
      QStringLiteral("host"), PropertyClass::String, page, group, QStringLiteral("Host"),
      QStringLiteral("The IP address or DNS name of the network ZephConnect server is running on."),
      QStringLiteral("localhost")));
  hostValue = std::make_unique<TargetInterfacePropertyValue>(ownClasses.back().get());
  ownClasses.emplace_back(new PropertyClass(QStringLiteral("port"), PropertyClass::IntegerRange, 0, 65535, page, group,
                                            QStringLiteral("Port Number"),
                                            QStringLiteral("The port number the network ZephConnect server is using."),
                                            19021));
  portValue = std::make_unique<TargetInterfacePropertyValue>(ownClasses.back().get());
}

ARMNetworkZephConnectTargetInterface::~ARMNetworkZephConnectTargetInterface()
{
  if (adapterOpen)
    engine.operations.ARMD_close(&engine);
  adapterOpen = false;
  delete engine.link;
  engine.link = nullptr;
}

QString ARMNetworkZephConnectTargetInterface::icon() { return QStringLiteral("usb_adapter"); }
QString ARMNetworkZephConnectTargetInterface::host() const { return hostValue->propertyValue(); }
int ARMNetworkZephConnectTargetInterface::port() const { return portValue->propertyValue().toInt(); }
void ARMNetworkZephConnectTargetInterface::setHost(const QString &h) { hostValue->setPropertyValue(h); }
void ARMNetworkZephConnectTargetInterface::setPort(int p) { portValue->setPropertyValue(QString::number(p)); }

void ARMNetworkZephConnectTargetInterface::propertyValues(PropertyValueList &list)
{
  list.appendUnique(hostValue.get());
  list.appendUnique(portValue.get());
  TarvikARMTargetInterface::propertyValues(list);
}

void ARMNetworkZephConnectTargetInterface::connect(const QString &connection, bool identify)
{
  try {
    TarvikARMTargetInterface::connect(connection, identify);
  } catch (HException &e) {
    // What the peer answered (or did not) means little without where it
    // is; a message that names the host already says it.
    if (!QString::fromStdString(e.message).contains(host()))
      e.message += (QStringLiteral(" (network ZephConnect server at ") + host() + QLatin1Char(':') + QString::number(port()) +
                    QLatin1Char(')'))
                       .toStdString();
    throw;
  }
}

void ARMNetworkZephConnectTargetInterface::openAdapter(bool, bool)
{
  ARMDConfig config;
  fillAdapterConfiguration(&config);
  try {
    ARMD_initNetworkZephConnect(&engine, host(), port());
  } catch (const HException &e) {
    throw HException(QStringLiteral("Cannot open target interface: ") + QString::fromStdString(e.message));
  }
  if (engine.operations.ARMD_open(&engine, nullptr, &config, nullptr))
    adapterOpen = true;
}

void ARMNetworkZephConnectTargetInterface::closeAdapter()
{
  if (adapterOpen)
    engine.operations.ARMD_close(&engine);
  adapterOpen = false;
}

ARMDebugInterface *ARMNetworkZephConnectTargetInterface::createDebugInterface(int type, int coreType)
{
  const int core = ARMUSBZephConnectTargetInterface::coreForDebugInterface(
      coreType, armHelperFunctions() ? armHelperFunctions()->architecture() : 0);
  // An unknown core took the first debug-interface type; its M-profile
  // architecture means ADIv5.
  if (coreType == 0 && core != 0 && type == 1)
    type = 5;
  return TarvikARMTargetInterface::createDebugInterface(type, core);
}
