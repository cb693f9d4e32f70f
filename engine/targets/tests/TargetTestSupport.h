#pragma once

// Fakes for the target connection tests: helper functions that record every
// call as a line and run scripts in a context of their own, a RAM/flash
// memory with configurable block limits, and a target over such memories.

#include "AddressRangeList.h"
#include "ESContext.h"
#include "LoadFileInterface.h"
#include "StandardLoadFileSection.h"
#include "TargetInterface.h"
#include "TargetInterfaceHelperFunctions.h"
#include "TargetMemoryInterface.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <ostream>
#include <memory>
#include <set>
#include <vector>

namespace ttest {

class RecordingHelper : public TargetInterfaceHelperFunctions
{
public:
  RecordingHelper();
  ~RecordingHelper() override;

  // Every call: "progress 0/100 Erasing bytes", "message ...", "begin ...",
  // "end ...", "report error|plain flag|noflag ...".
  QStringList calls;
  QMap<QString, QString> properties;  // project property values by name
  QString configuration = QStringLiteral("Debug");
  QString scriptFile;                 // what targetScriptFile answers
  bool differential = true;
  int cancelAfterChecks = -1;         // isCancelled turns true after this many checks
  int cancelChecks = 0;
  std::vector<PropertyClass *> registered;
  int unregistered = 0;
  TargetInterface *target = nullptr;  // bound as "TargetInterface" in scripts
  QString lastScript;
  QString lastScriptFile;
  QString terminalInput;

  // Only the lines that start with one of the prefixes.
  QStringList callsStartingWith(const QStringList &prefixes) const;

  void progress(int done, int total, const char *title, const char *unit, bool flag) override;
  void message(const QString &text) override;
  void errorMessage(const QString &text) override;
  bool ask(const QString &text) override;
  void report(const QString &text, bool isError, bool flag) override;
  void beginGroup(const QString &title, bool a, bool b, bool c) override;
  void endGroup(const QString &text) override;
  bool isCancelled() override;
  bool differentialDownloadEnabled() override;
  int evaluateExpression(const char *expression) override;
  bool readImageValue(unsigned address, bool halfword, unsigned *value) override;
  void processEvents() override;
  int runScript(const QString &script, const QString &fileName) override;
  QStringList evaluateScriptList(const QString &script, const QString &fileName) override;
  QString projectPropertyValue(PropertyClass *property, bool expandMacros, const QString &configuration) override;
  QString projectPropertyByName(const QString &name, bool expandMacros, const QString &configuration) override;
  QString targetGroupPropertyValue(PropertyClass *property, bool expandMacros, const QString &defaultValue) override;
  QString expandMacros(const QString &text) override;
  QString expandSystemMacros(const QString &text) override;
  QString expandProjectMacros(const QString &text) override;
  QString expandWithDefinitions(const QString &definitions, const QString &text) override;
  QString targetScriptFile() override;
  void memoryMapRanges(AddressRangeList &ranges) override;
  MemoryMap *memoryMap() override;
  void registerProperty(PropertyClass *property) override;
  void unregisterProperty(PropertyClass *property) override;
  QString formatAddress(unsigned address) override;
  QString sizeText(unsigned bytes) override;
  QString inputText(const QString &caption, const QString &label, const QString &defaultText) override;
  QString projectName() override;
  bool readImageBytes(unsigned address, unsigned length, unsigned char *destination) override;
  bool readImageHalfwords(unsigned address, unsigned count, uint16_t *destination) override;
  bool readImageWords(unsigned address, unsigned count, uint32_t *destination) override;
  unsigned readImageWord(unsigned address) override;
  char *readTerminalLine(char *buffer, unsigned size) override;

  // The context scripts last ran in (kept until the next run).
  std::unique_ptr<ESContext> context;

private:
  ESEvalResult evaluate(const QString &script, const QString &fileName);
};

// A memory of bytes at base with block limits to set; optionally flash-like
// (erase sets 0xFF by whole sectors, a write only clears bits).  Records each
// primitive call as "w addr len", "r addr len", "e addr len", "v addr len".
class FakeMemory : public TargetMemoryInterface
{
public:
  FakeMemory(uint32_t base, uint32_t size, bool bigEndian = false, int wordSize = 4, bool canErase = true);

  uint32_t base;
  std::vector<unsigned char> bytes;
  QStringList log;
  bool flash = false;
  uint32_t sectorSize = 0x400;
  bool differentialCapable = false;
  bool eraseNeeded = true;
  std::set<uint32_t> unreadable;      // reads touching these addresses fail
  bool throwOnErase = false;
  bool failing = false;                // every operation throws "memory fault"
  void failIfAsked() const;
  int eraseAllCalls = 0, lockAllCalls = 0, unlockAllCalls = 0, beginEraseCalls = 0, endEraseCalls = 0;
  std::vector<bool> lastFlags;         // the last-block flag of each writeBlock with one
  unsigned writeLimit = unlimited, readLimit = unlimited, fillLimit = unlimited, eraseLimit = unlimited,
           verifyLimit = unlimited, lockLimit = unlimited, unlockLimit = unlimited;

  bool inRange(unsigned address, unsigned length) const;
  // Bytes at an address, for checks.
  QByteArray at(uint32_t address, uint32_t length) const;

  void writeBytes(unsigned address, unsigned length, const unsigned char *data) override;
  bool readBytes(unsigned address, unsigned length, unsigned char *data) override;
  using TargetMemoryInterface::writeBlock;
  void writeBlock(unsigned address, unsigned length, const unsigned char *data, bool last) override;
  bool verifyBytes(unsigned address, unsigned length, const unsigned char *data) override;
  void erase(unsigned address, unsigned length, unsigned *erasedAddress, unsigned *erasedLength) override;
  void eraseAll() override;
  void beginErase() override { beginEraseCalls++; }
  void endErase() override { endEraseCalls++; }
  void lock(unsigned address, unsigned length) override;
  void lockAll() override
  {
    failIfAsked();
    lockAllCalls++;
  }
  void unlock(unsigned address, unsigned length) override;
  void unlockAll() override
  {
    failIfAsked();
    unlockAllCalls++;
  }
  bool supportsDifferentialDownload() override { return differentialCapable; }
  bool needsEraseBeforeProgramming() override { return eraseNeeded; }
  unsigned writeBlockLimit() override { return writeLimit; }
  unsigned readBlockLimit() override { return readLimit; }
  unsigned fillBlockLimit() override { return fillLimit; }
  unsigned eraseBlockLimit() override { return eraseLimit; }
  unsigned verifyBlockLimit() override { return verifyLimit; }
  unsigned lockBlockLimit() override { return lockLimit; }
  unsigned unlockBlockLimit() override { return unlockLimit; }
};

// A target over a flash memory and an optional EEPROM, counting the loader
// calls.
class FakeTarget : public TargetInterface
{
public:
  FakeTarget(TargetInterfaceHelperFunctions *helper, FakeMemory *flash, FakeMemory *eeprom = nullptr,
             const char *name = "Fake Target Interface");

  FakeMemory *flash;
  FakeMemory *eeprom;
  bool connected = true;
  bool choice = false;
  QStringList available;
  int startLoaderCalls = 0, stopLoaderCalls = 0, resets = 0, goes = 0, stops = 0;
  bool stopped = true;
  bool stopLoaderThrows = false;

  using TargetInterface::connect;
  void connect(const QString &, bool) override { connected = true; }
  void disconnect() override { connected = false; }
  bool isConnected() override { return connected; }
  bool isStopped() override { return stopped; }
  TargetMemoryInterface *flashMemory() override { return flash; }
  TargetMemoryInterface *memory() override { return flash; }
  TargetMemoryInterface *eepromMemory() override { return eeprom; }
  void reset(bool, bool) override { resets++; }
  void go() override { goes++; }
  void resumeWith(int, int) override {}
  void step(int, int) override {}
  void stop() override { stops++; }
  void prepareToVerify(bool) override {}
  bool eraseAllBeforeDownload() override { return false; }
  void startLoader() override { startLoaderCalls++; }
  void stopLoader() override;
  bool hasConnectionChoice() override { return choice; }
  QStringList connections() override { return available; }
};

// A load file over blocks given by the test.
class BlockLoadFile : public LoadFileInterface
{
public:
  struct Block
  {
    QByteArray name;  // null for an unnamed section
    uint32_t address;
    QByteArray bytes; // null for a section without data
    uint32_t size;
  };
  explicit BlockLoadFile(std::vector<Block> blocks, std::vector<Block> secondary = {});
  ~BlockLoadFile() override;
  bool hasEntryPoint() const override { return false; }
  void setEntryPoint(uint32_t) override {}
  uint32_t entryPoint() const override { return 0; }
  bool hasAddresses() const override { return true; }
  void setLoadAddress(uint32_t) override {}
  bool readSections() override;

  std::vector<Block> blocks;
  std::vector<Block> secondaryBlocks;
  std::vector<std::unique_ptr<StandardLoadFileSection>> secondaryOwned;
};

BlockLoadFile::Block named(const char *name, uint32_t address, const QByteArray &bytes);
BlockLoadFile::Block unnamed(uint32_t address, const QByteArray &bytes);
BlockLoadFile::Block noData(const char *name, uint32_t address, uint32_t size);

QByteArray pattern(int count, uint32_t seed);

} // namespace ttest

inline void PrintTo(const QStringList &list, std::ostream *os)
{
  *os << '[' << list.join(QStringLiteral(" | ")).toStdString() << ']';
}

inline void PrintTo(const QString &text, std::ostream *os)
{
  *os << '"' << text.toStdString() << '"';
}
