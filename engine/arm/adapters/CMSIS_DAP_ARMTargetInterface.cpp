#include "CMSIS_DAP_ARMTargetInterface.h"

#include <QStringList>

#include "ADIv5FastDelayProperty.h"
#include "ARMTargetInterfaceHelperFunctions.h"
#include "ARMUSBZephConnectTargetInterface.h"
#include "CMSISDAPOperations.h"
#include "HDataLink.h"
#include "HException.h"
#include "PropertyClass.h"
#include "PropertyValueList.h"
#include "TargetInterfaceHelperFunctions.h"
#include "TargetInterfacePropertyValue.h"

CMSIS_DAP_ARMTargetInterface::CMSIS_DAP_ARMTargetInterface(TargetInterfaceHelperFunctions *h,
                                                           ARMTargetInterfaceHelperFunctions *a)
    : TarvikARMTargetInterface("CMSIS_DAP_ARMTargetInterface", h, a)
{
  auto make = [this](PropertyClass *p, std::unique_ptr<TargetInterfacePropertyValue> &value, bool readOnly) {
    ownClasses.emplace_back(p);
    p->setReadOnly(readOnly);
    value = std::make_unique<TargetInterfacePropertyValue>(p);
  };
  const QString page, itf = QStringLiteral("Interface"), usb = QStringLiteral("USB");
  make(new PropertyClass(QStringLiteral("connectToSerialNumber"), PropertyClass::String, page, itf,
                         QStringLiteral("Use Serial Number"),
                         QStringLiteral("The serial number of the CMSIS-DAP device you want to connect to. If multiple "
                                        "CMSIS-DAP devices are connected to your system, this property allows you to "
                                        "specify which one to use. If no serial number is specified, the first matching "
                                        "available CMSIS-DAP device will be used.")),
       serialRequestValue, false);
  make(new PropertyClass(QStringLiteral("connectedSerialNumber"), PropertyClass::String, page, itf,
                         QStringLiteral("Serial Number"),
                         QStringLiteral("The serial number of the currently connected CMSIS-DAP.")),
       serialValue, true);
  make(new PropertyClass(QStringLiteral("usbVid"), PropertyClass::String, page, usb, QStringLiteral("VID"),
                         QStringLiteral("Specifies the USB vendor ID of the CMSIS-DAP device. If USB vendor and product "
                                        "IDs are both unspecified, the first matching available CMSIS-DAP device will "
                                        "be used.")),
       vidValue, false);
  make(new PropertyClass(QStringLiteral("usbPid"), PropertyClass::String, page, usb, QStringLiteral("PID"),
                         QStringLiteral("Specifies the USB product ID of the CMSIS-DAP device. If USB vendor and product "
                                        "IDs are both unspecified, the first matching available CMSIS-DAP device will "
                                        "be used.")),
       pidValue, false);
  make(new PropertyClass(QStringLiteral("speed"), PropertyClass::IntegerRange, 0, 1000000000, page,
                         QStringLiteral("JTAG/SWD"), QStringLiteral("Speed"),
                         QStringLiteral("The maximum JTAG/SWD clock frequency in Hz (0 for best possible)."), 0),
       speedValue, false);
  ownClasses.back()->setSuffix(QStringLiteral("Hz"));
  ownClasses.back()->setSpecialValue(QStringLiteral("Best Possible"));
  make(new PropertyClass(QStringLiteral("firmwareVersion"), PropertyClass::String, page, itf,
                         QStringLiteral("Firmware Version"),
                         QStringLiteral("The firmware version of the currently connected CMSIS-DAP interface.")),
       firmwareValue, true);
}

CMSIS_DAP_ARMTargetInterface::~CMSIS_DAP_ARMTargetInterface()
{
  if (adapterOpen)
    engine.operations.ARMD_close(&engine);
  adapterOpen = false;
  delete engine.link;
  engine.link = nullptr;
}

QString CMSIS_DAP_ARMTargetInterface::icon()
{
  return isConnected() ? QStringLiteral("usb_adapter_connected") : QStringLiteral("usb_adapter");
}

QString CMSIS_DAP_ARMTargetInterface::connectToSerialNumber() const { return serialRequestValue->propertyValue(); }
void CMSIS_DAP_ARMTargetInterface::setConnectToSerialNumber(const QString &s) { serialRequestValue->setPropertyValue(s); }
QString CMSIS_DAP_ARMTargetInterface::connectedSerialNumber() const { return serialValue->propertyValue(); }
QString CMSIS_DAP_ARMTargetInterface::usbVid() const { return vidValue->propertyValue(); }
void CMSIS_DAP_ARMTargetInterface::setUsbVid(const QString &v) { vidValue->setPropertyValue(v); }
QString CMSIS_DAP_ARMTargetInterface::usbPid() const { return pidValue->propertyValue(); }
void CMSIS_DAP_ARMTargetInterface::setUsbPid(const QString &v) { pidValue->setPropertyValue(v); }
int CMSIS_DAP_ARMTargetInterface::speed() const { return speedValue->propertyValue().toInt(); }
void CMSIS_DAP_ARMTargetInterface::setSpeed(int hz) { speedValue->setPropertyValue(QString::number(hz)); }
QString CMSIS_DAP_ARMTargetInterface::firmwareVersion() const { return firmwareValue->propertyValue(); }

void CMSIS_DAP_ARMTargetInterface::propertyValues(PropertyValueList &list)
{
  list.appendUnique(serialRequestValue.get());
  list.appendUnique(vidValue.get());
  list.appendUnique(pidValue.get());
  if (isConnected()) {
    list.appendUnique(serialValue.get());
    list.appendUnique(firmwareValue.get());
  }
  list.appendUnique(speedValue.get());
  ARMHardwareTargetInterface::propertyValues(list);
}

namespace {
// A hexadecimal id text ("0x" allowed), -1 (any) when empty; an id that is
// not a number is refused rather than read as any.
int idOf(const QString &text, const char *what)
{
  const QString t = text.trimmed();
  if (t.isEmpty())
    return -1;
  bool ok = false;
  const uint v = t.toUInt(&ok, 16);
  if (!ok || v > 0xFFFF)
    throw HException(QStringLiteral("The CMSIS-DAP %1 \"%2\" is not a hexadecimal USB id").arg(what, t));
  return int(v);
}
} // namespace

UsbDeviceInfoList CMSIS_DAP_ARMTargetInterface::matchingDevices(const QString &vidText, const QString &pidText)
{
  const int vid = idOf(vidText, "VID"), pid = idOf(pidText, "PID");
  UsbDeviceInfoList out;
  for (const UsbDeviceInfo &d : filterUsbDevicesById(listUsbDevices(3), vid, pid))
    if ((vid >= 0 && pid >= 0) || d.product.contains(QLatin1String("CMSIS-DAP")))
      out.append(d);
  return out;
}

void CMSIS_DAP_ARMTargetInterface::openAdapter(bool, bool)
{
  UsbDeviceInfoList devices = matchingDevices(usbVid(), usbPid());
  ARMDConfig config;
  fillAdapterConfiguration(&config);
  const QString serial = connectToSerialNumber();
  if (!serial.isEmpty() && !devices.isEmpty()) {
    devices = filterUsbDevicesBySerialNumber(devices, serial);
    if (devices.isEmpty())
      throw HException(QStringLiteral("Cannot find CMSIS-DAP device matching serial number ") + serial);
  }
  if (devices.isEmpty()) {
    // Say which filter found nothing: the USB ids (one id alone still
    // needs the product text), the serial number.
    QStringList filter;
    if (!usbVid().trimmed().isEmpty())
      filter << QStringLiteral("VID ") + usbVid().trimmed();
    if (!usbPid().trimmed().isEmpty())
      filter << QStringLiteral("PID ") + usbPid().trimmed();
    if (filter.size() == 1)
      filter << QStringLiteral("product text containing CMSIS-DAP");
    if (!serial.isEmpty())
      filter << QStringLiteral("serial number ") + serial;
    throw HException(filter.isEmpty() ? QStringLiteral("No CMSIS-DAP devices are attached")
                                      : QStringLiteral("No CMSIS-DAP devices are attached matching ") +
                                            filter.join(QStringLiteral(", ")));
  }
  const UsbDeviceInfo device = devices.first();
  ARMD_initCMSISDAPOperations(&engine, device);
  if (!engine.operations.ARMD_open(&engine, nullptr, &config, nullptr)) {
    engine.operations.ARMD_close(&engine);
    throwOpenError(QStringLiteral("Cannot open target interface"));
  }
  serialValue->setPropertyValue(device.serialNumber);
  adapterOpen = true;
  const CMSISDAPProbeInfo probe = CMSISDAP_probeInfo(&engine);
  if (helper) {
    helper->beginGroup(QStringLiteral("CMSIS-DAP Log"), false, false, false);
    helper->log(engine.swdMode() ? QStringLiteral("Connected in SWD mode") : QStringLiteral("Connected in JTAG mode"));
    helper->log(QString::asprintf("Max packet count %d", probe.packetCount));
    helper->log(QString::asprintf("Max packet size %d", probe.packetSize));
    helper->endGroup(QString());
  }
  engine.operations.ARMD_setSpeed(&engine, uint32_t(speed()));
  firmwareValue->setPropertyValue(QString::fromLatin1(CMSISDAP_firmwareVersion(&engine).c_str()));
}

void CMSIS_DAP_ARMTargetInterface::closeAdapter()
{
  if (adapterOpen)
    engine.operations.ARMD_close(&engine);
  adapterOpen = false;
  serialValue->setPropertyValue(QString());
  firmwareValue->setPropertyValue(QString());
}

ARMDebugInterface *CMSIS_DAP_ARMTargetInterface::createDebugInterface(int type, int coreType)
{
  const int core = ARMUSBZephConnectTargetInterface::coreForDebugInterface(
      coreType, armHelperFunctions() ? armHelperFunctions()->architecture() : 0);
  if (coreType == 0 && core != 0 && type == 1)
    type = 5;
  return TarvikARMTargetInterface::createDebugInterface(type, core);
}

void CMSIS_DAP_ARMTargetInterface::call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args)
{
  if (!setADIv5FastDelayProperty(&engine, context, function, argc, args))
    TarvikARMTargetInterface::call(context, function, thisObject, argc, args);
}
