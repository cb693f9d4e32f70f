#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

class AddressRangeList;
class LoadFileInterface;
class MemoryMap;
class PropertyClass;

// Everything a target interface asks of its host: log groups and lines,
// progress and cancellation, questions, the active project's property values,
// macro expansion, script evaluation, formatting, reads of the executable's
// image and terminal input.  The IDE, the command-line loader and other tools
// each supply one; the target layer never reaches past it.
class TargetInterfaceHelperFunctions
{
public:
  TargetInterfaceHelperFunctions();
  virtual ~TargetInterfaceHelperFunctions();
  TargetInterfaceHelperFunctions(const TargetInterfaceHelperFunctions &) = delete;
  TargetInterfaceHelperFunctions &operator=(const TargetInterfaceHelperFunctions &) = delete;

  // A start call (0, total, title, unit) and step calls (done, -1, null, null).
  virtual void progress(int done, int total, const char *title, const char *unit, bool flag) = 0;
  virtual void message(const QString &text) = 0;
  virtual void errorMessage(const QString &text) = 0;
  virtual bool ask(const QString &text) = 0;
  virtual void report(const QString &text, bool isError, bool flag) = 0;
  virtual void operationC(int);
  virtual void beginGroup(const QString &title, bool a, bool b, bool c) = 0;
  virtual void endGroup(const QString &text) = 0;
  virtual bool isCancelled();
  virtual bool differentialDownloadEnabled() = 0;
  // Never throws: 0 when the expression does not evaluate.
  virtual int evaluateExpression(const char *expression) = 0;
  virtual bool readImageValue(unsigned address, bool halfword, unsigned *value) = 0;
  virtual void processEvents() = 0;
  // 1 without running anything when the script is empty; script errors are
  // thrown through.
  virtual int runScript(const QString &script, const QString &fileName) = 0;
  virtual QStringList evaluateScriptList(const QString &script, const QString &fileName) = 0;
  // A null configuration means the helper's own configuration.
  virtual QString projectPropertyValue(PropertyClass *property, bool expandMacros, const QString &configuration) = 0;
  virtual QString projectPropertyByName(const QString &name, bool expandMacros, const QString &configuration) = 0;
  virtual QString targetGroupPropertyValue(PropertyClass *property, bool expandMacros,
                                           const QString &defaultValue) = 0;
  virtual QString expandMacros(const QString &text) = 0;
  virtual QString expandSystemMacros(const QString &text) = 0;
  virtual QString expandProjectMacros(const QString &text) = 0;
  virtual QString expandWithDefinitions(const QString &definitions, const QString &text) = 0;
  virtual QString targetScriptFile() = 0;
  virtual void memoryMapRanges(AddressRangeList &ranges) = 0;
  virtual MemoryMap *memoryMap() = 0;
  virtual int operationA();
  virtual void operationB();
  virtual void registerProperty(PropertyClass *property) = 0;
  virtual void unregisterProperty(PropertyClass *property) = 0;
  virtual QString formatAddress(unsigned address) = 0;
  virtual QString sizeText(unsigned bytes) = 0;
  virtual QString inputText(const QString &caption, const QString &label, const QString &defaultText) = 0;
  virtual QString projectName() = 0;
  virtual bool readImageBytes(unsigned address, unsigned length, unsigned char *destination) = 0;
  virtual bool readImageHalfwords(unsigned address, unsigned count, uint16_t *destination) = 0;
  virtual bool readImageWords(unsigned address, unsigned count, uint32_t *destination) = 0;
  virtual unsigned readImageWord(unsigned address) = 0;
  // Writes the prompt held in buffer to the target terminal and collects the
  // typed line into buffer, zero-terminated, never writing more than size
  // bytes; returns the position of the terminator.
  virtual char *readTerminalLine(char *buffer, unsigned size) = 0;

  // Host services of the connection layers above, with neutral defaults.
  // A plain target-log line.
  virtual void log(const QString &text);
  // The host's status line.
  virtual void status(const QString &text);
  virtual void clearStatus();
  // An ELF load file opened for a target interface's own use, its symbols
  // placed at the offset; null when the host has none to offer.
  virtual LoadFileInterface *openElfFile(const QString &path, int offset);
  virtual void releaseElfFile(LoadFileInterface *file);

  // Whether an XML element of a target description applies to the project:
  // true without a "property" attribute, else true when the named project
  // property (macro-expanded) equals one of the ","-separated parts of
  // "value".
  template <typename Element> bool propertyConditionHolds(const Element &element);
};

template <typename Element> bool TargetInterfaceHelperFunctions::propertyConditionHolds(const Element &element)
{
  if (!element.hasAttribute(QStringLiteral("property")))
    return true;
  const QString value = projectPropertyByName(element.attribute(QStringLiteral("property")), true, QString());
  return element.attribute(QStringLiteral("value")).split(QLatin1Char(',')).contains(value);
}
