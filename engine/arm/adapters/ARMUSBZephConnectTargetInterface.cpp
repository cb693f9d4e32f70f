#include "ARMUSBZephConnectTargetInterface.h"

#include "ARMTargetInterfaceHelperFunctions.h"
#include "HDataLink.h"
#include "HException.h"
#include "HostPlatform.h"
#include "PropertyClass.h"
#include "PropertyValueList.h"
#include "TargetInterfacePropertyValue.h"
#include "UsbBackend.h"
#include "ZephConnectAncientProtocol.h"
#include "ZephConnectCommandProtocol.h"

ARMUSBZephConnectTargetInterface::ARMUSBZephConnectTargetInterface(TargetInterfaceHelperFunctions *h,
                                                                   ARMTargetInterfaceHelperFunctions *a)
    : TarvikARMTargetInterface("ARMUSBZephConnectTargetInterface", h, a)
{
  wireType = QStringLiteral("JTAG");
  auto make = [this](PropertyClass *p, std::unique_ptr<TargetInterfacePropertyValue> &value, bool readOnly) {
    ownClasses.emplace_back(p);
    p->setReadOnly(readOnly);
    value = std::make_unique<TargetInterfacePropertyValue>(p);
  };
  const QString page, group = QStringLiteral("Interface");
  make(new PropertyClass(QStringLiteral("connectedSerialNumber"), PropertyClass::String, page, group,
                         QStringLiteral("Serial Number"),
                         QStringLiteral("The serial number of the currently connected ZephConnect.")),
       serialValue, true);
  make(new PropertyClass(QStringLiteral("interfaceInformation"), PropertyClass::String, page, group,
                         QStringLiteral("Information"), QStringLiteral("Interface connection information.")),
       informationValue, true);
  make(new PropertyClass(QStringLiteral("modelInformation"), PropertyClass::String, page, group,
                         QStringLiteral("Model"), QStringLiteral("ZephConnect Model.")),
       modelValue, true);
  make(new PropertyClass(QStringLiteral("adaptiveClocking"), PropertyClass::Enumeration,
                         QStringList{QStringLiteral("No"), QStringLiteral("Yes"), QStringLiteral("Auto")}, page,
                         QStringLiteral("JTAG"), QStringLiteral("Adaptive Clocking"),
                         QStringLiteral("Specifies whether JTAG adaptive clocking should be used."), QStringLiteral("Auto")),
       adaptiveValue, false);
  make(new PropertyClass(QStringLiteral("target_voltage"), PropertyClass::String, page, group,
                         QStringLiteral("Target Voltage"), QStringLiteral("The target's JTAG reference voltage."),
                         QStringLiteral("Not Available")),
       voltageValue, true);
}

ARMUSBZephConnectTargetInterface::~ARMUSBZephConnectTargetInterface()
{
  if (adapterOpen)
    engine.operations.ARMD_close(&engine);
  adapterOpen = false;
  // A link made by a model's set-up whose open never ran.
  delete engine.link;
  engine.link = nullptr;
}

QString ARMUSBZephConnectTargetInterface::modelOf(uint16_t productId)
{
  switch (productId) {
  case 2: return QStringLiteral("ZephConnect Ancient");
  case 3: return QStringLiteral("ZephConnect Classic");
  case 4: case 7: return QStringLiteral("ZephConnect Lite");
  case 6: return QStringLiteral("ZephConnect");
  case 16: return QStringLiteral("ZephConnect Pro");
  default: return QString();
  }
}

UsbDeviceInfoList ARMUSBZephConnectTargetInterface::attachedAdapters()
{
  UsbDeviceInfoList out;
  for (const UsbDeviceInfo &d : filterUsbDevicesById(listUsbDevices(0), vendorId, -1))
    if (!modelOf(d.productId).isEmpty())
      out.append(d);
  return out;
}

QStringList ARMUSBZephConnectTargetInterface::connections()
{
  QStringList out;
  for (const UsbDeviceInfo &d : attachedAdapters())
    out << d.serialNumber;
  return out;
}

QString ARMUSBZephConnectTargetInterface::icon()
{
  return isConnected() ? QStringLiteral("usb_adapter_connected") : QStringLiteral("usb_adapter");
}

QString ARMUSBZephConnectTargetInterface::connectedSerialNumber() const { return serialValue->propertyValue(); }
QString ARMUSBZephConnectTargetInterface::interfaceInformation() const { return informationValue->propertyValue(); }
QString ARMUSBZephConnectTargetInterface::modelInformation() const { return modelValue->propertyValue(); }
QString ARMUSBZephConnectTargetInterface::targetVoltage() const { return voltageValue->propertyValue(); }
QString ARMUSBZephConnectTargetInterface::adaptiveClocking() const { return adaptiveValue->propertyValue(); }
void ARMUSBZephConnectTargetInterface::setAdaptiveClocking(const QString &v) { adaptiveValue->setPropertyValue(v); }

uint32_t ARMUSBZephConnectTargetInterface::serialNumberValue() const
{
  bool ok = false;
  const uint32_t v = connectedSerialNumber().toUInt(&ok, 16);
  return ok ? v : 0;
}

void ARMUSBZephConnectTargetInterface::propertyValues(PropertyValueList &list)
{
  if (isConnected()) {
    list.appendUnique(serialValue.get());
    list.appendUnique(informationValue.get());
    list.appendUnique(modelValue.get());
    list.appendUnique(voltageValue.get());
  }
  list.appendUnique(adaptiveValue.get());
  TarvikARMTargetInterface::propertyValues(list);
}

bool ARMUSBZephConnectTargetInterface::coreNeedsRTCK()
{
  const int core = armHelperFunctions() ? armHelperFunctions()->coreType() : 0;
  return core == 2 || (core >= 5 && core <= 12);
}

void ARMUSBZephConnectTargetInterface::fillAdapterConfiguration(ARMDConfig *config)
{
  TarvikARMTargetInterface::fillAdapterConfiguration(config);
  const QString mode = adaptiveClocking();
  if (mode == QLatin1String("Yes") || (mode == QLatin1String("Auto") && coreNeedsRTCK() && adaptiveClockingActive))
    config->configFlags |= ARMD_AdaptiveClock;
}

bool ARMUSBZephConnectTargetInterface::rtckResponds(int ms)
{
  for (int level : {1, 0}) {
    engine.operations.ARMD_setTCK(&engine, level);
    const uint32_t start = millisecondClock();
    while (engine.operations.ARMD_getRTCK(&engine) != level) {
      if (int(millisecondClock() - start) > ms)
        return false;
      callIdleCallback();
    }
  }
  return true;
}

void ARMUSBZephConnectTargetInterface::closeAndThrow(const QString &message)
{
  engine.operations.ARMD_close(&engine);
  adapterOpen = false;
  throw HException(message);
}

static QString rtckMessage()
{
  return QStringLiteral("The RTCK signal is not responding, disable \"Adaptive Clocking\" mode.");
}

void ARMUSBZephConnectTargetInterface::openAncient(const UsbDeviceInfo &device, ARMDConfig &config)
{
  ARMD_initAncientOperations(&engine);
  const QByteArray serial = device.serialNumber.toLatin1();
  const bool autoClock = adaptiveClocking() == QLatin1String("Auto");
  if (autoClock && coreNeedsRTCK())
    config.configFlags |= ARMD_AdaptiveClock;
  char report[8] = {};
  engine.operations.ARMD_open(&engine, serial.constData(), &config, report);
  adapterOpen = true;
  const int kind = uint8_t(report[0]) << 8 | uint8_t(report[1]);
  const int features = uint8_t(report[6]) << 8 | uint8_t(report[7]);
  if (kind != 2)
    closeAndThrow(QStringLiteral("ZephConnect not running ARM version of firmware"));
  if ((config.configFlags & ARMD_AdaptiveClock) && !(features & 0x8)) {
    if (!autoClock)
      closeAndThrow(QStringLiteral("Adaptive JTAG clocking mode is not available with the installed ZephConnect firmware."));
    config.configFlags &= ~ARMD_AdaptiveClock;
  }
  if (config.configFlags & ARMD_AdaptiveClock) {
    if (rtckResponds(10)) {
      adaptiveClockingActive = true;
    } else if (autoClock) {
      // Under "Auto" a target without RTCK runs on the fixed clock: open
      // again without adaptive clocking.
      adaptiveClockingActive = false;
      config.configFlags &= ~ARMD_AdaptiveClock;
      engine.operations.ARMD_close(&engine);
      adapterOpen = false;
      engine.operations.ARMD_open(&engine, serial.constData(), &config, report);
      adapterOpen = true;
    } else {
      engine.operations.ARMD_close(&engine);
      adapterOpen = false;
      throwOpenError(rtckMessage());
    }
  } else if (adaptiveClocking() == QLatin1String("Yes") && !rtckResponds(10)) {
    engine.operations.ARMD_close(&engine);
    adapterOpen = false;
    throwOpenError(rtckMessage());
  }
  if (((config.configFlags >> 8) & 0xFF) > 1 && !(features & 0x10))
    closeAndThrow(QStringLiteral("JTAG clock division mode is not available with the installed ZephConnect firmware"));
  if (config.postIRBits || config.preIRBits || config.postDRDevices || config.preDRDevices)
    closeAndThrow(QStringLiteral("JTAG daisy-chaining is not supported with this target interface"));
  QStringList caps;
  caps << ((features & 0x8) ? QStringLiteral("Variable Rate Clock") : QStringLiteral("Maximum Rate Clock"));
  if (features & 0x1)
    caps << QStringLiteral("ARM7");
  if (features & 0x2)
    caps << QStringLiteral("ARM9");
  if (features & 0x4)
    caps << QStringLiteral("XScale");
  informationValue->setPropertyValue(caps.join(QStringLiteral(", ")));
}

bool ARMUSBZephConnectTargetInterface::openCommandProtocol(const UsbDeviceInfo &device, ARMDConfig &config,
                                                           char *information)
{
  const bool pro = device.productId == 16;
  const QString mode = adaptiveClocking();
  // Under "Auto" a core that needs RTCK tries adaptive clocking first and
  // falls back to the fixed clock when RTCK does not follow TCK; the Pro
  // does the same rather than refuse the target.
  if (mode == QLatin1String("Auto") && coreNeedsRTCK()) {
    config.configFlags |= ARMD_AdaptiveClock;
    if (!engine.operations.ARMD_open(&engine, nullptr, &config, information))
      return false;
    adapterOpen = true;
    if (rtckResponds(10)) {
      adaptiveClockingActive = true;
    } else {
      adaptiveClockingActive = false;
      config.configFlags &= ~ARMD_AdaptiveClock;
      if (!engine.operations.ARMD_configure(&engine, &config) && !pro)
        closeAndThrow(QStringLiteral("This ZephConnect cannot autodetect adaptive clocking"));
    }
    return true;
  }
  if (!engine.operations.ARMD_open(&engine, nullptr, &config, information))
    return false;
  adapterOpen = true;
  if (mode == QLatin1String("Yes") && !rtckResponds(10)) {
    engine.operations.ARMD_close(&engine);
    adapterOpen = false;
    throwOpenError(rtckMessage());
  }
  return true;
}

void ARMUSBZephConnectTargetInterface::openAdapter(bool, bool)
{
  UsbDeviceInfoList devices = filterUsbDevicesById(listUsbDevices(0), vendorId, -1);
  if (devices.isEmpty())
    throw HException("No USB ZephConnects are attached");
  const QString serial = requestedSerial;
  if (!serial.isEmpty()) {
    const UsbDeviceInfoList all = devices;
    devices = filterUsbDevicesBySerialNumber(devices, serial);
    if (devices.isEmpty()) {
      bool denied = false;
      for (const UsbDeviceInfo &d : all)
        denied |= d.permissionDenied;
      QString message = QStringLiteral("No USB ZephConnects are attached that have the serial number \"") + serial +
                        QStringLiteral("\"");
      if (denied)
        message += QStringLiteral(" (some ZephConnects could not be opened: ") + QString::fromLatin1(usbPermissionHint()) +
                   QStringLiteral(")");
      throw HException(message);
    }
  }
  ARMDConfig config;
  fillAdapterConfiguration(&config);
  QString lastError;
  for (const UsbDeviceInfo &device : devices) {
    const QString model = modelOf(device.productId);
    if (model.isEmpty())
      continue;
    ARMDConfig c = config;
    char information[128] = {};
    if (device.productId == 2) {
      modelValue->setPropertyValue(model);
      openAncient(device, c);
    } else {
      try {
        switch (device.productId) {
        case 3: ARMD_initZephConnectClassic(&engine, device); break;
        case 4: ARMD_initZephConnectLite(&engine, device); break;
        case 16: ARMD_initZephConnectPro(&engine, device); break;
        default: ARMD_initZephConnectCurrent(&engine, device); break;
        }
      } catch (const HException &e) {
        throw HException(QStringLiteral("Cannot open target interface: ") + QString::fromStdString(e.message));
      }
      modelValue->setPropertyValue(model);
      if (!openCommandProtocol(device, c, information))
        continue;
      informationValue->setPropertyValue(QString::fromLatin1(information));
    }
    serialValue->setPropertyValue(device.serialNumber);
    const int mv = engine.operations.ARMD_getTargetVoltage(&engine);
    voltageValue->setPropertyValue(mv < 0 ? QStringLiteral("Not Available")
                                          : QString::asprintf("%d.%03d V", mv / 1000, mv % 1000));
    return;
  }
  bool denied = false;
  for (const UsbDeviceInfo &d : devices)
    denied |= d.permissionDenied && !modelOf(d.productId).isEmpty();
  if (denied)
    throw HException(QStringLiteral("Cannot open target interface: ") + QString::fromLatin1(usbPermissionHint()));
  throw HException("Cannot open target interface");
}

int ARMUSBZephConnectTargetInterface::coreForDebugInterface(int coreType, int architecture)
{
  if (coreType != 0)
    return coreType;
  switch (architecture) {
  case 5: return 13;  // v6M: Cortex-M0
  case 6: return 16;  // v7M: Cortex-M3
  case 7: return 17;  // v7EM: Cortex-M4
  case 10: return 26; // v8M Baseline
  case 11: return 27; // v8M Mainline
  default: return 0;
  }
}

ARMDebugInterface *ARMUSBZephConnectTargetInterface::createDebugInterface(int type, int requestedCore)
{
  const int coreType =
      coreForDebugInterface(requestedCore, armHelperFunctions() ? armHelperFunctions()->architecture() : 0);
  // An unknown core took the first debug-interface type; its M-profile
  // architecture means ADIv5.
  if (requestedCore == 0 && coreType != 0 && type == 1)
    type = 5;
  const QString info = interfaceInformation();
  const bool namesFamilies = info.contains(QLatin1String("ARM7")) || info.contains(QLatin1String("ARM9")) ||
                             info.contains(QLatin1String("XScale"));
  // The information names the families the firmware serves: a family it
  // does not name is refused.
  if (namesFamilies) {
    if ((type == 0 || type == 1) && !info.contains(QLatin1String("ARM7")))
      throw HException("ARM7 support is not available with the installed ZephConnect firmware.");
    if (type == 2 && !info.contains(QLatin1String("ARM9")))
      throw HException("ARM9 support is not available with the installed ZephConnect firmware.");
    if ((type == 3 || type == 4) && !info.contains(QLatin1String("XScale")))
      throw HException("XScale support is not available with the installed ZephConnect firmware.");
  }
  static const int codes[8] = {1, 2, 3, 4, 5, 6, 1, 7};
  const int code = type >= 0 && type < 8 ? codes[type] : 1;
  if (!engine.operations.ARMD_isModeSupported(&engine, code)) {
    engine.operations.ARMD_close(&engine);
    adapterOpen = false;
    throw HException("The selected ZephConnect does not support this debug interface");
  }
  return TarvikARMTargetInterface::createDebugInterface(type, coreType);
}

void ARMUSBZephConnectTargetInterface::closeAdapter()
{
  if (adapterOpen)
    engine.operations.ARMD_close(&engine);
  adapterOpen = false;
  serialValue->setPropertyValue(QString());
  informationValue->setPropertyValue(QString());
  voltageValue->setPropertyValue(QStringLiteral("Not Available"));
}

uint64_t ARMUSBZephConnectTargetInterface::counterValue()
{
  if (!isConnected() || !adapterOpen || !engine.operations.ARMD_getAdapterStatus ||
      engine.operations.ARMD_getAdapterStatus(&engine) == -2)
    return 0;
  return TarvikARMTargetInterface::counterValue();
}
