#pragma once
// The ARM debugger of the IDE's debug sessions: source files are found
// through the main window (its path map, then the file as named), source
// lines come from the files themselves (read once, kept until the symbols
// change), errors go to the main window's status bar, the register
// description from the installation's targets/cpu_registers.xml and the
// memory map from the debugged project.

#include "SarnelARMDebugger.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>

class XMLDocument;

class SarnelWindowARMDebugger : public SarnelARMDebugger
{
public:
  // What the debugger asks of the main window.
  struct Host
  {
    std::function<QString(const QString &path)> locateSourceFile;
    std::function<void(const QString &text)> reportError;
    // The project's memory map file, empty for none.
    std::function<QString()> memoryMapFile;
    // The project's register definitions (kept by the project system), or
    // null; when there are some they stand before the memory map file.
    std::function<XMLElement *()> registerDefinitions;
    // The base of the current thread's local storage, and the name the
    // program's threads give a value (a thread's identifier), as the
    // project's threads script answers them; 0 and empty without one.
    std::function<int64_t()> threadLocalStorageBase;
    std::function<QString(uint32_t value)> nameForAddress;
    QString installDirectory;
  };

  SarnelWindowARMDebugger(ElfDwarfFiles *cache, ARMTargetInterface *target, void *helper, int architecture,
                          int coreType, bool bigEndian, Host host);
  ~SarnelWindowARMDebugger() override;

  // "Show Labels In Disassembly" and "Show Source In Disassembly", read
  // each time a listing is made (on when there are no settings).
  bool hostShowLabels() override;
  bool hostShowSource() override;
  // "Step Using Hardware Step" (off when there are no settings) and
  // "Maximum Backtrace Calls" (100 when there are none), read at each use.
  bool hostStepUsingHardwareStep() override;
  void hostReportError(const QString &text) override;
  QString hostLocateSourceFile(const QString &path) override;
  QString hostSourceLine(const QString &path, int line) override;
  int hostMaximumBacktraceCalls() override;
  XMLDocument *hostRegisterDescription() override;
  void hostReleaseRegisterDescription(XMLDocument *document) override;
  XMLElement *hostMemoryMap() override;
  void hostReleaseMemoryMap(XMLElement *memoryMap) override;
  int64_t hostThreadLocalStorageBase() override
  {
    return host.threadLocalStorageBase ? host.threadLocalStorageBase() : 0;
  }
  QString hostNameForAddress(uint32_t value) override
  {
    return host.nameForAddress ? host.nameForAddress(value) : QString();
  }

  // Forgets the source lines read so far.
  void clearSourceCache() { sources.clear(); }

private:
  Host host;
  QHash<QString, QStringList> sources;
  std::unique_ptr<XMLDocument> memoryMapDocument;
  // The register description handed out, kept until it is released or the
  // debugger goes.
  std::unique_ptr<XMLDocument> registerDescription;
};
