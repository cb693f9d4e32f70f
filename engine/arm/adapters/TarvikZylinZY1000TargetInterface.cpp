#include "TarvikZylinZY1000TargetInterface.h"

#include <cstdlib>

#include "ARMTargetInterfaceHelperFunctions.h"
#include "ARMUSBZephConnectTargetInterface.h"
#include "HDataLink.h"
#include "HException.h"
#include "PropertyClass.h"
#include "PropertyValueList.h"
#include "TargetInterfacePropertyValue.h"
#include "ZY1000Operations.h"

TarvikZylinZY1000TargetInterface::TarvikZylinZY1000TargetInterface(TargetInterfaceHelperFunctions *h,
                                                                   ARMTargetInterfaceHelperFunctions *a)
    : TarvikARMTargetInterface("TarvikZylinZY1000TargetInterface", h, a)
{
  wireType = QStringLiteral("JTAG");
  const QString page, group = QStringLiteral("Networking");
  ownClasses.emplace_back(new PropertyClass(QStringLiteral("hostname"), PropertyClass::String, page, group,
                                            QStringLiteral("Hostname"),
                                            QStringLiteral("The hostname or IP address of the ZY1000 to connect to.")));
  hostValue = std::make_unique<TargetInterfacePropertyValue>(ownClasses.back().get());
  ownClasses.emplace_back(new PropertyClass(QStringLiteral("port"), PropertyClass::String, page, group,
                                            QStringLiteral("Port"),
                                            QStringLiteral("Specifies the port number of the ZY1000 to connect to."),
                                            QStringLiteral("7777")));
  portValue = std::make_unique<TargetInterfacePropertyValue>(ownClasses.back().get());
  setFastMemoryAccesses(true);
}

TarvikZylinZY1000TargetInterface::~TarvikZylinZY1000TargetInterface()
{
  if (adapterOpen)
    engine.operations.ARMD_close(&engine);
  adapterOpen = false;
  delete engine.link;
  engine.link = nullptr;
}

QString TarvikZylinZY1000TargetInterface::hostname() const { return hostValue->propertyValue(); }
void TarvikZylinZY1000TargetInterface::setHostname(const QString &h) { hostValue->setPropertyValue(h); }
QString TarvikZylinZY1000TargetInterface::port() const { return portValue->propertyValue(); }
void TarvikZylinZY1000TargetInterface::setPort(const QString &p) { portValue->setPropertyValue(p); }

int TarvikZylinZY1000TargetInterface::portNumber(const QString &text)
{
  const QByteArray t = (text.isEmpty() ? QStringLiteral("7777") : text).toLatin1();
  char *end = nullptr;
  const long v = std::strtol(t.constData(), &end, 0);
  if (end == t.constData() || v < 0 || v > 65535)
    return 0;
  return int(v);
}

void TarvikZylinZY1000TargetInterface::propertyValues(PropertyValueList &list)
{
  list.appendUnique(hostValue.get());
  list.appendUnique(portValue.get());
  TarvikARMTargetInterface::propertyValues(list);
}

void TarvikZylinZY1000TargetInterface::connect(const QString &connection, bool identify)
{
  try {
    TarvikARMTargetInterface::connect(connection, identify);
  } catch (HException &e) {
    // What the peer answered (or did not) means little without where it
    // is; a message that names the host already says it.
    if (!QString::fromStdString(e.message).contains(hostname()))
      e.message += (QStringLiteral(" (ZY1000 at ") + hostname() + QLatin1Char(':') + QString::number(portNumber(port())) +
                    QLatin1Char(')'))
                       .toStdString();
    throw;
  }
}

void TarvikZylinZY1000TargetInterface::openAdapter(bool, bool)
{
  if (hostname().isEmpty())
    throw HException("Hostname not specified, please set hostname target property");
  ARMDConfig config;
  fillAdapterConfiguration(&config);
  try {
    ARMD_initZY1000Operations(&engine, &config, hostname(), portNumber(port()));
  } catch (const HException &e) {
    throw HException(QStringLiteral("Cannot open target interface: ") + QString::fromStdString(e.message));
  }
  if (!engine.operations.ARMD_open(&engine, nullptr, &config, nullptr)) {
    engine.operations.ARMD_close(&engine);
    throwOpenError(QStringLiteral("Cannot open target interface"));
  }
  adapterOpen = true;
}

ARMDebugInterface *TarvikZylinZY1000TargetInterface::createDebugInterface(int type, int coreType)
{
  const int core = ARMUSBZephConnectTargetInterface::coreForDebugInterface(
      coreType, armHelperFunctions() ? armHelperFunctions()->architecture() : 0);
  if (coreType == 0 && core != 0 && type == 1)
    type = 5;
  return TarvikARMTargetInterface::createDebugInterface(type, core);
}
