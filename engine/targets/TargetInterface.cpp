#include "TargetInterface.h"

#include "ConnectionPropertyClass.h"
#include "ESContext.h"
#include "ESNativeObject.h"
#include "HException.h"
#include "Path.h"
#include "PropertyClass.h"
#include "PropertyValueList.h"
#include "TargetInterfaceHelperFunctions.h"
#include "TargetInterfacePropertyValue.h"
#include "TargetMemoryInterface.h"

#include <QDomElement>
#include <QFileInfo>

namespace {

const QString debuggingPage = QStringLiteral("Debugging");

PropertyClass *scriptProperty(const char *name, const char *shortText, const char *longText)
{
  return new PropertyClass(QString::fromLatin1(name), PropertyClass::JavaScript, debuggingPage,
                           QStringLiteral("Target Script Options"), QString::fromLatin1(shortText),
                           QString::fromLatin1(longText));
}

PropertyClass *padProperty(const char *name, const char *shortText, const char *longText)
{
  PropertyClass *p = new PropertyClass(QString::fromLatin1(name), PropertyClass::IntegerRange, 0, 1024, debuggingPage,
                                       QStringLiteral("JTAG Chain Options"), QString::fromLatin1(shortText),
                                       QString::fromLatin1(longText), 0);
  p->setSuffix(QStringLiteral("bits"));
  return p;
}

} // namespace

TargetInterface::TargetInterface(unsigned flags, const char *typeName, TargetInterfaceHelperFunctions *helper)
    : ESClass("TargetInterface"), name(QString::fromUtf8(typeName)), flagWord(flags), helper(helper)
{
  const QString page = name == QLatin1String("Generic") ? debuggingPage : QString();
  deviceTypeClass = new PropertyClass(QString(), PropertyClass::String, page, QStringLiteral("Target"),
                                      QStringLiteral("Device Type"),
                                      QStringLiteral("The detected type of the currently connected target device."));
  deviceTypeClass->setReadOnly(true);
  deviceTypeValue = new TargetInterfacePropertyValue(deviceTypeClass);
  connectionClass = new ConnectionPropertyClass(this, page);
  connectionValue = new TargetInterfacePropertyValue(connectionClass);

  auto registered = [helper](PropertyClass *p) {
    if (helper)
      helper->registerProperty(p);
    return p;
  };
  eraseAllClass = registered(new PropertyClass(
      QStringLiteral("target_loader_erase_all"), PropertyClass::Enumeration,
      QStringList{QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Default")}, debuggingPage,
      QStringLiteral("Target Loader Options"), QStringLiteral("Erase All"),
      QStringLiteral("If set to <b>Yes</b>, all of the FLASH memory on the target will be erased prior to downloading "
                     "the application. If set to <b>No</b>, only the areas of FLASH containing the program being "
                     "downloaded will be erased. If set to <b>Default</b> the behaviour is target specific."),
      QStringLiteral("Default")));
  noLoadSectionsClass = registered(new PropertyClass(
      QStringLiteral("target_loader_no_load_sections"), PropertyClass::StringList, debuggingPage,
      QStringLiteral("Loader Options"), QStringLiteral("No Load Sections"),
      QStringLiteral("Names of (loadable) sections not to load."), QString(), -84));
  padPreIRClass = registered(padProperty("arm_linker_jtag_pad_pre_ir", "JTAG Instruction Bits Before",
                                         "Specifies the number of bits to pad the JTAG instruction register with the "
                                         "BYPASS instruction before the target."));
  padPostIRClass = registered(padProperty("arm_linker_jtag_pad_post_ir", "JTAG Instruction Bits After",
                                          "Specifies the number of bits to pad the JTAG instruction register with the "
                                          "BYPASS instruction after the target."));
  padPreDRClass = registered(padProperty("arm_linker_jtag_pad_pre_dr", "JTAG Data Bits Before",
                                         "Specifies the number of bits to pad the JTAG data register before the "
                                         "target."));
  padPostDRClass = registered(padProperty("arm_linker_jtag_pad_post_dr", "JTAG Data Bits After",
                                          "Specifies the number of bits to pad the JTAG data register after the "
                                          "target."));
  scriptFileClass = registered(new PropertyClass(
      QStringLiteral("target_script_file"), PropertyClass::FileName, debuggingPage, QStringLiteral("Target Script Options"),
      QStringLiteral("Target Script File"),
      QStringLiteral("The target script file, the contents of this file are prepended to script project properties "
                     "before they are executed.")));
  resetScriptClass = registered(scriptProperty("target_reset_script", "Reset Script",
                                               "The script that is executed when the target is reset."));
  debugInterfaceResetScriptClass = registered(
      scriptProperty("target_debug_interface_reset_script", "Debug Interface Reset Script",
                     "The script that is executed to reset the debug interface. If not specified the default debug "
                     "interface reset will be carried out instead."));
  attachScriptClass = registered(scriptProperty("target_attach_script", "Attach Script",
                                                "The script that is executed when the target is attached to."));
  goScriptClass = registered(
      scriptProperty("target_go_script", "Run Script", "The script that is executed when the target is run."));
  stopScriptClass = registered(
      scriptProperty("target_stop_script", "Stop Script", "The script that is executed when the target is stopped."));
  connectScriptClass = registered(scriptProperty("target_connect_script", "Connect Script",
                                                 "The script that is executed when the target is connected to."));
  disconnectScriptClass = registered(scriptProperty(
      "target_disconnect_script", "Disconnect Script", "The script that is executed when the target is disconnected from."));
  debugBeginScriptClass = registered(scriptProperty("target_debug_begin_script", "Debug Begin Script",
                                                    "The script that is executed when the debugger begins a debug "
                                                    "session."));
  debugEndScriptClass = registered(scriptProperty("target_debug_end_script", "Debug End Script",
                                                  "The script that is executed when the debugger ends a debug "
                                                  "session."));
  extrasScriptClass = registered(scriptProperty("target_extras_script", "Target Extras Script",
                                                "The script that is executed to supply extra menu entries in the "
                                                "targets window context menu."));
}

TargetInterface::~TargetInterface()
{
  delete deviceTypeValue;
  delete deviceTypeClass;
  delete connectionValue;
  delete connectionClass;
  // The project-level definitions are taken out of the host's registry before
  // they go, so that nothing is left pointing at them.
  for (PropertyClass *p : projectClasses()) {
    if (helper)
      helper->unregisterProperty(p);
    delete p;
  }
}

QList<PropertyClass *> TargetInterface::projectClasses() const
{
  return {eraseAllClass,         noLoadSectionsClass,   padPreIRClass,     padPostIRClass,
          padPreDRClass,         padPostDRClass,        scriptFileClass,   resetScriptClass,
          debugInterfaceResetScriptClass, attachScriptClass, goScriptClass, stopScriptClass,
          connectScriptClass,    disconnectScriptClass, debugBeginScriptClass, debugEndScriptClass,
          extrasScriptClass};
}

PropertyClass *TargetInterface::projectPropertyClass(const QString &propertyName) const
{
  for (PropertyClass *p : projectClasses())
    if (p->name() == propertyName)
      return p;
  return nullptr;
}

PropertyClass *TargetInterface::connectionProperty() const
{
  return connectionClass;
}

ESObject *TargetInterface::initialise(ESContext *context)
{
  ESObject *prototype = context->newObject(context->objectPrototype, context->objectClass);
  context->setProperty(context->globalObject, 0, internAtom(QStringLiteral("TargetInterface")),
                       ESValue::fromObject(prototype));
  addMethods(*context, this, prototype);
  return prototype;
}

namespace {

QString defaultOf(const PropertyValue *value)
{
  if (auto *own = dynamic_cast<const TargetInterfacePropertyValue *>(value))
    return own->defaultText();
  return value->propertyClass()->defaultValue();
}

} // namespace

void TargetInterface::saveProperties(QDomElement &element)
{
  PropertyValueList list;
  savedPropertyValues(list);
  for (PropertyValue *value : list) {
    const PropertyClass *p = value->propertyClass();
    if (p->isReadOnly() || p->name().isEmpty())
      continue;
    const QString text = value->valueText();
    if (text != defaultOf(value))
      element.setAttribute(p->name(), text);
  }
}

bool TargetInterface::restoreProperties(const QDomElement &element)
{
  PropertyValueList list;
  propertyValues(list);
  for (PropertyValue *value : list) {
    const QString key = value->propertyClass()->name();
    if (!key.isEmpty() && element.hasAttribute(key))
      value->setValue(element.attribute(key));
  }
  return true;
}

bool TargetInterface::loadDefinition(const QDomElement &element)
{
  return restoreProperties(element);
}

bool TargetInterface::hasConnectionChoice() { return false; }
const char *TargetInterface::connectionHelpText() { return nullptr; }
QStringList TargetInterface::connections() { return QStringList(); }

void TargetInterface::setConnection(const QString &connection)
{
  connectionValue->setValue(connection);
}

QString TargetInterface::selectedConnection()
{
  // A connection never chosen is none: the property's default is only the
  // interface's help text ("The USB serial number of the ... to use."),
  // never a connection's name.
  const QString text = connectionValue->storedText();
  if (!hasConnectionChoice())
    return text;
  const QStringList available = connections();
  if (available.size() < 2)
    return text;
  return available.contains(text) ? text : available.first();
}

void TargetInterface::connect(const QString &connection)
{
  connect(connection, false);
}

bool TargetInterface::isHardwarePresent() { return false; }

int TargetInterface::debugBegin()
{
  debugging = true;
  return runDebugBeginScript();
}

int TargetInterface::debugEnd()
{
  struct Clear
  {
    bool &flag;
    ~Clear() { flag = false; }
  } clear{debugging};
  return runDebugEndScript();
}

bool TargetInterface::adapterQueryA(int) { return false; }
bool TargetInterface::adapterQueryB(int) { return false; }
TargetMemoryInterface *TargetInterface::eepromMemory() { return nullptr; }
QStringList TargetInterface::memoryInterfaceNames() { return QStringList(); }
void TargetInterface::selectMemoryInterface(const QString &) {}
TargetMemoryInterface *TargetInterface::selectedMemoryInterface() { return flashMemory(); }
void TargetInterface::flushMemory() {}
int TargetInterface::adapterValue() { return 0; }
int TargetInterface::adapterOperation(int, int) { return 0; }
bool TargetInterface::isCompatible(const QString &) { return true; }
unsigned TargetInterface::flags() { return flagWord; }

void TargetInterface::setFlags(unsigned mask, bool on)
{
  flagWord = on ? (flagWord | mask) : (flagWord & ~mask);
}

int TargetInterface::attach()
{
  return runAttachScript();
}

void TargetInterface::startLoader() {}
void TargetInterface::stopLoader() {}

void TargetInterface::blankCheck(TargetMemoryInterface *, unsigned, unsigned)
{
  throw HException("Blank check not possible on this target interface");
}

void TargetInterface::loadFileBreakpoints(LoadFileInterface *) {}

QString TargetInterface::icon()
{
  return isConnected() ? QStringLiteral("connected") : QStringLiteral("disconnected");
}

bool TargetInterface::isActive() { return isConnected(); }

// Target scripts.

QString TargetInterface::targetScriptText(QString &fileName)
{
  fileName = helper->targetScriptFile();
  if (fileName.isEmpty())
    fileName = projectProperty(scriptFileClass, true);
  if (fileName.isEmpty())
    return QString();
  helper->message(QStringLiteral("Loading target script file ") + QFileInfo(fileName).fileName());
  return scriptFileCache.text(Path(fileName), QString());
}

int TargetInterface::executeScript(const QString &description, const QString &script)
{
  helper->beginGroup(description, false, false, false);
  QString fileName;
  const QString text = targetScriptText(fileName);
  helper->message(QStringLiteral("Executing script ") + script);
  const int result = helper->runScript(text + QLatin1Char('\n') + script, fileName);
  helper->endGroup(QString());
  return result;
}

QStringList TargetInterface::evaluateScriptList(const QString &description, const QString &script)
{
  helper->beginGroup(description, false, false, false);
  QString fileName;
  const QString text = targetScriptText(fileName);
  if (!description.isEmpty())
    helper->message(QStringLiteral("Executing script ") + script);
  const QStringList result = helper->evaluateScriptList(text + QLatin1Char('\n') + script, fileName);
  helper->endGroup(QString());
  return result;
}

QString TargetInterface::evaluateScript(const QString &description, const QString &script)
{
  return evaluateScriptList(description, script).join(QLatin1Char(','));
}

int TargetInterface::runHook(PropertyClass *property, const char *description)
{
  const QString script = projectProperty(property, false);
  if (script.isEmpty())
    return 1;
  return executeScript(QString::fromLatin1(description), script);
}

int TargetInterface::prepareForDownload(bool forDownload)
{
  return runHook(resetScriptClass,
                 forDownload ? "Preparing target for download" : "Preparing target for user application");
}

bool TargetInterface::hasDebugInterfaceResetScript()
{
  return !projectProperty(debugInterfaceResetScriptClass, false).isEmpty();
}

int TargetInterface::runDebugInterfaceResetScript()
{
  return runHook(debugInterfaceResetScriptClass, "Executing debug interface reset script");
}

int TargetInterface::runAttachScript() { return runHook(attachScriptClass, "Executing attach script"); }
int TargetInterface::runGoScript() { return runHook(goScriptClass, "Executing run script"); }
int TargetInterface::runStopScript() { return runHook(stopScriptClass, "Executing stop script"); }
int TargetInterface::runDebugBeginScript() { return runHook(debugBeginScriptClass, "Executing debug begin script"); }
int TargetInterface::runDebugEndScript() { return runHook(debugEndScriptClass, "Executing debug end script"); }
int TargetInterface::runConnectScript() { return runHook(connectScriptClass, "Executing connect script"); }
int TargetInterface::runDisconnectScript() { return runHook(disconnectScriptClass, "Executing disconnect script"); }

// Properties and the rest.

void TargetInterface::propertyValues(PropertyValueList &list)
{
  if (isConnected())
    list.appendUnique(deviceTypeValue);
  if (hasConnectionChoice())
    list.appendUnique(connectionValue);
}

void TargetInterface::savedPropertyValues(PropertyValueList &list)
{
  propertyValues(list);
}

int TargetInterface::contextCount() { return 0; }
void TargetInterface::furtherOperationA() {}

QStringList TargetInterface::extrasMenuEntries()
{
  if (!isConnected())
    return QStringList();
  const QString script = projectProperty(extrasScriptClass, false);
  if (script.isEmpty())
    return QStringList();
  extrasEntries = evaluateScriptList(QStringLiteral("Executing target extras script"), script);
  QStringList titles;
  for (int i = 0; i < extrasEntries.size(); i += 2)
    titles.append(extrasEntries.at(i));
  return titles;
}

void TargetInterface::executeExtrasMenuEntry(const QString &title)
{
  for (int i = 0; i < extrasEntries.size(); i += 2) {
    if (extrasEntries.at(i) == title) {
      const QString script = i + 1 < extrasEntries.size() ? extrasEntries.at(i + 1) : QString();
      executeScript(QStringLiteral("Executing target extra ") + title, script);
      return;
    }
  }
}

uint64_t TargetInterface::counterValue() { return 0; }

QString TargetInterface::formatAddress(unsigned address)
{
  return helper->formatAddress(address);
}

void TargetInterface::configure(int, int) {}
void TargetInterface::furtherOperationB() {}
void TargetInterface::setConnected(bool) {}

bool TargetInterface::isNoLoadSection(const QString &sectionName)
{
  const QStringList parts =
      projectProperty(noLoadSectionsClass, false).split(QLatin1Char(';'), Qt::SkipEmptyParts);
  return parts.contains(sectionName);
}

bool TargetInterface::hasFeatureA() { return true; }
bool TargetInterface::hasFeatureB() { return false; }

void TargetInterface::prepareConnection() {}
void TargetInterface::releaseTarget() {}

void TargetInterface::startProgram(bool, unsigned)
{
  go();
}

QStringList TargetInterface::loaderNames() { return QStringList(); }
void TargetInterface::selectLoader(const QString &) {}
TargetMemoryInterface *TargetInterface::loaderMemoryInterface() { return flashMemory(); }
void TargetInterface::endDownload() {}
bool TargetInterface::isConnectionLost() { return false; }
bool TargetInterface::isCompatibleProcessor(const QString &) { return true; }
int TargetInterface::interruptSourceCount() { return 0; }
bool TargetInterface::interruptSourceName(int, int &, QString &, QString &) { return false; }
void TargetInterface::raiseInterrupt(int) {}
TargetRegisterInterface *TargetInterface::targetRegisters() { return nullptr; }

void TargetInterface::setDeviceType(const QString &type)
{
  deviceTypeValue->setValue(type);
}

QString TargetInterface::deviceType() const
{
  return deviceTypeValue->valueText();
}

QString TargetInterface::projectProperty(PropertyClass *property, bool expandMacros, const QString &configuration)
{
  return helper->projectPropertyValue(property, expandMacros, configuration);
}

void TargetInterface::callIdleCallback()
{
  if (idleCallback)
    idleCallback(this);
}

void TargetInterface::reconnect()
{
  if (!isConnected())
    return;
  disconnect();
  connect(selectedConnection(), true);
}
