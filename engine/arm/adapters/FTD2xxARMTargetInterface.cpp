#include "FTD2xxARMTargetInterface.h"

#include "ADIv5FastDelayProperty.h"
#include "ARMTargetInterfaceHelperFunctions.h"
#include "ARMUSBZephConnectTargetInterface.h"
#include "HDataLink.h"
#include "HException.h"
#include "PropertyClass.h"
#include "PropertyValueList.h"
#include "TargetInterfacePropertyValue.h"

const char *const FTD2xxARMTargetInterface::pinNames[17] = {
  "outputValue", "outputDirection", "outputValue2", "trstMask", "trstXORMask", "srstMask", "srstXORMask",
  "swdEnableMask", "swdEnableXORMask", "swdDirectionMask", "swdDirectionXORMask", "connectedLedMask",
  "connectedLedXORMask", "runningLedMask", "runningLedXORMask", "disconnectedOutputValue",
  "disconnectedOutputDirection"};

namespace {
struct PinText
{
  const char *shortText, *longText;
};
const PinText pinTexts[17] = {
  {"Output Value", "Specifies the initial value of the FT2232 output pins on connection."},
  {"Output Pins", "Specifies the FT2232 pins that are to be configured for output."},
  {"Output Value 2", "If non-zero the 2nd initial value of the FT2232 output pins on connection."},
  {"nTRST Mask", "Specifies the FT2232 output pin(s) to use for the nTRST signal."},
  {"nTRST Inversion Mask", "Specifies the FT2232 output pin(s) to invert when setting the nTRST signal."},
  {"nSRST Mask", "Specifies the FT2232 output pin(s) to use for the nSRST signal."},
  {"nSRST Inversion Mask", "Specifies the FT2232 output pin(s) to invert when setting the nSRST signal."},
  {"SWD Enable Mask", "Specifies the FT2232 output pin(s) to use when enabling serial wire debug."},
  {"SWD Enable Inversion Mask", "Specifies the FT2232 output pin(s) to invert when enabling serial wire ."},
  {"SWD Direction Mask", "Specifies the FT2232 output pin(s) to use to set serial wire debug to output."},
  {"SWD Direction Inversion Mask", "Specifies the FT2232 output pin(s) to invert to set serial wire debug to output."},
  {"Connected LED Mask", "Specifies the FT2232 output pin(s) to use for the 'connected' LED."},
  {"Connected LED Inversion Mask", "Specifies the FT2232 output pin(s) to invert when setting 'connected' LED."},
  {"Running LED Mask", "Specifies the FT2232 output pin(s) to use for the 'running' LED"},
  {"Running LED Inversion Mask", "Specifies the FT2232 output pin(s) to invert when setting the 'running' LED."},
  {"Disconnected Output Value", "Specifies the value of the FT2232 output pins when disconnected."},
  {"Disconnected Output Pins", "Specifies the FT2232 pins that are to be configured for output when disconnected."},
};

uint16_t pinWord(const FT2232Pins &p, int i)
{
  const uint16_t words[17] = {p.outputValue, p.outputDirection, p.outputValue2, p.trstMask, p.trstXORMask,
                              p.srstMask, p.srstXORMask, p.swdEnableMask, p.swdEnableXORMask, p.swdDirectionMask,
                              p.swdDirectionXORMask, p.connectedLedMask, p.connectedLedXORMask, p.runningLedMask,
                              p.runningLedXORMask, p.disconnectedOutputValue, p.disconnectedOutputDirection};
  return words[i];
}

int hexId(const QString &text)
{
  QString t = text.trimmed();
  if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
    t = t.mid(2);
  bool ok = false;
  const uint v = t.toUInt(&ok, 16);
  return ok && v <= 0xFFFF ? int(v) : -2;
}
} // namespace

FTD2xxARMTargetInterface::FTD2xxARMTargetInterface(const char *className, const Row &row,
                                                   TargetInterfaceHelperFunctions *h,
                                                   ARMTargetInterfaceHelperFunctions *a)
    : TarvikARMTargetInterface(className, h, a), adapterName(QString::fromLatin1(row.adapterName)), options(row.options)
{
  wireType = QStringLiteral("JTAG");
  auto make = [this](PropertyClass *p, std::unique_ptr<TargetInterfacePropertyValue> &value, bool readOnly) {
    ownClasses.emplace_back(p);
    p->setReadOnly(readOnly);
    value = std::make_unique<TargetInterfacePropertyValue>(p);
  };
  const QString page, itf = QStringLiteral("Interface"), usb = QStringLiteral("FT2232 USB"),
                      pinGroup = QStringLiteral("FT2232 Pin Configuration");
  make(new PropertyClass(QStringLiteral("connectToSerialNumber"), PropertyClass::String, page, itf,
                         QStringLiteral("Use Serial Number"),
                         QStringLiteral("The serial number of the FT2232 device you want to connect to. If multiple "
                                        "FT2232 devices are connected to your system, this property allows you to "
                                        "specify which one to use. If no serial number is specified, the first "
                                        "available FT2232 device will be used.")),
       serialRequestValue, false);
  make(new PropertyClass(QStringLiteral("connectedSerialNumber"), PropertyClass::String, page, itf,
                         QStringLiteral("Serial Number"), QStringLiteral("The serial number of the currently connected FT2232.")),
       serialValue, true);
  make(new PropertyClass(QStringLiteral("usbVid"), PropertyClass::String, page, usb, QStringLiteral("VID"),
                         QStringLiteral("Specifies the USB vendor ID of the FT2232 device."),
                         QString::fromLatin1(row.vendorId)),
       vidValue, false);
  make(new PropertyClass(QStringLiteral("usbPid"), PropertyClass::StringList, page, usb, QStringLiteral("PID"),
                         QStringLiteral("Specifies the USB product ID of the FT2232 device."),
                         QString::fromLatin1(row.productIds)),
       pidValue, false);
  for (int i = 0; i < 17; ++i) {
    const int defaultValue = i == 2 ? 0 : pinWord(row.pins, i);
    make(new PropertyClass(QString::fromLatin1(pinNames[i]), PropertyClass::IntegerHex, 0, 0xFFFF, page, pinGroup,
                           QString::fromLatin1(pinTexts[i].shortText), QString::fromLatin1(pinTexts[i].longText),
                           defaultValue),
         pinValues[size_t(i)], false);
  }
  make(new PropertyClass(QStringLiteral("adaptiveClocking"), PropertyClass::Enumeration,
                         QStringList{QStringLiteral("No"), QStringLiteral("Yes"), QStringLiteral("Auto")}, page,
                         QStringLiteral("JTAG"), QStringLiteral("Adaptive Clocking"),
                         QStringLiteral("Specifies whether JTAG adaptive clocking should be used."), QStringLiteral("Auto")),
       adaptiveValue, false);
  if (options & Channel)
    make(new PropertyClass(QStringLiteral("channel"), PropertyClass::Enumeration,
                           QStringList{QStringLiteral("A"), QStringLiteral("B")}, page, usb, QStringLiteral("Channel"),
                           QStringLiteral("Specifies the FT2232 channel to use"), QStringLiteral("A")),
         channelValue, false);
  if (options & SRSTOpenDrain)
    make(new PropertyClass(QStringLiteral("srstOpenDrain"), page, QStringLiteral("JTAG"), QStringLiteral("nSRST Open Drain"),
                           QStringLiteral("Specifies whether the nSRST signal is open-drain or push-pull."), true),
         srstOpenDrainValue, false);
  if (options & TRSTOpenDrain)
    make(new PropertyClass(QStringLiteral("trstOpenDrain"), page, QStringLiteral("JTAG"), QStringLiteral("nTRST Open Drain"),
                           QStringLiteral("Specifies whether the nTRST signal is open-drain or push-pull."), false),
         trstOpenDrainValue, false);
  make(new PropertyClass(QStringLiteral("UARTSWOPort"), PropertyClass::SerialPortName, page, QStringLiteral("Trace"),
                         QStringLiteral("UART-SWO COM Port"), QStringLiteral("Name of COM port that SWO is connected to.")),
       swoPortValue, false);
  setFastMemoryAccesses(true);
}

FTD2xxARMTargetInterface::~FTD2xxARMTargetInterface()
{
  if (adapterOpen)
    engine.operations.ARMD_close(&engine);
  adapterOpen = false;
  delete engine.link;
  engine.link = nullptr;
}

QString FTD2xxARMTargetInterface::icon()
{
  return isConnected() ? QStringLiteral("usb_adapter_connected") : QStringLiteral("usb_adapter");
}

uint16_t FTD2xxARMTargetInterface::pin(int index) const
{
  bool ok = false;
  const QString t = pinValues[size_t(index)]->propertyValue();
  uint v = t.toUInt(&ok, 16);
  if (!ok)
    v = t.toUInt(&ok, 0);
  return ok ? uint16_t(v) : 0;
}

void FTD2xxARMTargetInterface::setPin(int index, uint16_t value)
{
  pinValues[size_t(index)]->setPropertyValue(QString::asprintf("0x%04X", value));
}

FT2232Pins FTD2xxARMTargetInterface::pins() const
{
  FT2232Pins p;
  uint16_t *words[17] = {&p.outputValue, &p.outputDirection, &p.outputValue2, &p.trstMask, &p.trstXORMask,
                         &p.srstMask, &p.srstXORMask, &p.swdEnableMask, &p.swdEnableXORMask, &p.swdDirectionMask,
                         &p.swdDirectionXORMask, &p.connectedLedMask, &p.connectedLedXORMask, &p.runningLedMask,
                         &p.runningLedXORMask, &p.disconnectedOutputValue, &p.disconnectedOutputDirection};
  for (int i = 0; i < 17; ++i)
    *words[i] = pin(i);
  return p;
}

QString FTD2xxARMTargetInterface::connectedSerialNumber() const { return serialValue->propertyValue(); }
void FTD2xxARMTargetInterface::setConnectToSerialNumber(const QString &s) { serialRequestValue->setPropertyValue(s); }
QString FTD2xxARMTargetInterface::usbVid() const { return vidValue->propertyValue(); }
QStringList FTD2xxARMTargetInterface::usbPids() const
{
  return pidValue->propertyValue().split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

void FTD2xxARMTargetInterface::setOption(const char *name, const QString &value)
{
  const QString n = QString::fromLatin1(name);
  for (auto *v : {channelValue.get(), srstOpenDrainValue.get(), trstOpenDrainValue.get(), adaptiveValue.get(),
                  swoPortValue.get(), vidValue.get(), pidValue.get()})
    if (v && v->propertyClass()->name() == n)
      v->setPropertyValue(value);
}

QString FTD2xxARMTargetInterface::option(const char *name) const
{
  const QString n = QString::fromLatin1(name);
  for (auto *v : {channelValue.get(), srstOpenDrainValue.get(), trstOpenDrainValue.get(), adaptiveValue.get(),
                  swoPortValue.get(), vidValue.get(), pidValue.get()})
    if (v && v->propertyClass()->name() == n)
      return v->propertyValue();
  return QString();
}

void FTD2xxARMTargetInterface::propertyValues(PropertyValueList &list)
{
  list.appendUnique(serialRequestValue.get());
  if (isConnected())
    list.appendUnique(serialValue.get());
  if (showsPins) {
    list.appendUnique(vidValue.get());
    list.appendUnique(pidValue.get());
    for (auto &v : pinValues)
      list.appendUnique(v.get());
  }
  list.appendUnique(adaptiveValue.get());
  for (auto *v : {channelValue.get(), srstOpenDrainValue.get(), trstOpenDrainValue.get()})
    if (v)
      list.appendUnique(v);
  list.appendUnique(swoPortValue.get());
  TarvikARMTargetInterface::propertyValues(list);
}

void FTD2xxARMTargetInterface::fillAdapterConfiguration(ARMDConfig *config)
{
  TarvikARMTargetInterface::fillAdapterConfiguration(config);
  if (adaptiveValue->propertyValue() == QLatin1String("Yes"))
    config->configFlags |= ARMD_AdaptiveClock;
}

UsbDeviceInfoList FTD2xxARMTargetInterface::candidates() const
{
  const int vid = hexId(usbVid());
  UsbDeviceInfoList out;
  if (vid < 0)
    return out;
  const UsbDeviceInfoList all = listUsbDevices(0);
  for (const QString &p : usbPids()) {
    const int pid = hexId(p);
    if (pid >= 0)
      out += filterUsbDevicesById(all, vid, pid);
  }
  return out;
}

QStringList FTD2xxARMTargetInterface::connections()
{
  QStringList out;
  for (const UsbDeviceInfo &d : candidates())
    out << d.serialNumber;
  return out;
}

void FTD2xxARMTargetInterface::openAdapter(bool, bool)
{
  ARMDConfig config;
  fillAdapterConfiguration(&config);
  const UsbDeviceInfoList devices = candidates();
  if (devices.isEmpty()) {
    if (!adapterName.isEmpty())
      throw HException(QStringLiteral("No ") + adapterName + QStringLiteral(" devices are attached"));
    throw HException(QStringLiteral("No USB devices with a VID of ") + usbVid() + QStringLiteral(" and a PID of ") +
                     usbPids().join(QLatin1Char('/')) + QStringLiteral(" attached"));
  }
  adjustPinConfiguration();
  const QString serial = serialRequestValue->propertyValue();
  const int channel = channelValue && channelValue->propertyValue() == QLatin1String("B") ? 1 : 0;
  const FT2232Pins p = pins();
  try {
    installFT2232Operations(&engine, &config, devices.first().vendorId, devices.first().productId, serial, p, channel);
  } catch (const HException &e) {
    throw HException(QStringLiteral("Cannot open target interface: ") + QString::fromStdString(e.message));
  }
  bool opened = false;
  try {
    opened = engine.operations.ARMD_open(&engine, nullptr, &config, nullptr);
  } catch (const HException &e) {
    throw HException(QStringLiteral("Cannot open target interface: ") + QString::fromStdString(e.message));
  }
  if (!opened)
    throwOpenError(QStringLiteral("Cannot open target interface"));
  serialValue->setPropertyValue(ft2232SerialNumber(&engine));
  adapterOpen = true;
  const QString swoPort = swoPortValue->propertyValue();
  if (!swoPort.isEmpty())
    swo = std::make_unique<FT2232SWOCapture>(swoPort);
}

void FTD2xxARMTargetInterface::closeAdapter()
{
  if (adapterOpen)
    engine.operations.ARMD_close(&engine);
  adapterOpen = false;
  swo.reset();
  serialValue->setPropertyValue(QString());
}

ARMDebugInterface *FTD2xxARMTargetInterface::createDebugInterface(int type, int coreType)
{
  const int core = ARMUSBZephConnectTargetInterface::coreForDebugInterface(
      coreType, armHelperFunctions() ? armHelperFunctions()->architecture() : 0);
  if (coreType == 0 && core != 0 && type == 1)
    type = 5;
  return TarvikARMTargetInterface::createDebugInterface(type, core);
}

void FTD2xxARMTargetInterface::call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args)
{
  if (!setADIv5FastDelayProperty(&engine, context, function, argc, args))
    TarvikARMTargetInterface::call(context, function, thisObject, argc, args);
}
