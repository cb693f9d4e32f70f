#include "TarvikDruvanTraxelTargetInterface.h"

#include "ARMTargetInterfaceHelperFunctions.h"
#include "ARMUSBZephConnectTargetInterface.h"
#include "HDataLink.h"
#include "HException.h"
#include "TraxelOperations.h"

TarvikDruvanTraxelTargetInterface::TarvikDruvanTraxelTargetInterface(TargetInterfaceHelperFunctions *h,
                                                                     ARMTargetInterfaceHelperFunctions *a)
    : TarvikARMTargetInterface("TarvikDruvanTraxelTargetInterface", h, a)
{
  wireType = QStringLiteral("JTAG");
  setFastMemoryAccesses(true);
}

TarvikDruvanTraxelTargetInterface::~TarvikDruvanTraxelTargetInterface()
{
  if (adapterOpen)
    engine.operations.ARMD_close(&engine);
  adapterOpen = false;
  delete engine.link;
  engine.link = nullptr;
}

void TarvikDruvanTraxelTargetInterface::openAdapter(bool, bool)
{
  ARMDConfig config;
  fillAdapterConfiguration(&config);
  const UsbDeviceInfoList devices = filterUsbDevicesById(listUsbDevices(0), vendorId, productId);
  if (devices.isEmpty())
    throw HException("No Traxel devices attached");
  try {
    installTraxelOperations(&engine, &config, devices.first());
    if (!engine.operations.ARMD_open(&engine, nullptr, &config, nullptr))
      throwOpenError(QStringLiteral("Cannot open target interface"));
  } catch (const HException &e) {
    const QString text = QString::fromStdString(e.message);
    if (text.startsWith(QLatin1String("Cannot open target interface")))
      throw;
    throw HException(QStringLiteral("Cannot open target interface: ") + text);
  }
  adapterOpen = true;
}

ARMDebugInterface *TarvikDruvanTraxelTargetInterface::createDebugInterface(int type, int coreType)
{
  const int core = ARMUSBZephConnectTargetInterface::coreForDebugInterface(
      coreType, armHelperFunctions() ? armHelperFunctions()->architecture() : 0);
  if (coreType == 0 && core != 0 && type == 1)
    type = 5;
  return TarvikARMTargetInterface::createDebugInterface(type, core);
}
