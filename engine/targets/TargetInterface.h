#pragma once

#include "AddressRangeList.h"
#include "ESClass.h"
#include "FileContentCache.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class ConnectionPropertyClass;
class LoadFileInterface;
class LoadFileSectionInterface;
class LoadFileSections;
class PropertyClass;
class PropertyValueList;
class QDomElement;
class TargetInterfaceHelperFunctions;
class TargetInterfacePropertyValue;
class TargetMemoryInterface;
class TargetRegisterInterface;

// The one object through which the system talks to a target: a debug adapter
// with a processor behind it, a simulator or a resident loader.  It is the
// script class "TargetInterface", owns the device-type and connection
// settings, runs the target scripts at fixed points of a connection's life
// and carries the generic memory-programming procedures.  Everything it needs
// from the host it asks of its helper functions.  Subclasses supply the
// connection and the memory interfaces; the base gives defaults for the rest.
class TargetInterface : public ESClass
{
public:
  TargetInterface(unsigned flags, const char *name, TargetInterfaceHelperFunctions *helper);
  ~TargetInterface() override;
  TargetInterface(const TargetInterface &) = delete;
  TargetInterface &operator=(const TargetInterface &) = delete;

  // Script class.
  void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;
  // The prototype bound in the global object as "TargetInterface", with the
  // script methods.
  ESObject *initialise(ESContext *context) override;

  // Target definitions.
  virtual void saveProperties(QDomElement &element);
  virtual bool restoreProperties(const QDomElement &element);

  // Connection.
  virtual bool hasConnectionChoice();
  virtual const char *connectionHelpText();
  virtual QStringList connections();
  virtual void setConnection(const QString &connection);
  virtual QString selectedConnection();
  virtual void connect(const QString &connection, bool identify) = 0;
  virtual void connect(const QString &connection);
  virtual void disconnect() = 0;
  virtual bool isConnected() = 0;
  virtual bool isHardwarePresent();
  virtual bool isStopped() = 0;
  virtual int debugBegin();
  virtual int debugEnd();
  virtual bool adapterQueryA(int);
  virtual bool adapterQueryB(int);

  // Memories.
  virtual TargetMemoryInterface *flashMemory() = 0;
  virtual TargetMemoryInterface *memory() = 0;
  virtual TargetMemoryInterface *eepromMemory();
  virtual QStringList memoryInterfaceNames();
  virtual void selectMemoryInterface(const QString &name);
  virtual TargetMemoryInterface *selectedMemoryInterface();
  virtual void flushMemory();
  virtual int adapterValue();
  virtual int adapterOperation(int, int);
  virtual bool isCompatible(const QString &processorName);
  virtual unsigned flags();
  virtual void setFlags(unsigned mask, bool on);

  // Run control.
  virtual void reset(bool stayHalted, bool forDownload) = 0;
  virtual void go() = 0;
  virtual void resumeWith(int, int) = 0;
  virtual int attach();
  virtual void step(int, int) = 0;
  virtual void stop() = 0;
  virtual void prepareToVerify(bool) = 0;

  // Memory programming.
  virtual void startLoader();
  virtual void stopLoader();
  virtual void eraseAll();
  virtual void eraseAll(TargetMemoryInterface *memory, const QString &memoryName);
  virtual void eraseRange(TargetMemoryInterface *memory, AddressRangeList &done, unsigned start, unsigned length);
  virtual void blankCheck(TargetMemoryInterface *memory, unsigned start, unsigned length);
  virtual void lockAll();
  virtual void lockAll(TargetMemoryInterface *memory, const QString &memoryName);
  virtual void lockRange(TargetMemoryInterface *memory, unsigned start, unsigned length);
  virtual void unlockAll();
  virtual void unlockAll(TargetMemoryInterface *memory, const QString &memoryName);
  virtual void unlockRange(TargetMemoryInterface *memory, unsigned start, unsigned length);
  virtual void eraseLoadFile(LoadFileInterface *file, const char *fileName, bool useModifiedData, bool differential);
  virtual void download(LoadFileInterface *file, const char *fileName, bool useModifiedData, bool differential);
  virtual void upload(LoadFileInterface *file, const char *fileName, LoadFileSections *destination);
  virtual void checkLoadFileFits(LoadFileInterface *file);
  virtual bool verify(LoadFileInterface *file, const char *fileName, bool useModifiedData, bool differential);
  virtual void loadFileBreakpoints(LoadFileInterface *file);
  virtual void addMethods(ESContext &context, TargetInterface *self, ESObject *prototype);
  virtual bool eraseAllBeforeDownload() = 0;
  // "connected" or "disconnected": the state the Targets window shows.
  virtual QString icon();
  virtual bool isActive();

  // Target scripts.
  virtual int prepareForDownload(bool forDownload);
  virtual bool hasDebugInterfaceResetScript();
  virtual int runDebugInterfaceResetScript();
  virtual int runAttachScript();
  virtual int runGoScript();
  virtual int runStopScript();
  virtual int runDebugBeginScript();
  virtual int runDebugEndScript();
  virtual int runConnectScript();
  virtual int runDisconnectScript();

  // Properties and the rest.
  virtual void propertyValues(PropertyValueList &list);
  virtual void savedPropertyValues(PropertyValueList &list);
  virtual int contextCount();
  virtual void furtherOperationA();
  virtual QStringList extrasMenuEntries();
  virtual void executeExtrasMenuEntry(const QString &title);
  virtual uint64_t counterValue();
  virtual QString formatAddress(unsigned address);
  virtual void configure(int, int);
  virtual void furtherOperationB();
  virtual void setConnected(bool connected);
  virtual bool isNoLoadSection(const QString &sectionName);
  virtual bool hasFeatureA();
  virtual bool hasFeatureB();

  // What the debugger, the adapters and the command-line loader call; the
  // base answers neutrally.
  virtual void prepareConnection();
  virtual void releaseTarget();
  virtual void startProgram(bool hasAddress, unsigned address);
  virtual QStringList loaderNames();
  virtual void selectLoader(const QString &name);
  virtual TargetMemoryInterface *loaderMemoryInterface();
  virtual void endDownload();
  virtual bool isConnectionLost();
  // Whether the target can run code built for the processor a project names
  // (the base accepts every one).
  virtual bool isCompatibleProcessor(const QString &processor);
  virtual int interruptSourceCount();
  virtual bool interruptSourceName(int index, int &number, QString &name, QString &label);
  virtual void raiseInterrupt(int index);
  virtual TargetRegisterInterface *targetRegisters();
  // Sets every listed property named by an attribute of the element.
  virtual bool loadDefinition(const QDomElement &element);

  // Non-virtual services.
  void setDeviceType(const QString &type);
  QString deviceType() const;
  QString projectProperty(PropertyClass *property, bool expandMacros, const QString &configuration = QString());
  void beginMemoryProgramming();
  void endMemoryProgramming();
  int programmingSessionDepth() const { return programmingDepth; }
  int executeScript(const QString &description, const QString &script);
  QStringList evaluateScriptList(const QString &description, const QString &script);
  // The script's value as one text (the first of its list, empty when none).
  QString evaluateScript(const QString &description, const QString &script);
  void callIdleCallback();
  void setIdleCallback(void (*callback)(TargetInterface *)) { idleCallback = callback; }
  void reconnect();
  bool inDebugSession() const { return debugging; }
  const QString &interfaceName() const { return name; }
  TargetInterfaceHelperFunctions *helperFunctions() const { return helper; }
  PropertyClass *connectionProperty() const;
  TargetInterfacePropertyValue *connectionPropertyValue() const { return connectionValue; }
  TargetInterfacePropertyValue *deviceTypePropertyValue() const { return deviceTypeValue; }
  // The project-level property of that name, or null.
  PropertyClass *projectPropertyClass(const QString &name) const;

  // The section procedures, also called by the Targets window and the
  // command-line loader.  A null memory does nothing (verify succeeds).
  void eraseSections(TargetMemoryInterface *memory, AddressRangeList &done, const QList<LoadFileSectionInterface *> &sections,
                     unsigned total, bool useModifiedData, bool differential, bool onlyWhereNeeded);
  void programSections(TargetMemoryInterface *memory, AddressRangeList &done,
                       const QList<LoadFileSectionInterface *> &sections, unsigned total, bool useModifiedData,
                       bool differential);
  bool verifySections(TargetMemoryInterface *memory, AddressRangeList &done,
                      const QList<LoadFileSectionInterface *> &sections, unsigned total, bool useModifiedData,
                      bool differential);
  void uploadSections(TargetMemoryInterface *memory, const QList<LoadFileSectionInterface *> &sections, unsigned total,
                      LoadFileSections *destination, bool secondary);
  void lockSections(TargetMemoryInterface *memory, const QList<LoadFileSectionInterface *> &sections, unsigned total);
  void unlockSections(TargetMemoryInterface *memory, const QList<LoadFileSectionInterface *> &sections, unsigned total);
  void checkSectionsFit(TargetMemoryInterface *memory, const QList<LoadFileSectionInterface *> &sections);

  AddressRangeList &flashRangeList() { return flashRanges; }
  AddressRangeList &eepromRangeList() { return eepromRanges; }

protected:
  // The text of the project's target script file, "" when there is none.
  QString targetScriptText(QString &fileName);
  int runHook(PropertyClass *property, const char *description);
  // True when differential programming applies to the memory now.
  bool differentialFor(TargetMemoryInterface *memory, bool differential);
  // The erase, program, verify, lock and unlock lines.
  // A section named in the no-load list is skipped with its line and still
  // counted (true); any other gets its erase, program or verify line.
  bool skipOrAnnounce(const LoadFileSectionInterface *section, const char *skipText, const char *verb, uint64_t &sum);
  QString sectionLine(const char *verb, bool named, const QString &sectionName, unsigned size, unsigned first,
                      unsigned last);

  QString name;
  unsigned flagWord;
  PropertyClass *deviceTypeClass;
  TargetInterfacePropertyValue *deviceTypeValue;
  ConnectionPropertyClass *connectionClass;
  TargetInterfacePropertyValue *connectionValue;
  TargetInterfaceHelperFunctions *helper;
  int programmingDepth = 0;
  AddressRangeList flashRanges;
  AddressRangeList eepromRanges;
  // The range lists a differential erase pass of this session compared:
  // an empty one then means "nothing differs", not "nothing known".
  bool flashCompared = false;
  bool eepromCompared = false;
  bool compared(const AddressRangeList &done) const { return &done == &eepromRanges ? eepromCompared : flashCompared; }
  bool debugging = false;
  QStringList extrasEntries;
  PropertyClass *eraseAllClass;
  PropertyClass *noLoadSectionsClass;
  PropertyClass *padPreIRClass;
  PropertyClass *padPostIRClass;
  PropertyClass *padPreDRClass;
  PropertyClass *padPostDRClass;
  PropertyClass *scriptFileClass;
  PropertyClass *resetScriptClass;
  PropertyClass *debugInterfaceResetScriptClass;
  PropertyClass *attachScriptClass;
  PropertyClass *goScriptClass;
  PropertyClass *stopScriptClass;
  PropertyClass *connectScriptClass;
  PropertyClass *disconnectScriptClass;
  PropertyClass *debugBeginScriptClass;
  PropertyClass *debugEndScriptClass;
  PropertyClass *extrasScriptClass;
  void (*idleCallback)(TargetInterface *) = nullptr;
  FileContentCache scriptFileCache;

public:
  struct LockKind;

private:
  void lockOrUnlockAll(const LockKind &kind);
  void lockOrUnlockAll(TargetMemoryInterface *memory, const QString &memoryName, const LockKind &kind);
  void lockOrUnlockRange(TargetMemoryInterface *memory, unsigned start, unsigned length, const LockKind &kind);
  void lockOrUnlockSections(TargetMemoryInterface *memory, const QList<LoadFileSectionInterface *> &sections,
                            unsigned total, const LockKind &kind);
  template <typename Work> void session(const QString &title, const char *success, const char *cancelled,
                                        const char *failed, Work work);
  QList<PropertyClass *> projectClasses() const;
  // The script methods of the interface and its memory.
  void callMethod(ESContext *context, int index, int argc, ESValue *args);
};
