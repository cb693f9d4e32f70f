#include "TargetJTAGInterface.h"

#include "ESContext.h"
#include "ESConversions.h"
#include "HostPlatform.h"

#include <QDomDocument>
#include <QFile>

#include <algorithm>

TargetJTAGInterface::TargetJTAGInterface() = default;
TargetJTAGInterface::~TargetJTAGInterface() = default;

bool TargetJTAGInterface::hasJTAG() { return true; }

void TargetJTAGInterface::resetTAP()
{
  resetToTestLogicReset();
  goToRunTestIdle();
}

int TargetJTAGInterface::maxScanLength(bool) { return 8192; }

void TargetJTAGInterface::cycleTCK(unsigned n)
{
  for (unsigned i = 0; i < n; i++)
    clockTCK();
}

void TargetJTAGInterface::resetToTestLogicReset()
{
  setTMS(true);
  cycleTCK(6);
}

void TargetJTAGInterface::goToRunTestIdle()
{
  setTMS(false);
  clockTCK();
}

void TargetJTAGInterface::beginScanSession() {}
void TargetJTAGInterface::endScanSession() {}

int TargetJTAGInterface::measureScanChain(TargetJTAGInterface &jtag, bool instructionRegister)
{
  const int n = std::min(jtag.maxScanLength(instructionRegister), 8192) / 2;
  if (n <= 0)
    return 0;
  jtag.fillScanChain(false, 0, n - 1);
  jtag.fillScanChain(true, n, 2 * n - 1);
  if (instructionRegister)
    jtag.scanIR(2 * n, 1);
  else
    jtag.scanDR(2 * n, 1);
  for (int i = 0; i < n; i++)
    if (jtag.unpackScanChain(n + i, n + i) != 0)
      return i;
  return 0;
}

namespace {

struct TypeEntry
{
  const char *name;
  int irLength;
};

const TypeEntry typeTable[] = {{"AVR", -1},   {"AVRX", -1},   {"ARM7", 4},    {"ARM9", 4},     {"ARM10", -1},
                               {"ARM11", 5},  {"ADIv5", 4},   {"XSCALE", -1}, {"XSCALE2", -1}, {"Feroceon", -1}};

bool parseHex(const QString &text, unsigned &value)
{
  bool ok = false;
  QString t = text.trimmed();
  if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
    t = t.mid(2);
  value = t.toUInt(&ok, 16);
  return ok && !t.isEmpty();
}

// The first device element that matches the IDCODE; null element when none.
QDomElement findDevice(const QDomDocument &document, unsigned idcode)
{
  const QDomNodeList devices = document.elementsByTagName(QStringLiteral("device"));
  for (int i = 0; i < devices.count(); i++) {
    const QDomElement e = devices.at(i).toElement();
    unsigned mask = 0xFFFFFFFFu, value = 0;
    const QString maskText = e.attribute(QStringLiteral("mask"));
    if (!maskText.isEmpty() && !parseHex(maskText, mask))
      continue;
    if (!parseHex(e.attribute(QStringLiteral("idcode")), value))
      continue;
    if ((idcode & mask) == value && !e.text().trimmed().isEmpty())
      return e;
  }
  return QDomElement();
}

QDomDocument readTable(const QString &path)
{
  QDomDocument document;
  QFile file(path);
  if (file.open(QIODevice::ReadOnly) && !document.setContent(&file))
    document = QDomDocument();
  return document;
}

} // namespace

int TargetJTAGInterface::deviceTypeCode(const QString &typeName, int *defaultIRLength)
{
  for (int i = 0; i < int(sizeof typeTable / sizeof typeTable[0]); i++) {
    if (typeName == QLatin1String(typeTable[i].name)) {
      if (defaultIRLength)
        *defaultIRLength = typeTable[i].irLength;
      return i;
    }
  }
  if (defaultIRLength)
    *defaultIRLength = -1;
  return OtherDevice;
}

QString TargetJTAGInterface::deviceTablePath()
{
  return installDirectory() + QStringLiteral("/targets/devices.xml");
}

bool TargetJTAGInterface::lookupDevice(unsigned idcode, int &type, QString &deviceName, QString &manufacturer,
                                       int &irLength)
{
  return lookupDevice(deviceTablePath(), idcode, type, deviceName, manufacturer, irLength);
}

bool TargetJTAGInterface::lookupDevice(const QString &tablePath, unsigned idcode, int &type, QString &deviceName,
                                       QString &manufacturer, int &irLength)
{
  type = OtherDevice;
  irLength = -1;
  const unsigned code = (idcode >> 1) & 0x7FF;
  manufacturer = QString::asprintf("0x%03x", code);
  const QDomDocument document = readTable(tablePath);
  const QDomElement device = findDevice(document, idcode);
  if (!device.isNull()) {
    deviceName = device.text().trimmed();
    type = deviceTypeCode(device.attribute(QStringLiteral("type")), &irLength);
    if (device.hasAttribute(QStringLiteral("irlen"))) {
      bool ok = false;
      const int n = device.attribute(QStringLiteral("irlen")).trimmed().toInt(&ok, 10);
      if (ok)
        irLength = n;
    }
  }
  const QDomNodeList makers = document.elementsByTagName(QStringLiteral("manufacturer"));
  for (int i = 0; i < makers.count(); i++) {
    const QDomElement e = makers.at(i).toElement();
    unsigned value = 0;
    if (parseHex(e.attribute(QStringLiteral("code")), value) && value == code) {
      manufacturer = e.text().trimmed();
      break;
    }
  }
  return !device.isNull();
}

bool TargetJTAGInterface::checkDeviceType(unsigned idcode, const char *expectedType, QString &message)
{
  return checkDeviceType(deviceTablePath(), idcode, expectedType, message);
}

bool TargetJTAGInterface::checkDeviceType(const QString &tablePath, unsigned idcode, const char *expectedType,
                                          QString &message)
{
  const QDomElement device = findDevice(readTable(tablePath), idcode);
  const QString expected = QString::fromUtf8(expectedType ? expectedType : "");
  if (device.isNull()) {
    message = QString::asprintf("Expected %s found IDCODE 0x%08x", expected.toUtf8().constData(), idcode);
    return false;
  }
  const QString found = device.attribute(QStringLiteral("type"));
  if (found == expected)
    return true;
  message = QString::asprintf("Expected %s found %s IDCODE 0x%08x", expected.toUtf8().constData(),
                              found.toUtf8().constData(), idcode);
  return false;
}

namespace {

struct JTAGMethod
{
  int index;
  const char *name;
  int length;
  const char *help;
};

const JTAGMethod jtagMethods[] = {
    {0, "selectDevice", 4,
     "<b>TargetInterface.selectDevice(irPre, irPost, drPre, drPost)</b> sets the instruction and data register "
     "(number of devices) pre and post bits."},
    {1, "packScanChain", 3,
     "<b>TargetInterface.packScanChain(data, lsb, msb)</b> packs data from lsb (least significant bit) to msb (most "
     "significant bit) into internal buffer."},
    {2, "unpackScanChain", 2,
     "<b>TargetInterface.unpackScanChain(lsb, msb)</b> unpacks data from lsb (least significant bit) to msb (most "
     "significant bit) from internal buffer and returns the result."},
    {3, "fillScanChain", 3,
     "<b>TargetInterface.fillScanChain(bool, lsb, msb)</b> sets bits from lsb (least significant bit) to msb (most "
     "significant bit) in internal buffer to bool value."},
    {4, "scanIR", 2,
     "<b>TargetInterface.scanIR(length, count)</b> scans length bits from the internal buffer into the instruction "
     "register and puts the result into the internal buffer (count specifies the number of times the function is "
     "done)."},
    {5, "scanDR", 2,
     "<b>TargetInterface.scanDR(length, count)</b> scans length bits from the internal buffer into the data register "
     "and puts the result into the internal buffer (count specifies the number of times the function is done)."},
    {9, "cycleTCK", 1, "<b>TargetInterface.cycleTCK(n)</b> provide n TCK clock cycles."},
    {6, "setTMS", 1, "<b>TargetInterface.setTMS(v)</b> clear/set TMS signal."},
    {7, "setTDI", 1, "<b>TargetInterface.setTDI(v)</b> clear/set TDI signal."},
    {8, "getTDO", 0, "<b>TargetInterface.getTDO()</b> return the TDO signal."},
};

} // namespace

void TargetJTAGInterface::defineScriptMethods(ESContext &context, ESObject *prototype, ESClass *scriptClass)
{
  for (const JTAGMethod &m : jtagMethods) {
    const QByteArray fullName = QByteArray("TargetJTAGInterface.prototype.") + m.name;
    context.addMethod(prototype, ESMethodInfo(m.name, fullName.constData(), m.length, 0, m.index, m.help),
                      context.functionPrototype, scriptClass);
  }
}

void TargetJTAGInterface::callScriptMethod(ESContext *c, int index, int argc, ESValue *args)
{
  auto integer = [&](int n) { return toInt32(c, ESClass::argument(n, argc, args)); };
  switch (index) {
  case 0:
    selectDevice(integer(0), integer(1), integer(2), integer(3));
    return;
  case 1:
    packScanChain(toUint32(c, ESClass::argument(0, argc, args)), integer(1), integer(2));
    return;
  case 2:
    args[0] = ESValue::fromNumber(unpackScanChain(integer(0), integer(1)));
    return;
  case 3:
    fillScanChain(toBoolean(ESClass::argument(0, argc, args)), integer(1), integer(2));
    return;
  case 4:
    scanIR(integer(0), integer(1));
    return;
  case 5:
    scanDR(integer(0), integer(1));
    return;
  case 6:
    setTMS(toBoolean(ESClass::argument(0, argc, args)));
    return;
  case 7:
    setTDI(toBoolean(ESClass::argument(0, argc, args)));
    return;
  case 8:
    args[0] = ESValue::fromNumber(getTDO());
    return;
  case 9:
    cycleTCK(toUint32(c, ESClass::argument(0, argc, args)));
    return;
  }
}
