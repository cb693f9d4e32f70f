#include "PeripheralSimulator.h"

#include "ESContext.h"
#include "ESConversions.h"
#include "ESNativeError.h"
#include "ESNativeGlobal.h"
#include "HException.h"
#include "PropertyClass.h"
#include "TargetInterface.h"
#include "TargetInterfaceHelperFunctions.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

const QString group = QStringLiteral("Simulator Options");

QString hex(unsigned value)
{
  return QStringLiteral("0x") + QString::number(value, 16);
}

} // namespace

PeripheralSimulator::PeripheralSimulator(TargetInterface *ownerInterface, const QString &defaultFileName)
    : owner(ownerInterface)
{
  fileClass = new PropertyClass(
      QStringLiteral("peripheralFile"), PropertyClass::FileName, QString(), group, QStringLiteral("Peripheral File"),
      QStringLiteral(
          "JavaScript file that simulates peripherals which contains the following functions: <ul>  "
          "<li><b>reset()</b> &#8212; this is called on reset and should reset all state.</li>  "
          "<li><b>pollForInterrupts(elapsedCycleCount)</b> &#8212; this is called to check    for interrupts. It is "
          "passed the elapsed number of cycles since the last time    it was called. It should return -1 if no "
          "interrupt is outstanding or the interrupt    number if an interrupt is outstanding.</li>  "
          "<li><b>loadPeripheral(address, size, debug)</b> &#8212; this is called when a memory read    is made to "
          "the peripheral memory region and should return a value.    The address and size of the memory access "
          "are supplied as the first two parameters.    If the access is for debug purposes the third parameter is "
          "set to 1.</li>  <li><b>storePeripheral(address, size, value)</b> &#8212; this is called when a memory    "
          "write is made to the peripheral memory region.</li></ul>"),
      defaultFileName);
  enableClass = new PropertyClass(QStringLiteral("enablePeripheralFile"), QString(), group,
                                  QStringLiteral("Enable Peripheral File"),
                                  QStringLiteral("Enable JavaScript simulation of peripherals."), false);
  pollClass = new PropertyClass(QStringLiteral("interruptPollInterval"), PropertyClass::IntegerRange, 0, 1000,
                                QString(), group, QStringLiteral("Interrupt poll interval"),
                                QStringLiteral("Poll for interrupts every N cycles."), 100);
  if (TargetInterfaceHelperFunctions *helper = owner ? owner->helperFunctions() : nullptr) {
    helper->registerProperty(fileClass);
    helper->registerProperty(enableClass);
    helper->registerProperty(pollClass);
  }
}

PeripheralSimulator::~PeripheralSimulator()
{
  stop();
  TargetInterfaceHelperFunctions *helper = owner ? owner->helperFunctions() : nullptr;
  for (PropertyClass *p : {fileClass, enableClass, pollClass}) {
    if (helper)
      helper->unregisterProperty(p);
    delete p;
  }
}

int PeripheralSimulator::interruptPollInterval()
{
  TargetInterfaceHelperFunctions *helper = owner ? owner->helperFunctions() : nullptr;
  QString text = helper ? helper->projectPropertyValue(pollClass, false, QString()) : QString();
  bool ok = false;
  int value = text.trimmed().toInt(&ok, 10);
  return ok ? value : 100;
}

QString PeripheralSimulator::stringLiteral(const QString &text)
{
  QString out = QStringLiteral("\"");
  for (QChar c : text) {
    ushort u = c.unicode();
    if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
      out += QLatin1Char('\\');
      out += c;
    } else if (u == '\n') {
      out += QStringLiteral("\\n");
    } else if (u == '\r') {
      out += QStringLiteral("\\r");
    } else if (u == '\t') {
      out += QStringLiteral("\\t");
    } else if (u < 0x20 || u == 0x7f || u == 0x2028 || u == 0x2029) {
      out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
    } else {
      out += c;
    }
  }
  out += QLatin1Char('"');
  return out;
}

void PeripheralSimulator::start(const QString &text)
{
  stop();
  TargetInterfaceHelperFunctions *helper = owner ? owner->helperFunctions() : nullptr;
  if (!helper)
    return;
  QString enabled = helper->projectPropertyValue(enableClass, false, QString());
  if (enabled.isEmpty())
    enabled = enableClass->defaultValue();
  if (enabled != QLatin1String("Yes"))
    return;
  QString fileName = helper->projectPropertyValue(fileClass, true, QString());
  if (fileName.isEmpty())
    fileName = fileClass->defaultValue();
  context = std::make_unique<ESContext>();
  ESContext::createGlobals(context.get());
  defineScriptObject(context.get());
  ownerObject = owner->initialise(context.get());
  // Held here as well as in the script's globals, which a script may change.
  context->pin(ownerObject);
  QFile file(fileName);
  if (file.open(QIODevice::ReadOnly)) {
    QString source = QString::fromUtf8(file.readAll()) + QLatin1Char('\n');
    file.close();
    context->globalClass->addLoadPath(QFileInfo(fileName).absolutePath());
    evaluateNumber(source);
  }
  // The text is passed as a literal, so it can never change the call.
  evaluateNumber(QStringLiteral("connect(") + stringLiteral(text) + QStringLiteral(")\n"));
}

void PeripheralSimulator::stop()
{
  context.reset();
  ownerObject = nullptr;
}

void PeripheralSimulator::reset()
{
  evaluateScript(QStringLiteral("reset()\n"));
}

int PeripheralSimulator::pollForInterrupts(unsigned cycles)
{
  std::optional<double> result = evaluateNumber(QStringLiteral("pollForInterrupts(") + hex(cycles) + ")\n");
  if (!result)
    return context ? int(noValue) : -1;
  if (std::isnan(*result) || *result < 0)
    return -1;  // no interrupt outstanding
  return *result > 2147483647.0 ? 2147483647 : int(*result);
}

unsigned PeripheralSimulator::loadPeripheral(unsigned address, unsigned size, bool debug)
{
  return evaluateScript(QStringLiteral("loadPeripheral(") + hex(address) + ", " + hex(size) +
                        (debug ? QStringLiteral(", true)\n") : QStringLiteral(", false)\n")));
}

void PeripheralSimulator::storePeripheral(unsigned address, unsigned size, unsigned value)
{
  evaluateScript(QStringLiteral("storePeripheral(") + hex(address) + ", " + hex(size) + ", " + hex(value) + ")\n");
}

unsigned PeripheralSimulator::evaluateScript(const QString &text)
{
  std::optional<double> result = evaluateNumber(text);
  if (!result)
    return noValue;
  double d = *result;
  if (std::isnan(d) || d < 0)
    return 0;
  if (d > 4294967295.0)
    return 4294967295u;
  return unsigned(d);
}

std::optional<double> PeripheralSimulator::evaluateNumber(const QString &text)
{
  if (!context)
    return std::nullopt;
  context->popTo(0);
  ESEvalResult result = context->evaluate(QString(), text);
  if (result.status == ESEvalException) {
    const ESValue &value = result.value;
    if (context->isInstance(context->errorClass->prototype(), value))
      throw HException(toString(context.get(), context->getProperty(value.object, esAtoms().message)));
    throw HException(QStringLiteral("Uncaught exception: ") + toString(context.get(), value));
  }
  if (result.status != ESEvalNormal)
    throw HException(result.message.isEmpty() ? QStringLiteral("The peripheral script stopped.") : result.message);
  ESValue value = result.value;
  if (value.isUndefined())
    return std::nullopt;
  toNumber(context.get(), value);
  return value.number;
}
