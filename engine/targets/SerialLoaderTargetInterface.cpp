#include "SerialLoaderTargetInterface.h"

#include "HException.h"
#include "HSerialLink.h"
#include "PropertyClass.h"
#include "PropertyValueList.h"
#include "TargetInterfacePropertyValue.h"

namespace {

const QString serialPort = QStringLiteral("Serial Port");

PropertyClass *rangeProperty(const char *name, int minimum, int maximum, const char *shortText, const char *longText,
                             int defaultValue)
{
  return new PropertyClass(QString::fromLatin1(name), PropertyClass::IntegerRange, minimum, maximum, QString(),
                           serialPort, QString::fromLatin1(shortText), QString::fromLatin1(longText), defaultValue);
}

} // namespace

SerialLoaderTargetInterface::SerialLoaderTargetInterface(TargetInterfaceHelperFunctions *helper)
    : LoaderTargetInterface("Serial Loader Target Interface", helper),
      portClass(new PropertyClass(QStringLiteral("port"), PropertyClass::String, QString(), serialPort,
                                  QStringLiteral("Serial Port"), QStringLiteral("The serial port to use."),
                                  QStringLiteral("/dev/ttyS0"))),
      baudRateClass(rangeProperty("baudrate", 0, 115200, "Baud Rate", "The baud rate to use.", 9600)),
      byteSizeClass(rangeProperty("bits", 5, 8, "Byte Size", "The number of bits of a byte transmitted and received.",
                                  8)),
      timeoutClass(rangeProperty("timeout", 0, 10000, "Timeout", "The communication timeout value in milliseconds.",
                                 5000)),
      port(new TargetInterfacePropertyValue(portClass)), baudRate(new TargetInterfacePropertyValue(baudRateClass)),
      byteSize(new TargetInterfacePropertyValue(byteSizeClass)),
      timeoutSetting(new TargetInterfacePropertyValue(timeoutClass))
{
}

SerialLoaderTargetInterface::~SerialLoaderTargetInterface()
{
  delete port;
  delete baudRate;
  delete byteSize;
  delete timeoutSetting;
  delete portClass;
  delete baudRateClass;
  delete byteSizeClass;
  delete timeoutClass;
}

HDataLink *SerialLoaderTargetInterface::createLink()
{
  const QByteArray device = port->valueText().toLocal8Bit();
  try {
    return new HSerialLink(device.constData(), baudRate->intValue(), byteSize->intValue(), 0, false, 0);
  } catch (const HException &e) {
    // Say which port could not be opened or set up.
    throw HException("serial port " + device.toStdString() + ": " + e.message);
  }
}

int SerialLoaderTargetInterface::linkTimeout()
{
  return timeoutSetting->intValue();
}

std::string SerialLoaderTargetInterface::linkName()
{
  return "serial link " + port->valueText().toLocal8Bit().toStdString();
}

void SerialLoaderTargetInterface::propertyValues(PropertyValueList &list)
{
  list.appendUnique(port);
  list.appendUnique(baudRate);
  list.appendUnique(byteSize);
  list.appendUnique(timeoutSetting);
  LoaderTargetInterface::propertyValues(list);
}
