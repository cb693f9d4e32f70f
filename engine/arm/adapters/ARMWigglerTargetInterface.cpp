#include "ARMWigglerTargetInterface.h"

#include <chrono>
#include <thread>

#include "ARMTargetInterfaceHelperFunctions.h"
#include "ARMUSBZephConnectTargetInterface.h"
#include "HException.h"
#include "PropertyClass.h"
#include "PropertyValueList.h"
#include "TargetInterfacePropertyValue.h"
#include "WigglerOperations.h"

ARMWigglerTargetInterface::ARMWigglerTargetInterface(const char *className, TargetInterfaceHelperFunctions *h,
                                                     ARMTargetInterfaceHelperFunctions *a, int v)
    : TarvikARMTargetInterface(className, h, a), variant(v)
{
  wireType = QStringLiteral("JTAG");
  auto make = [this](PropertyClass *p, std::unique_ptr<TargetInterfacePropertyValue> &value, bool readOnly) {
    ownClasses.emplace_back(p);
    p->setReadOnly(readOnly);
    value = std::make_unique<TargetInterfacePropertyValue>(p);
  };
  const QString page, connection = QStringLiteral("Connection");
  make(new PropertyClass(QStringLiteral("portName"), PropertyClass::String, page, connection,
                         QStringLiteral("Parallel Port"),
                         QStringLiteral("The parallel port connection to use to connect to target."),
                         QStringLiteral("/dev/parport0")),
       portNameValue, false);
  make(new PropertyClass(QStringLiteral("portAddress"), PropertyClass::String, page, connection,
                         QStringLiteral("Parallel Port Address"),
                         QStringLiteral("The base address of the currently connected parallel port.")),
       portAddressValue, true);
  make(new PropertyClass(QStringLiteral("portSharing"), page, connection, QStringLiteral("Parallel Port Sharing"),
                         QStringLiteral("Specifies whether sharing of the parallel port with other device drivers or "
                                        "programs is permitted."),
                         false),
       sharingValue, false);
  make(new PropertyClass(QStringLiteral("invertNSRST"), page, QStringLiteral("JTAG"), QStringLiteral("Invert nSRST"),
                         QStringLiteral("Specify whether the nSRST signal should be inverted."), true),
       invertValue, false);
}

ARMWigglerTargetInterface::~ARMWigglerTargetInterface()
{
  if (adapterOpen)
    engine.operations.ARMD_close(&engine);
  adapterOpen = false;
}

QString ARMWigglerTargetInterface::icon()
{
  return isConnected() ? QStringLiteral("parallel_port_adapter_connected") : QStringLiteral("parallel_port_adapter");
}

QString ARMWigglerTargetInterface::portName() const { return portNameValue->propertyValue(); }
void ARMWigglerTargetInterface::setPortName(const QString &n) { portNameValue->setPropertyValue(n); }
QString ARMWigglerTargetInterface::portAddress() const { return portAddressValue->propertyValue(); }
void ARMWigglerTargetInterface::setPortSharing(bool on)
{
  sharingValue->setPropertyValue(on ? QStringLiteral("Yes") : QStringLiteral("No"));
}
void ARMWigglerTargetInterface::setInvertNSRST(bool on)
{
  invertValue->setPropertyValue(on ? QStringLiteral("Yes") : QStringLiteral("No"));
}

void ARMWigglerTargetInterface::propertyValues(PropertyValueList &list)
{
  list.appendUnique(portNameValue.get());
  if (isConnected())
    list.appendUnique(portAddressValue.get());
  list.appendUnique(sharingValue.get());
  list.appendUnique(invertValue.get());
  TarvikARMTargetInterface::propertyValues(list);
}

void ARMWigglerTargetInterface::fillAdapterConfiguration(ARMDConfig *config)
{
  TarvikARMTargetInterface::fillAdapterConfiguration(config);
  if (variant == 1)
    config->configFlags |= Wiggler14Pin;
  if (sharingValue->propertyValue() == QLatin1String("Yes"))
    config->configFlags |= WigglerSharing;
  if (invertValue->propertyValue() == QLatin1String("No"))
    config->configFlags |= WigglerNSRSTNotInverted;
}

void ARMWigglerTargetInterface::openAdapter(bool, bool)
{
  ARMD_initWigglerOperations(&engine, variant);
  ARMDConfig config;
  fillAdapterConfiguration(&config);
  const QByteArray path = portName().toLocal8Bit();
  char address[32] = {};
  if (!engine.operations.ARMD_open(&engine, path.constData(), &config, address))
    throwOpenError(QStringLiteral("Cannot open target interface"));
  std::this_thread::sleep_for(std::chrono::microseconds(10));
  adapterOpen = true;
}

ARMDebugInterface *ARMWigglerTargetInterface::createDebugInterface(int type, int coreType)
{
  const int core = ARMUSBZephConnectTargetInterface::coreForDebugInterface(
      coreType, armHelperFunctions() ? armHelperFunctions()->architecture() : 0);
  if (coreType == 0 && core != 0 && type == 1)
    type = 5;
  return TarvikARMTargetInterface::createDebugInterface(type, core);
}

void ARMWigglerTargetInterface::closeAdapter()
{
  portAddressValue->setPropertyValue(QString());
  if (adapterOpen)
    engine.operations.ARMD_close(&engine);
  adapterOpen = false;
}
